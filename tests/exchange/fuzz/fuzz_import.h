// The body of the import fuzz targets: each input becomes a file of the
// target's extension in a private sandbox, is imported by a real engine,
// and its records are read back. The engine is cleared after every input,
// so the attachment folders of one input never reach the next.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "exchange/import_helpers.h"
#include "exchange/import_source.h"
#include "exchange/parsora_engine.h"

namespace parsora_fuzz {

class ImportTarget {
 public:
  explicit ImportTarget(const char* extension) {
    // A folder in memory when there is one: the XML reader writes a file
    // for every point it reads.
    char tmpl[] = "/dev/shm/parsora-fuzz-XXXXXX";
    char tmpl2[] = "/tmp/parsora-fuzz-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    if (dir == nullptr) dir = ::mkdtemp(tmpl2);
    if (dir == nullptr) std::abort();
    sandbox_ = dir;
    ::setenv("PELMARO_SANDBOX", sandbox_.c_str(), 1);
    path_ = sandbox_ + "/input" + extension;
    engine_.Initialize();
  }
  ~ImportTarget() {
    engine_.Terminate();
    std::error_code ec;
    std::filesystem::remove_all(sandbox_, ec);
  }

  // Imports the input, read whole and read in pieces of a size the input
  // chooses, and checks that both give the same; answers the digest.
  std::uint64_t Run(const std::uint8_t* data, std::size_t size) {
    int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) std::abort();
    if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
    ::close(fd);
    const std::uint64_t whole = Import();
    parsora::ImportSource::SetPieceForTest(1 + (size > 0 ? data[size - 1] % 16 : 0));
    const std::uint64_t pieces = Import();
    parsora::ImportSource::SetPieceForTest(0);
    if (pieces != whole) std::abort();  // reading in pieces changed what was read
    return whole;
  }

 private:
  // Imports the file and checks what was read; answers a digest of the
  // result code, message, line, counts and records (identifiers and import
  // times left out, as they differ from read to read, and attachment
  // folders below the import's own folder, whose name is new each time).
  std::uint64_t Import() {
    const long rc = engine_.AnalysisFile(path_.c_str());
    std::uint64_t h = 0xcbf29ce484222325ULL;
    Mix(h, &rc, sizeof rc);
    // Where and how the XML parser finds a document broken depends on the
    // pieces it is given (its report is only a diagnostic): its words and
    // line are left out, the result code is not.
    if (engine_.LastMessage().rfind("not well-formed", 0) != 0) {
      Mix(h, engine_.LastMessage().data(), engine_.LastMessage().size());
      const int line = engine_.LastLine();
      Mix(h, &line, sizeof line);
    }
    int points = 0, pointsSeen = 0, routes = 0, routesSeen = 0;
    engine_.GetPointInfoNum(&points, &pointsSeen);
    engine_.GetRouteInfoNum(&routes, &routesSeen);
    if (points > pointsSeen || routes > routesSeen) std::abort();  // only records met are stored
    const int counts[] = {points, pointsSeen, routes, routesSeen};
    Mix(h, counts, sizeof counts);
    for (int i = 0; i < points; ++i) {
      tagSREGPOINTDATA p;
      if (engine_.GetPointInfo(i, &p) != 0 || !parsora::IsInServiceArea(p.lon, p.lat)) std::abort();
      std::memset(p.pointId, 0, sizeof p.pointId);
      p.date = 0;
      Relative(p.attachFolder, sizeof p.attachFolder);
      Mix(h, &p, sizeof p);
    }
    for (int i = 0; i < routes; ++i) {
      tagSREGROUTEDATA r;
      if (engine_.GetRouteInfo(i, &r) != 0 || r.pointCount < 1 || r.pointCount > 12) std::abort();
      std::memset(r.routeId, 0, sizeof r.routeId);
      r.date = 0;
      Relative(r.attachFolder, sizeof r.attachFolder);
      Mix(h, &r, sizeof r);
    }
    engine_.Clear();
    return h;
  }

  // An attachment folder without the import's own folder in front.
  void Relative(char* folder, std::size_t size) {
    const std::string& root = engine_.Attachments().Path();
    const std::string f = folder;
    if (root.empty() || f.rfind(root, 0) != 0) return;
    const std::string rest = f.substr(root.size());
    std::memset(folder, 0, size);
    std::memcpy(folder, rest.data(), rest.size());
  }

  static void Mix(std::uint64_t& h, const void* data, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001b3ULL;
  }

  std::string sandbox_;
  std::string path_;
  CParsoraEngine engine_;
};

}  // namespace parsora_fuzz

#define PARSORA_FUZZ_TARGET(extension)                                              \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
    static parsora_fuzz::ImportTarget target(extension);                            \
    target.Run(data, size);                                                         \
    return 0;                                                                       \
  }
