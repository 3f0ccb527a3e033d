// libFuzzer target: a data file of the point store (the records of one
// mesh, back to back), damaged anyhow, in a store whose index names three
// points in it, opened and searched through the library's interface as the
// program and the map control use it. Whatever the store makes of the
// file, a search gives records with their texts terminated inside their
// fields, and each record found can be asked for by its id.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "importstore/stowen.h"
#include "platform/fs/fs.h"
#include "platform/fs/unflushed_write.h"
#include "tests/support/fuzz_input.h"

namespace {

namespace fs = std::filesystem;

// The data files of a folder tree.
std::vector<fs::path> DataFiles(const fs::path& root) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".dat") out.push_back(it->path());
  return out;
}

// Replaces `to` with a copy of the tree `from`. The fuzzer's timer signal
// interrupts the library's file copy now and then (it installs its handler
// without restarting calls): an interrupted copy is made again.
bool CopyTree(const fs::path& from, const fs::path& to, std::error_code& ec) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::remove_all(to, ec);
    fs::copy(from, to, fs::copy_options::recursive, ec);
    if (ec != std::errc::interrupted) break;
  }
  return !ec;
}

template <std::size_t N>
bool Terminated(const char (&field)[N]) {
  return std::memchr(field, '\0', N) != nullptr;
}

// A store of three points in one mesh, made once, copied for every input.
struct Template {
  fs::path store, copy;
  Template() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    pnfuzz::Box();  // every root folder of the program in the sandbox
    fs::path appData = fs::path(plat::fs::ToNative(plat::fs::RootFolder(plat::fs::Root::AppData)));
    if (!appData.has_filename()) appData = appData.parent_path();  // the folder ends with a slash
    CStowen store;
    if (store.Initialize() != 0) std::abort();
    tagSHEADERINFO header{};
    std::snprintf(header.fileName, sizeof header.fileName, "seed.csv");
    header.fileTime = 77;
    if (store.SetFileInfo(&header) != 0) std::abort();
    tagSREGPOINTDATA points[3]{};
    for (int i = 0; i < 3; ++i) {
      points[i].lon = 503161560 + i * 10;
      points[i].lat = 128452320;
      std::snprintf(points[i].pointId, sizeof points[i].pointId, "%032X", i + 1);
      std::snprintf(points[i].origFileName, sizeof points[i].origFileName, "seed.csv");
      std::snprintf(points[i].name, sizeof points[i].name, "point %d", i);
    }
    int registered = 0;
    if (store.RegistData(points, 3, &registered) != 0 || registered != 3) std::abort();
    store.Terminate();
    this->store = appData;
    copy = appData.parent_path() / "store-template";
    std::error_code ec;
    if (!CopyTree(appData, copy, ec) || DataFiles(copy).empty()) {
      std::fprintf(stderr, "no store to copy from %s: %s\n", appData.c_str(), ec.message().c_str());
      std::abort();
    }
  }
};

// Says which check failed (the report of a run elsewhere keeps only the
// log), then stops as a crash.
template <std::size_t N>
[[noreturn]] void Fail(const char* what, const char (&id)[N]) {
  std::fprintf(stderr, "check failed: %s (id %.*s)\n", what, static_cast<int>(N), id);
  __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Template* seed = new Template();
  std::error_code ec;
  if (!CopyTree(seed->copy, seed->store, ec)) {
    std::fprintf(stderr, "the store could not be copied to %s: %s\n", seed->store.c_str(), ec.message().c_str());
    std::abort();
  }
  for (const fs::path& file : DataFiles(seed->store))
    if (!plat::fs::WriteFileAtomicUnflushed(plat::fs::FromNative(file.string()), pnfuzz::Text(data, size))) {
      std::fprintf(stderr, "%s could not be written: %s\n", file.c_str(), std::strerror(errno));
      std::abort();
    }

  CStowen store;
  store.Initialize();
  tagSREGRECTDATA* found = nullptr;
  int n = 0;
  if (store.SearchByRect(POINT{374400000, 43200000}, POINT{604800000, 198000000}, &found, &n) == 0 && found != nullptr) {
    for (int i = 0; i < n; ++i) {
      const tagSREGRECTDATA& r = found[i];
      if (!Terminated(r.name) || !Terminated(r.postalCode) || !Terminated(r.phone) || !Terminated(r.address) ||
          !Terminated(r.attachFolder) || !Terminated(r.origFileName) || !Terminated(r.pointId))
        Fail("a field of a record found is not terminated", r.pointId);
      tagSREGPOINTDATA details{};
      if (store.GetPointDetails(r.pointId, &details) == 0 &&
          (std::strcmp(details.pointId, r.pointId) != 0 || !Terminated(details.comment) || !Terminated(details.name)))
        Fail("the details asked by id are another point's or not terminated", r.pointId);
    }
  }
  std::free(found);
  int inFile = 0;
  if (store.SearchByOrigFileName("seed.csv", &inFile) == 0) {
    for (int i = 0; i < inFile; ++i) {
      tagSREGPOINTDATA p{};
      if (store.GetSearchResult(i, &p) == 0 && (!Terminated(p.name) || !Terminated(p.pointId)))
        Fail("a point of the file's list is not terminated", "");
    }
  }
  store.Terminate();
  return 0;
}
