// The server settings file "Serverinfo.ini" of the program folder: the cid
// and sid pair of each service, the service keys of the phone locator and
// the address search, optional server overrides, the client version, the
// login and logout program names and the log switch.
//
// Read once at start-up and never written. Threads: loaded on the GUI
// thread; afterwards any thread may call the getters.
#pragma once

#include <string>
#include <string_view>

class CServerInfo {
 public:
  CServerInfo();  // the built-in defaults
  virtual ~CServerInfo() = default;

  // Reads every key of the file at path. A missing file leaves the
  // defaults (the three servers empty). Returns 1.
  int Load(std::string_view path);

  std::string GetPath() const { return path_; }
  // 0 or 1, or -1 when the file does not set it.
  int GetSecureFlag() const { return secureFlag_; }
  // Empty when the file does not set them (the registry decides then).
  std::string GetAuthServer() const { return authServer_; }
  std::string GetAuthSecureServer() const { return authSecureServer_; }
  std::string GetEnvServer() const { return envServer_; }
  std::string GetLoginCgi() const { return loginCgi_; }
  std::string GetLogoutCgi() const { return logoutCgi_; }
  std::string GetMapCID() const { return mapCid_; }
  std::string GetMapSID() const { return mapSid_; }
  std::string GetSearchCID() const { return searchCid_; }
  std::string GetSearchSID() const { return searchSid_; }
  std::string GetMyBoxCID() const { return myBoxCid_; }
  std::string GetMyBoxSID() const { return myBoxSid_; }
  std::string GetAuthCID() const { return authCid_; }
  std::string GetAuthSID() const { return authSid_; }
  std::string GetVICSAuthCID() const { return vicsAuthCid_; }
  std::string GetVICSAuthSID() const { return vicsAuthSid_; }
  std::string GetEnvCID() const { return envCid_; }
  std::string GetEnvSID() const { return envSid_; }
  // Service keys sent as they are written: the phone locator's CID of its
  // position request and of its position fetch, and the fixed Ptwye value
  // of the free-word address search.
  std::string GetDLPReferencePosCID() const { return dlpReferencePosCid_; }
  std::string GetDLPGetPosCID() const { return dlpGetPosCid_; }
  std::string GetPtwye() const { return ptwye_; }
  int GetClientVersion() const { return clientVersion_; }
  // [SERVERINFO] TrustedCAFile: a PEM file of certificate authorities that
  // HTTPS trusts besides the system's (for a test service with a
  // certificate of its own); relative to the file's own folder. "" when not
  // set.
  std::string GetTrustedCaFile() const { return trustedCaFile_; }
  // The stored [LOG] inilog number; logging is on only when it is 1.
  int GetLogSwitch() const { return logSwitch_; }
  bool IsLogOn() const { return logSwitch_ == 1; }

 private:
  std::string path_;
  int secureFlag_;
  std::string authServer_, authSecureServer_, envServer_;
  std::string loginCgi_, logoutCgi_;
  std::string mapCid_, mapSid_, searchCid_, searchSid_, myBoxCid_, myBoxSid_;
  std::string authCid_, authSid_, vicsAuthCid_, vicsAuthSid_, envCid_, envSid_;
  std::string dlpReferencePosCid_, dlpGetPosCid_, ptwye_;
  std::string trustedCaFile_;
  int clientVersion_;
  int logSwitch_;
};
