// The silent package update: downloads every package that the endpoint
// table marks as newer (system layer and scale definitions, the genre icon
// set, the map symbol set) from the package server and installs it into the
// per-user overlay of the program folder, without a window.
//
// The first failed download ends the run before anything is installed.
// Each package is then installed all or nothing (package_install.h), and
// its version is recorded only after all its files are in place; a package
// that failed keeps its old files and version, so the next run tries it
// again. Skin packages are not installed by this update.
//
// Threading: UpdateSilently runs on the GUI thread and blocks it while a
// worker downloads (the worker touches no window and waits for nothing of
// the GUI thread; the requests have connect and low-speed time-outs). The
// settings and the endpoint table must not change meanwhile.
#pragma once

#include <string>
#include <vector>

#include "app/update/package_answer.h"

class CSettingInfo;
class CMapServiceTable;

// What an update renewed.
struct PackageUpdateResult {
  bool layers = false, scales = false, icons = false, symbols = false;
  int fetchCode = 0;  // the first failed download's code, else 0
};

class CEnvUpdateDlg {
 public:
  CEnvUpdateDlg(CSettingInfo& settings, const CMapServiceTable& table);

  // Downloads and installs every marked package; returns what it renewed.
  PackageUpdateResult UpdateSilently();

  // One package: a GET of url, the answer checked and split into files
  // (recordCount records for the layer and scale kinds). 0 or a fetch code.
  static int FetchPackage(const std::string& url, PackageKind kind, int recordCount,
                          std::vector<PackageFile>& files);

 private:
  struct Job {
    PackageKind kind;
    std::string url;
    int recordCount;
    int version;
    std::vector<PackageFile> files;
  };
  std::string PackageUrl(const std::string& host, const std::string& cgi, PackageKind kind, unsigned number) const;
  bool Install(const Job& job);

  CSettingInfo& settings_;
  const CMapServiceTable& table_;
};
