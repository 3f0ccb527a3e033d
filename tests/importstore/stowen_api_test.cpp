// The library as the program and the map control use it: front objects over
// one engine, the exported symbols, and calls from several threads.
#include "importstore/stowen.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

using namespace stowen;

namespace {

constexpr std::int32_t kLon = 503161560, kLat = 128452320;  // Tokyo station

std::string Id(int n) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%032X", n);
  return buf;
}

tagSREGPOINTDATA Point(int n, const char* file, std::int32_t dLon = 0) {
  tagSREGPOINTDATA p{};
  p.lon = kLon + dLon;
  p.lat = kLat + dLon;
  std::snprintf(p.pointId, sizeof p.pointId, "%s", Id(n).c_str());
  std::snprintf(p.origFileName, sizeof p.origFileName, "%s", file);
  std::snprintf(p.name, sizeof p.name, "p%d", n);
  return p;
}

class StowenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = ::testing::TempDir() + "stowen-api-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    sandbox_ = tmpl;
    ::setenv("PELMARO_SANDBOX", sandbox_.c_str(), 1);
    ASSERT_EQ(a_.Initialize(), kOk);
  }
  void TearDown() override {
    a_.Terminate();
    std::system(("rm -rf '" + sandbox_ + "'").c_str());
  }
  long Register(CStowen& s, std::vector<tagSREGPOINTDATA> pts, int kind = 0) {
    tagSHEADERINFO h{};
    h.kind = kind;
    h.fileTime = 1;
    std::snprintf(h.fileName, sizeof h.fileName, "%s", pts[0].origFileName);
    s.SetFileInfo(&h);
    int n = 0;
    return s.RegistData(pts.data(), static_cast<int>(pts.size()), &n);
  }

  std::string sandbox_;
  CStowen a_;
};

TEST_F(StowenTest, ObjectsShareOneEngine) {
  CStowen b;  // never initialised itself
  ASSERT_EQ(Register(b, {Point(1, "one.csv")}), kOk);
  tagSREGPOINTDATA r{};
  EXPECT_EQ(a_.GetPointDetails(Id(1).c_str(), &r), kOk);
  EXPECT_STREQ(r.name, "p1");

  int n = 0;
  ASSERT_EQ(a_.SearchByDate(0L, 0L, &n), kOk);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(b.GetSearchResult(0, &r), kOk);
  ASSERT_EQ(b.ClearInfo(), kOk);  // drops a's results too
  EXPECT_EQ(a_.GetSearchResult(0, &r), kErrBadArg);

  // A limit lasts until anyone's Initialize.
  ASSERT_EQ(a_.SetLimitNum(1), kOk);
  EXPECT_EQ(Register(b, {Point(2, "two.csv")}), kErrLimit);
  ASSERT_EQ(b.Initialize(), kOk);
  EXPECT_EQ(Register(a_, {Point(2, "two.csv")}), kOk);

  // One client's Terminate ends the other's index until an Initialize.
  ASSERT_EQ(b.Terminate(), kOk);
  EXPECT_EQ(a_.GetPointDetails(Id(1).c_str(), &r), kErrNoIndex);
  ASSERT_EQ(b.Initialize(), kOk);
  EXPECT_EQ(a_.GetPointDetails(Id(2).c_str(), &r), kOk);
  EXPECT_EQ(a_.GetSavePath(), kOk);
  n = 42;
  EXPECT_EQ(a_.SearchByComment("p1", &n), kOk);
  EXPECT_EQ(n, 42);
}

TEST_F(StowenTest, CopyingAnObjectCopiesNothing) {
  static_assert(std::is_empty_v<CStowen>);
  static_assert(!std::is_polymorphic_v<CStowen>);
  CStowen b(a_);
  CStowen c;
  EXPECT_EQ(&(c = b), &c);
  ASSERT_EQ(Register(c, {Point(1, "one.csv")}), kOk);
  char** names = nullptr;
  int n = 0;
  ASSERT_EQ(b.GetOrigFileList(&names, &n), kOk);
  ASSERT_EQ(n, 1);
  EXPECT_STREQ(names[0], "one.csv");
}

// Two files whose names differ only in case are two files: each is found,
// listed and deleted by its own name. A name that matches no file exactly
// finds the one file it matches ignoring case, and none when it would
// match two.
TEST_F(StowenTest, NamesDifferingInCaseAreTwoFiles) {
  auto points = [](const char* file, int first, int n) {
    std::vector<tagSREGPOINTDATA> out;
    for (int i = 0; i < n; ++i) out.push_back(Point(first + i, file, i));
    return out;
  };
  auto count = [&](const char* file) {
    int n = -1;
    return a_.SearchByOrigFileName(file, &n) == kOk ? n : -1;
  };
  auto names = [&] {
    char** list = nullptr;
    int n = 0;
    std::vector<std::string> out;
    if (a_.GetOrigFileList(&list, &n) == kOk)
      for (int i = 0; i < n; ++i) out.emplace_back(list[i]);
    return out;
  };
  ASSERT_EQ(Register(a_, points("a.csv", 1, 5)), kOk);
  ASSERT_EQ(Register(a_, points("A.csv", 11, 3), 2), kOk);
  ASSERT_EQ(Register(a_, points("b.csv", 21, 1)), kOk);
  EXPECT_EQ(count("a.csv"), 5);
  EXPECT_EQ(count("A.csv"), 3);
  tagSHEADERINFO h{};
  ASSERT_EQ(a_.GetFileInfo("A.csv", &h), kOk);
  EXPECT_EQ(h.kind, 2);
  ASSERT_EQ(a_.GetFileInfo("a.csv", &h), kOk);
  EXPECT_EQ(h.kind, 0);

  // "A.CSV" is neither file: nothing goes.
  EXPECT_EQ(a_.DeleteDatas("A.CSV"), kErrDelete);
  EXPECT_EQ(count("A.CSV"), -1);
  EXPECT_EQ(names(), (std::vector<std::string>{"a.csv", "A.csv", "b.csv"}));

  ASSERT_EQ(a_.DeleteDatas("A.csv"), kOk);
  EXPECT_EQ(count("a.csv"), 5);
  EXPECT_EQ(names(), (std::vector<std::string>{"a.csv", "b.csv"}));
  tagSREGPOINTDATA r{};
  EXPECT_EQ(a_.GetPointDetails(Id(1).c_str(), &r), kOk);
  EXPECT_NE(a_.GetPointDetails(Id(11).c_str(), &r), kOk);

  ASSERT_EQ(Register(a_, points("A.csv", 11, 3)), kOk);
  ASSERT_EQ(a_.DeleteDatas("a.csv"), kOk);
  EXPECT_EQ(count("A.csv"), 3);
  EXPECT_EQ(names(), (std::vector<std::string>{"b.csv", "A.csv"}));
  EXPECT_NE(a_.GetPointDetails(Id(1).c_str(), &r), kOk);
  EXPECT_EQ(a_.GetPointDetails(Id(11).c_str(), &r), kOk);

  // With one file of that name left, a spelling in other case finds it.
  EXPECT_EQ(count("B.CSV"), 1);
  ASSERT_EQ(a_.DeleteDatas("B.CSV"), kOk);
  EXPECT_EQ(names(), (std::vector<std::string>{"A.csv"}));
}

TEST_F(StowenTest, ExportsOnlyTheClass) {
  void* lib = ::dlopen(STOWEN_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(lib, nullptr) << STOWEN_LIBRARY;
  EXPECT_NE(::dlsym(lib, "_ZN7CStowen10InitializeEv"), nullptr);
  EXPECT_NE(::dlsym(lib, "_ZN7CStowen12SearchByRectE5POINTS0_PP15tagSREGRECTDATAPi"), nullptr);
  EXPECT_EQ(::dlsym(lib, "_ZN13CStowenEngine10InitializeEv"), nullptr);
  EXPECT_EQ(::dlsym(lib, "_ZN2pn7folders10PathExistsESt17basic_string_viewIcSt11char_traitsIcEE"), nullptr);
  ::dlclose(lib);
}

TEST_F(StowenTest, DrawingThreadsSearchWhileTheGuiThreadWrites) {
  // A fixed kind-2 file and a plain file that the GUI thread keeps
  // re-importing with one to four points; the drawing threads only ever see
  // whole states.
  ASSERT_EQ(Register(a_, {Point(1, "line.csv"), Point(2, "line.csv", 50)}, 2), kOk);
  ASSERT_EQ(Register(a_, {Point(3, "plain.csv", 1)}), kOk);
  std::atomic<bool> stop{false};
  std::atomic<int> searches{0};
  std::vector<std::thread> drawers;
  for (int t = 0; t < 3; ++t) {
    drawers.emplace_back([&] {
      CStowen own;
      while (!stop) {
        tagSREGRECTDATA* block = nullptr;
        int n = -1;
        long rc = own.SearchByRect({kLon - 1000, kLat - 1000}, {kLon + 1000, kLat + 1000}, &block, &n);
        EXPECT_EQ(rc, kOk);
        EXPECT_GE(n, 3);
        EXPECT_LE(n, 6);
        for (int i = 0; i < n; ++i) {
          tagSHEADERINFO h{};
          long info = own.GetFileInfo(block[i].origFileName, &h);
          EXPECT_TRUE(info == kOk || info == kErrNoIndex);
        }
        std::free(block);
        ++searches;
        std::this_thread::sleep_for(std::chrono::microseconds(200));  // a redraw is not a busy loop
      }
    });
  }
  for (int round = 0; round < 20; ++round) {
    std::vector<tagSREGPOINTDATA> pts;
    for (int i = 0; i <= round % 4; ++i) pts.push_back(Point(100 + round * 10 + i, "plain.csv", i + 1));
    EXPECT_EQ(Register(a_, pts), kOk);
    int n = 0;
    tagSREGGENREDATA* genre = nullptr;
    EXPECT_EQ(a_.SearchGenreByKeyword("p1", &n, &genre), kOk);
  }
  while (searches < 30) std::this_thread::yield();
  stop = true;
  for (std::thread& t : drawers) t.join();
  int n = 0;
  ASSERT_EQ(a_.SearchByOrigFileName("plain.csv", &n), kOk);
  EXPECT_EQ(n, 4);  // round 19: four points
}

}  // namespace
