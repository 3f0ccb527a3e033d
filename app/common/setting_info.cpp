#include "app/common/setting_info.h"

#include <cstdio>

#include "app/common/ini_values.h"
#include "app/common/registry_io.h"
#include "app/common/registry_key.h"
#include "app/common/setting_texts.h"
#include "platform/fs/fs.h"
#include "platform/net/session.h"

using plat::reg::Hive;
using plat::reg::RegKey;

namespace {

constexpr std::size_t kAccountBuffer = 260;

// A scrambled password stored as a binary value: unscrambled over its
// stored length (at most the reader's buffer); empty when absent or empty.
std::string ReadPassword(const RegKey& key, std::string_view name) {
  std::string stored;
  if (!key.QueryBinary(name, stored) || stored.empty()) return std::string();
  if (stored.size() > kAccountBuffer) stored.resize(kAccountBuffer);
  return CSettingInfo::ScrambleText(stored);
}

std::string ReadAccountText(const RegKey& key, std::string_view name) {
  std::string text;
  ReadRegString(key, name, kAccountBuffer, text);
  return text;
}

}  // namespace

int CSettingInfo::Load() {
  loadMessages_.clear();
  // What the settings store meets here (a damaged file kept aside, say)
  // stays with it: the program's window tells it in its own message box.
  return LoadAll();
}

int CSettingInfo::LoadAll() {
  registry_.Read();
  std::optional<RegKey> machine = OpenProgramKey(Hive::LocalMachine);
  if (!machine) return 0;
  std::string testServer;
  testServer_ = ReadRegString(*machine, "TestServer", kAccountBuffer, testServer) && ParseDecimal(testServer) == 1;
  LoadAccount();

  const std::string bin = GetBinPath();
  appIni_.Load(plat::fs::Join(bin, "PelmaroNavi.ini"), GetSkinFolder());
  appIni_.SetUserSkinFolder(GetUserSkinFolder());
  for (const std::string& message : appIni_.GetMessages()) loadMessages_.push_back(message);
  server_.Load(plat::fs::Join(bin, "Serverinfo.ini"));
  // Every later HTTPS session of the process (the service clients and the
  // map control alike) trusts the named authorities besides the system's.
  const std::string caFile = server_.GetTrustedCaFile();
  if (!caFile.empty()) plat::net::SetExtraCaFile(plat::fs::ToNative(caFile));
  messageIni_.Load(plat::fs::Join(bin, "Message.ini"));
  appIni_.ReadBuyUrlFile();

  // Settings upgrade in memory; written with the next SaveSettingFlag.
  if (firstBoot_ < 4) registry_.AddSettingFlagBits(0x1858);
  if (firstBoot_ < 410) registry_.AddSettingFlagBits(0x70000);

  const std::string contents = plat::fs::Join(bin, "Contents.ini");
  const bool contentsOk = contents_.Load(contents);
  for (const std::string& message : contents_.GetMessages()) loadMessages_.push_back(message);
  if (!contentsOk) {
    loadMessages_.push_back(contents + std::string(kLoadFailedSuffix));
    return 0;
  }
  return 1;
}

// The account values of the user key, which is created when missing. When
// it still cannot be opened the values stay empty and the flags 0.
void CSettingInfo::LoadAccount() {
  RegKey::Create(Hive::CurrentUser, kProgramRegistryKey);
  std::optional<RegKey> user = OpenProgramKey(Hive::CurrentUser);
  if (!user) return;
  userName_ = ReadAccountText(*user, "UserName");
  password_ = ReadPassword(*user, "Password");
  uniqueId_ = ReadAccountText(*user, "UniqueID");
  passSaveFlag_ = 1;
  ReadRegDword(*user, "PassSaveFlag", passSaveFlag_);
  dlpId_ = ReadAccountText(*user, "DLP_ID");
  dlpPassword_ = ReadPassword(*user, "DLP_Password");
  dlpPassSaveFlag_ = 1;
  ReadRegDword(*user, "DLP_PassSaveFlag", dlpPassSaveFlag_);
  if (dlpPassSaveFlag_ == 0) dlpPassword_.clear();
  firstBoot_ = 1;
  ReadRegDword(*user, "FirstBoot", firstBoot_);
}

std::string CSettingInfo::GetBinPath() const { return registry_.GetProgramFolder(); }

std::string CSettingInfo::GetScaleFilePath(int band) const {
  char name[32];
  std::snprintf(name, sizeof name, "Scale%02d.inf", band);
  return GetBinPath() + name;
}

int CSettingInfo::MakeHelpPath() {
  helpPath_ = registry_.GetInstallFolder() + "help/Xeltonnet.chm";
  return 1;
}

std::string CSettingInfo::GetSkinFolder() const { return registry_.GetInstallFolder() + "Skin/"; }
std::string CSettingInfo::GetUserSkinFolder() const {
  return plat::fs::Join(plat::fs::RootFolder(plat::fs::Root::Overlay), "Skin/");
}
std::string CSettingInfo::GetSkinPath(std::string_view name) const {
  const std::string user = plat::fs::SafeChild(GetUserSkinFolder(), name);
  if (!user.empty() && plat::fs::IsDirectory(user)) return user;
  return plat::fs::Join(GetSkinFolder(), name);
}
std::string CSettingInfo::GetImageFolder() const { return GetBinPath() + "Image/"; }
std::string CSettingInfo::GetTemplatePath() const { return GetBinPath() + "Templates/Template.html"; }
std::string CSettingInfo::GetStyleSheetPath() const { return GetBinPath() + "style.xsl"; }

int CSettingInfo::SaveLoginInfo(std::string_view userName, std::string_view password, int saveFlag) {
  plat::reg::WriteBatch batch;  // one write for the group
  userName_ = userName;
  password_ = password;
  passSaveFlag_ = saveFlag;
  if (std::optional<RegKey> user = OpenProgramKey(Hive::CurrentUser)) {
    if (!userName.empty()) user->SetString("UserName", userName);
    // Without the save flag the stored password is cleared whatever was
    // typed, so that switching the flag off never leaves an old one behind.
    if (saveFlag == 0) {
      user->SetBinary("Password", std::string());
    } else if (!password.empty()) {
      user->SetBinary("Password", ScrambleText(password));
    }
    WriteRegDword(*user, "PassSaveFlag", saveFlag);
    user->SetString("SkinName", registry_.GetSkinName());
  }
  return 1;
}

int CSettingInfo::SaveDLPLoginInfo(std::string_view id, std::string_view password, int saveFlag) {
  plat::reg::WriteBatch batch;  // one write for the group
  dlpId_ = id;
  dlpPassword_ = password;
  dlpPassSaveFlag_ = saveFlag;
  if (std::optional<RegKey> user = OpenProgramKey(Hive::CurrentUser)) {
    if (!id.empty()) user->SetString("DLP_ID", id);
    if (saveFlag == 0) {
      user->SetBinary("DLP_Password", std::string());
    } else if (!password.empty()) {
      user->SetBinary("DLP_Password", ScrambleText(password));
    }
    WriteRegDword(*user, "DLP_PassSaveFlag", saveFlag);
  }
  return 1;
}

bool CSettingInfo::SaveUniqueID() {
  std::optional<RegKey> user = OpenProgramKey(Hive::CurrentUser);
  if (!user) return false;
  return uniqueId_.empty() || user->SetString("UniqueID", uniqueId_);
}

bool CSettingInfo::SaveFirstBoot(int version) {
  std::optional<RegKey> user = OpenProgramKey(Hive::CurrentUser);
  return user && WriteRegDword(*user, "FirstBoot", version);
}

namespace {

int SaveTableBlock(std::string_view name, std::string_view block, std::optional<std::string>& copy) {
  if (block.empty()) return 0;
  std::optional<RegKey> user = OpenProgramKey(Hive::CurrentUser);
  const bool written = user && user->SetBinary(name, block);
  copy = std::string(block);  // c_str() supplies the appended zero byte
  return written ? 1 : 0;
}

}  // namespace

int CSettingInfo::SaveServiceInfo(std::string_view block) { return SaveTableBlock("ServiceInfo", block, serviceInfo_); }
int CSettingInfo::SaveApInfo(std::string_view block) { return SaveTableBlock("ApInfo", block, apInfo_); }

bool CSettingInfo::SaveProxyAccount(std::string_view userName, std::string_view password) {
  return registry_.SaveProxyAccount(userName, ScrambleTextKeepNul(password));
}

std::string CSettingInfo::GetProxyPassword() const {
  return ScrambleTextKeepNul(registry_.Values().proxyUserPasswd);
}

std::string CSettingInfo::ScrambleText(std::string_view input) {
  std::string output(input);
  for (char& c : output) c = static_cast<char>(static_cast<unsigned char>(c) ^ kPasswordScrambleKey);
  return output;
}

std::string CSettingInfo::ScrambleTextKeepNul(std::string_view input) {
  std::string output(input);
  for (char& c : output)
    if (static_cast<unsigned char>(c) != kPasswordScrambleKey)
      c = static_cast<char>(static_cast<unsigned char>(c) ^ kPasswordScrambleKey);
  return output;
}
