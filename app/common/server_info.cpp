/*
 * Keeps the server settings as built-in defaults overlaid by the settings file. The constructor
 * sets the defaults and Load reads the file over them. Identifiers and CGI names pass through
 * ReadIfSet, so an absent or empty key keeps the current value; the servers and the certificate
 * file are assigned directly and become empty when not set.
 */
#include "app/common/server_info.h"

#include "app/common/ini_values.h"
#include "platform/fs/fs.h"
#include "platform/ini/ini.h"

namespace {

std::string ReadValue(const char* section, const char* key, const std::string& path) {
  return ReadIniText(section, key, path);
}

// Also accepts a leading backslash and a drive prefix such as "C:". The path must not be empty,
// because front() is read first.
bool IsAbsolutePath(std::string_view path) {
  return path.front() == '/' || path.front() == '\\' || (path.size() >= 2 && path[1] == ':');
}

// Replaces value only when the key is present and not empty.
void ReadIfSet(const char* section, const char* key, const std::string& path, std::string& value) {
  std::string read = ReadValue(section, key, path);
  if (!read.empty()) value = std::move(read);
}

}  // namespace

// A secureFlag_ of -1 means not set, and the servers start empty; CSettingInfo takes both as the
// sign to ask the registry.
CServerInfo::CServerInfo()
    : secureFlag_(-1),
      loginCgi_("user_login_boxrid_ext"),
      logoutCgi_("user_logout"),
      mapCid_("00010"),
      mapSid_("00010"),
      searchCid_("00010"),
      searchSid_("00010"),
      myBoxCid_("00010"),
      myBoxSid_("00010"),
      authCid_("00010"),
      authSid_("00010"),
      vicsAuthCid_("0001000070"),
      vicsAuthSid_("00400"),
      envCid_("00010"),
      envSid_("00010"),
      dlpReferencePosCid_("UIANXI8225"),
      dlpGetPosCid_("KOAVEV3883"),
      ptwye_("%2A%8V%7R%Q0%12b%63%U7%5H%8T%34%S4"),
      clientVersion_(614),
      logSwitch_(0) {}

int CServerInfo::Load(std::string_view path) {
  path_ = path;
  // Pairs each key with a pointer to the member it fills, so one loop serves them all.
  const struct {
    const char* key;
    std::string CServerInfo::*member;
  } kIds[] = {
      {"Auth_CID", &CServerInfo::authCid_},     {"Auth_SID", &CServerInfo::authSid_},
      {"VICSAuth_CID", &CServerInfo::vicsAuthCid_}, {"VICSAuth_SID", &CServerInfo::vicsAuthSid_},
      {"Env_CID", &CServerInfo::envCid_},       {"Env_SID", &CServerInfo::envSid_},
      {"Map_CID", &CServerInfo::mapCid_},       {"Map_SID", &CServerInfo::mapSid_},
      {"Search_CID", &CServerInfo::searchCid_}, {"Search_SID", &CServerInfo::searchSid_},
      {"MyBox_CID", &CServerInfo::myBoxCid_},   {"MyBox_SID", &CServerInfo::myBoxSid_},
      {"DLPReferencePos_CID", &CServerInfo::dlpReferencePosCid_},
      {"DLPGetPos_CID", &CServerInfo::dlpGetPosCid_},
      {"Ptwye", &CServerInfo::ptwye_},
  };
  for (const auto& id : kIds) ReadIfSet("NETINFO", id.key, path_, this->*id.member);

  const std::string secure = ReadValue("SERVERINFO", "SecureFlag", path_);
  if (!secure.empty()) {
    const int flag = ParseDecimal(secure);
    // Other numbers count as not set: SecureFlag=2 becomes -1.
    secureFlag_ = (flag == 0 || flag == 1) ? flag : -1;
  }
  authServer_ = ReadValue("SERVERINFO", "Auth_Server", path_);
  authSecureServer_ = ReadValue("SERVERINFO", "Auth_SecureServer", path_);
  envServer_ = ReadValue("SERVERINFO", "Env_Server", path_);
  trustedCaFile_ = ReadValue("SERVERINFO", "TrustedCAFile", path_);
  // A relative name such as "ca.pem" is looked for beside the settings file, not in the working
  // directory.
  if (!trustedCaFile_.empty() && !IsAbsolutePath(trustedCaFile_)) {
    trustedCaFile_ = plat::fs::Join(plat::fs::DirName(path_), trustedCaFile_);
  }

  const std::string version = ReadValue("VERSION", "ClientVersion", path_);
  // A missing or empty key keeps the default 614 instead of parsing empty text.
  if (!version.empty()) clientVersion_ = ParseDecimal(version);

  ReadIfSet("CGI", "login", path_, loginCgi_);
  ReadIfSet("CGI", "logout", path_, logoutCgi_);
  // IsLogOn compares with 1 exactly, so inilog=2 leaves logging off.
  logSwitch_ = plat::ini::GetPrivateProfileInt("LOG", "inilog", 0, path_.c_str());
  return 1;
}
