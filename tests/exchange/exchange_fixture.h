// An initialised exchange engine in a fresh sandbox for each test, with
// helpers to place input files and to read what the engine holds.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/import_source.h"
#include "exchange/parsora_engine.h"
#include "platform/fs/fs.h"

namespace exchange_test {

// A few positions inside the service area (milliseconds of arc).
constexpr std::int32_t kLonTokyo = 502920000, kLatTokyo = 128520500;
constexpr std::int32_t kLonOsaka = 487778400, kLatOsaka = 124974000;

inline std::string Str(const char* field) { return field; }
inline std::string S(std::string_view v) { return std::string(v); }

class ExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = ::testing::TempDir() + "parsora-test-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    sandbox_ = tmpl;
    ::setenv("PELMARO_SANDBOX", sandbox_.c_str(), 1);
    ::setenv("TZ", "Asia/Tokyo", 1);
    ::tzset();
    in_ = sandbox_ + "/in";
    out_ = sandbox_ + "/out";
    ASSERT_TRUE(plat::fs::MakeDirectories(in_));
    ASSERT_TRUE(plat::fs::MakeDirectories(out_));
    engine_.Initialize();
  }
  void TearDown() override {
    engine_.Terminate();
    std::string cmd = "chmod -R u+w '" + sandbox_ + "' && rm -rf '" + sandbox_ + "'";
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "cannot remove " << sandbox_;
  }

  // Writes a file into the input folder; returns its path.
  std::string Put(const std::string& name, const std::string& bytes) {
    std::string path = in_ + "/" + name;
    EXPECT_TRUE(plat::fs::WriteFileAtomic(path, bytes));
    return path;
  }
  // Copies a fixture into the input folder (under `as` when given).
  std::string Fixture(const std::string& name, const std::string& as = "") {
    std::string bytes;
    EXPECT_TRUE(plat::fs::ReadFile(std::string(PN_EXCHANGE_FIXTURES) + "/" + name, bytes)) << name;
    return Put(as.empty() ? name : as, bytes);
  }
  static std::string Bytes(const std::string& path) {
    std::string bytes;
    plat::fs::ReadFile(path, bytes);
    return bytes;
  }
  static void SetMtime(const std::string& path, std::time_t t) {
    struct utimbuf times = {t, t};
    ASSERT_EQ(::utime(path.c_str(), &times), 0);
  }

  std::vector<tagSREGPOINTDATA> Points() {
    std::vector<tagSREGPOINTDATA> out;
    int n = 0, seen = 0;
    engine_.GetPointInfoNum(&n, &seen);
    for (int i = 0; i < n; ++i) {
      tagSREGPOINTDATA p;
      EXPECT_EQ(engine_.GetPointInfo(i, &p), 0);
      out.push_back(p);
    }
    return out;
  }
  std::vector<tagSREGROUTEDATA> Routes() {
    std::vector<tagSREGROUTEDATA> out;
    int n = 0, seen = 0;
    engine_.GetRouteInfoNum(&n, &seen);
    for (int i = 0; i < n; ++i) {
      tagSREGROUTEDATA r;
      EXPECT_EQ(engine_.GetRouteInfo(i, &r), 0);
      out.push_back(r);
    }
    return out;
  }
  int PointsSeen() {
    int n = 0, seen = 0;
    engine_.GetPointInfoNum(&n, &seen);
    return seen;
  }
  int RoutesSeen() {
    int n = 0, seen = 0;
    engine_.GetRouteInfoNum(&n, &seen);
    return seen;
  }
  tagSHEADERINFO Header() {
    tagSHEADERINFO h;
    engine_.GetHeaderInfo(&h);
    return h;
  }
  // The attachment folder of the last import (empty when none).
  std::string AttachmentRoot() { return engine_.Attachments().Path(); }

  // What an import of the file gives, as bytes: result, message and line,
  // header, counts and records (identifiers and import times left out,
  // attachment folders below the import's attachment folder).
  std::string Outcome(const std::string& path) {
    const long rc = engine_.AnalysisFile(path.c_str());
    std::string out = std::to_string(rc) + "|" + engine_.LastMessage() + "|" + std::to_string(engine_.LastLine());
    tagSHEADERINFO h = Header();
    h.fileTime = 0;
    out.append(reinterpret_cast<const char*>(&h), sizeof h);
    out += "|" + std::to_string(PointsSeen()) + "|" + std::to_string(RoutesSeen());
    const std::string root = AttachmentRoot();
    auto relative = [&root](char* folder, std::size_t size) {
      std::string f = folder;
      if (!root.empty() && f.rfind(root, 0) == 0) f = "<root>/" + f.substr(root.size());
      std::memset(folder, 0, size);
      return f;
    };
    for (tagSREGPOINTDATA p : Points()) {
      std::memset(p.pointId, 0, sizeof p.pointId);
      p.date = 0;
      out += relative(p.attachFolder, sizeof p.attachFolder);
      out.append(reinterpret_cast<const char*>(&p), sizeof p);
    }
    for (tagSREGROUTEDATA r : Routes()) {
      std::memset(r.routeId, 0, sizeof r.routeId);
      r.date = 0;
      out += relative(r.attachFolder, sizeof r.attachFolder);
      out.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    return out;
  }
  // Reading the file in pieces of any size gives what one reading of the
  // whole does.
  void ExpectSameInPieces(const std::string& path) {
    const std::string whole = Outcome(path);
    for (std::size_t piece : {1, 2, 5, 13, 4096}) {
      parsora::ImportSource::SetPieceForTest(piece);
      const std::string cut = Outcome(path);
      parsora::ImportSource::SetPieceForTest(0);
      EXPECT_TRUE(cut == whole) << path << " in pieces of " << piece << ": " << engine_.LastMessage();
    }
  }
  std::string TempRoot() { return plat::fs::RootFolder(plat::fs::Root::Temp); }

  std::string sandbox_, in_, out_;
  CParsoraEngine engine_;
};

}  // namespace exchange_test
