// The settings log and the runtime log of CSettingInfo.
#include <cstdio>

#include "app/common/runtime_log.h"
#include "app/common/setting_info.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

// The leading newline leaves a blank line before the section, because whatever precedes it already
// ends its own line.
void AddSection(std::string& log, const char* name) { (log += "\n[") += name, log += "]\n"; }

// Writes the value as it is, so an identity or password has to go through MaskedLogValue before it
// gets here.
void AddText(std::string& log, const char* key, std::string_view value) {
  ((log += key) += " = ") += value;
  log += '\n';
}

void AddNumber(std::string& log, const char* key, int value) { AddText(log, key, std::to_string(value)); }

}  // namespace

// Must run on the GUI thread: the three link getters it calls may write the registry on first use.
// The text is built whole in memory, and the outcome of the single write at the end decides the
// result.
int CSettingInfo::WriteSettingLog() {
  if (!server_.IsLogOn()) return 0;
  // The password, the AID and every cid and sid are masked.
  std::string log = "[ ペルマロNAVI 設定情報 ログファイル ]\n"_sj;
  ((log += "\n\t出力："_sj) += LogTimeText()) += "\n";
  ((log += "\nID: ") += userName_) += "\n";
  ((log += "Password: ") += MaskedLogValue(password_)) += "\n";
  ((log += "AID: ") += MaskedLogValue(aid_)) += "\n";

  AddSection(log, "LINKURL");
  AddText(log, "SupportURL", GetSupportURL());
  AddText(log, "DLPexpURL", GetDLPexpURL());
  AddText(log, "DodeZeze_HP", GetDodeZezeHP());
  AddSection(log, "VERSION");
  AddNumber(log, "ClientVersion", server_.GetClientVersion());
  AddSection(log, "SERVERINFO");
  AddNumber(log, "SecureFlag", GetSecureFlag());
  AddText(log, "Auth_Server", GetAuthServer());
  AddText(log, "Auth_SecureServer", GetAuthSecureServer());
  AddText(log, "Env_Server", GetEnvServer());
  AddSection(log, "NETINFO");
  // The identities go through one table so that the loop below masks them alike; add a new cid or
  // sid here, not as a separate AddText line.
  const struct {
    const char* key;
    std::string value;
  } kIds[] = {
      {"Auth_CID", GetAuthCID()}, {"Auth_SID", GetAuthSID()},     {"Env_CID", GetEnvCID()},
      {"Env_SID", GetEnvSID()},   {"Map_CID", GetMapCID()},       {"Map_SID", GetMapSID()},
      {"Search_CID", GetSearchCID()}, {"Search_SID", GetSearchSID()}, {"MyBox_CID", GetMyBoxCID()},
      {"MyBox_SID", GetMyBoxSID()},
  };
  for (const auto& id : kIds) AddText(log, id.key, MaskedLogValue(id.value));
  AddSection(log, "CGI");
  AddText(log, "login", GetLoginCgi());
  AddText(log, "logout", GetLogoutCgi());
  return CreateLogFile(kSettingLogFileName, log) ? 1 : 0;
}

int CSettingInfo::WriteRuntimeLog(const char* text, int create) {
  // A null text passes only together with create, where it is not used, so AppendLogFile never
  // receives null.
  if (!server_.IsLogOn() || (text == nullptr && create == 0)) return 0;
  if (create != 0) return CreateLogFile(kRuntimeLogFileName, "[ ペルマロNAVI RUNTIME ログファイル ]\n\n"_sj) ? 1 : 0;
  return AppendLogFile(kRuntimeLogFileName, text) ? 1 : 0;
}
