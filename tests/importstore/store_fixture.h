// A point store in a fresh sandbox for each test, with helpers to build
// points and to look at the files on disk.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "importstore/folder_bin.h"
#include "importstore/store_files.h"
#include "importstore/store_index.h"
#include "importstore/stowen_engine.h"
#include "platform/fs/fs.h"

namespace stowen_test {

// Positions (milliseconds of arc) and the meshes they lie in.
constexpr std::int32_t kLonTokyo = 503161560, kLatTokyo = 128452320;  // 533946
// Shinjuku shares the primary mesh 5339 with Tokyo but has its own data file: both latitudes times
// 1.5 begin 53.5, while 139.71 E falls in column 5 of 8 and 139.77 E in column 6. A move between
// them rewrites two data files in one mesh folder; a move to Osaka (5235) changes the folder too.
constexpr std::int32_t kLonShinjuku = 502958400, kLatShinjuku = 128469240;  // 533945
constexpr std::int32_t kLonOsaka = 487778400, kLatOsaka = 124974000;        // 523503

// Pads to the 32 hex digits of a point id, so Id(10) is thirty zeros and "0A"; tests turn ids back
// into numbers in base 16.
inline std::string Id(int n) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%032X", n);
  return buf;
}

inline tagSREGPOINTDATA MakePoint(int n, std::int32_t lon, std::int32_t lat, const std::string& file,
                                  const std::string& name = "") {
  tagSREGPOINTDATA p{};
  p.lon = lon;
  p.lat = lat;
  std::snprintf(p.pointId, sizeof p.pointId, "%s", Id(n).c_str());
  std::snprintf(p.origFileName, sizeof p.origFileName, "%s", file.c_str());
  std::snprintf(p.name, sizeof p.name, "%s", (name.empty() ? "point " + std::to_string(n) : name).c_str());
  p.frameColor = p.textColor = p.outlineColor = p.backColor = -1;
  // Tests rely on this value: r.csv, whose first point is 1, is noted in import.tim as
  // "r.csv,1001,77".
  p.date = 1000 + n;
  p.iconId = n;
  return p;
}

inline tagSHEADERINFO MakeHeader(const std::string& file, std::int32_t time, std::int32_t kind = 0) {
  tagSHEADERINFO h{};
  h.kind = kind;
  h.fileTime = time;
  std::snprintf(h.fileName, sizeof h.fileName, "%s", file.c_str());
  return h;
}

class StoreTest : public ::testing::Test {
 protected:
  // The engine is not opened here: tests call Initialize once the sandbox variable is set.
  void SetUp() override {
    // mkdtemp needs the six X's at the end and replaces them in place.
    std::string tmpl = ::testing::TempDir() + "stowen-test-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    sandbox_ = tmpl;
    ::setenv("PELMARO_SANDBOX", sandbox_.c_str(), 1);
    save_ = stowen::SaveFolderPath(plat::fs::RootFolder(plat::fs::Root::AppData));
  }
  void TearDown() override {
    // A failed ASSERT can leave a test before it resets this switch, which would then fail writes
    // in the next test.
    plat::fs::SetFailBeforeRenameForTest(false);
    stowen::WaitForBinDeletions();  // nothing deletes in the sandbox while it goes
    std::string cmd = "chmod -R u+w '" + sandbox_ + "' && rm -rf '" + sandbox_ + "'";
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "cannot remove " << sandbox_;
  }

  // Announces a file and registers its points; returns the code.
  long Register(std::vector<tagSREGPOINTDATA> points, std::int32_t time = 77, std::int32_t kind = 0,
                int* registered = nullptr) {
    // The header takes its name from the first point, so the points of one call should share a
    // file. The vector is a copy, which lets a caller register the same points again.
    tagSHEADERINFO h = MakeHeader(points.empty() ? "" : points[0].origFileName, time, kind);
    engine_.SetFileInfo(&h);
    int count = 0;
    long rc = engine_.RegistData(points.data(), static_cast<int>(points.size()), &count);
    if (registered) *registered = count;
    return rc;
  }

  std::string IndexPath() const { return plat::fs::Join(save_, "import.idx"); }
  std::string IndexText() const {
    std::string text;
    plat::fs::ReadFile(IndexPath(), text);
    return text;
  }
  std::string DataPath(std::int32_t mesh) const { return stowen::DataFilePath(save_, mesh); }
  std::string FileBytes(const std::string& path) const {
    std::string bytes;
    plat::fs::ReadFile(path, bytes);
    return bytes;
  }
  std::vector<tagSREGPOINTDATA> Records(std::int32_t mesh) const {
    std::vector<tagSREGPOINTDATA> out;
    stowen::ReadDataFile(DataPath(mesh), out);
    return out;
  }

  // Every index line has exactly one record in its data file and every
  // record of every data file has an index line: no phantom, no lost point.
  void ExpectConsistent() const {
    stowen::StoreIndex index = stowen::ParseIndex(IndexText());
    std::map<std::string, std::int32_t> listed;
    std::int32_t lines = 0;
    for (const stowen::IndexFile& f : index.files) {
      EXPECT_EQ(f.count, static_cast<std::int32_t>(f.points.size())) << f.name;
      for (const stowen::IndexPoint& p : f.points) {
        listed[std::string(p.id.data(), p.id.size())] = p.mesh;
        ++lines;
      }
    }
    EXPECT_EQ(index.total, lines);
    std::vector<std::int32_t> meshes;
    // The folders are walked on disk, so data files that no index line names are checked as well.
    stowen::ListDataFiles(save_, meshes);
    std::map<std::string, int> seen;
    for (std::int32_t mesh : meshes)
      for (const tagSREGPOINTDATA& r : Records(mesh)) {
        std::string id(stowen::RecordId(r));
        EXPECT_EQ(listed.count(id), 1u) << "record without an index line: " << id;
        // Without this test, operator[] would add the unlisted id to the map and hide a second
        // copy of it.
        if (listed.count(id)) {
          EXPECT_EQ(listed[id], mesh) << id;
        }
        ++seen[id];
      }
    // An id never met reads as 0 and a doubled record as 2, so both fail.
    for (const auto& [id, mesh] : listed) EXPECT_EQ(seen[id], 1) << "lost point " << id << " in " << mesh;
  }

  // TearDown deletes this path, so a test that renames the folder must update it.
  std::string sandbox_;
  std::string save_;
  CStowenEngine engine_;
};

}  // namespace stowen_test
