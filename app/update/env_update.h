// The silent package update: downloads every package that the endpoint
// table marks as newer (system layer and scale definitions, the genre icon
// set, the map symbol set) from the package server and installs it into the
// per-user overlay of the program folder, without a window.
//
// The package requests carry the account's identities and go over https
// ("http" where the settings' secure flag is 0). Each package is used only
// when the SHA-256 of its whole answer equals the "<type word><number>"
// digest of the CheckEnv answer received over https ("syslay1", "icon3"; see
// SetDigests): a package without a matching digest is refused like a
// failed download, and nothing of it is kept.
//
// The first failed or refused download ends the run before anything is
// installed. A refused package (an answer that is cut, carries an error
// status, breaks the answer's rules or lacks its announced digest) is
// written to the runtime log with the reason, and remembered with its
// version and announced digest (CRegistryInfo::SaveRefusedPackage): the
// caller tells the user of a refusal only the first time, and a package
// refused for its content (rules or digest) is not downloaded again while
// the table offers that same version with that same digest. A package that
// installs forgets its refusal. Each package is then installed all or nothing
// (package_install.h), and its version is recorded only after all its
// files are in place; a package that failed keeps its old files and
// version, so the next run tries it again.
//
// A skin package (the last skin the table marks as not installed) is
// downloaded after the others and used only when the SHA-256 of its
// archive equals the "skin<number>" digest and the user confirms (see
// SkinApproval); it is then unpacked as data into the per-user skin folder
// (skin_archive.h) and marked installed. A skin whose check fails is
// refused with a message and nothing is written.
//
// Threading: UpdateSilently runs on the GUI thread and blocks it while a
// worker downloads (the worker touches no window and waits for nothing of
// the GUI thread; the requests have connect and low-speed time-outs). The
// settings and the endpoint table must not change meanwhile.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/update/package_answer.h"
#include "platform/text/sjis_literal.h"

class CSettingInfo;
class CMapServiceTable;

// What the user is told when a downloaded package is refused.
inline constexpr std::string_view kPackageRefused = [] {
  using namespace plat::literals;
  return "ダウンロードしたファイルを確認できなかったため、インストールを中止しました。"_sjv;
}();

// What an update renewed.
struct PackageUpdateResult {
  bool layers = false, scales = false, icons = false, symbols = false;
  int fetchCode = 0;  // the first failed download's code, else 0
  // The data package that failed ("icon3"), and whether its refusal is one
  // the user has not been told of (a refusal other than a failed connection,
  // not met before with this version and digest).
  std::string failedPackage;
  bool newRefusal = false;
  bool skin = false;      // a skin was installed
  std::string skinName;   // its folder name
};

// What the skin install needs from its caller.
struct SkinApproval {
  // Asks the user whether to install the skin (the table's name of it).
  std::function<bool(std::string_view skinName)> confirm;
  // Tells the user that a skin was refused.
  std::function<void(std::string_view message)> refuse;
};

class CEnvUpdateDlg {
 public:
  CEnvUpdateDlg(CSettingInfo& settings, const CMapServiceTable& table);

  // Downloads and installs every marked package; returns what it renewed.
  PackageUpdateResult UpdateSilently();
  // Before UpdateSilently: the digests of the last CheckEnv answer over
  // https; without them no package is installed.
  void SetDigests(PackageDigests digests) { digests_ = std::move(digests); }
  // Before UpdateSilently; without it no skin is installed.
  void SetSkinApproval(SkinApproval approval) { approval_ = std::move(approval); }

  // One package: a GET of url, the answer checked and split into files
  // (recordCount records for the layer and scale kinds). 0 or a fetch code;
  // answerDigest receives the SHA-256 (hexadecimal) of the whole answer.
  static int FetchPackage(const std::string& url, PackageKind kind, int recordCount,
                          std::vector<PackageFile>& files, std::string& answerDigest);

 private:
  struct Job {
    PackageKind kind;
    std::string url;
    int recordCount;
    int version;
    std::vector<PackageFile> files;
    unsigned number = 0;    // the package number of the request ("no=")
    std::string name = {};  // "<type word><number>": its digest's and its refusal's name
    std::string skinTitle = {};  // a skin's name in the table
  };
  std::string PackageUrl(const std::string& host, const std::string& cgi, PackageKind kind, unsigned number,
                         unsigned lver = 0) const;
  bool Install(const Job& job);
  // What is kept of a refused package: "<version>/<code>/<digest>".
  std::string RefusalRecord(const Job& job, int code) const;
  void LogPackage(const Job& job, std::string_view what) const;
  bool InstallSkin(const Job& job, PackageUpdateResult& result);

  CSettingInfo& settings_;
  const CMapServiceTable& table_;
  PackageDigests digests_;
  SkinApproval approval_;
};
