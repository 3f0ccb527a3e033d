// The exported class, used through the shared library as the program uses
// it: every object reaches the same engine.
#include "exchange/parsora.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/fs/fs.h"

namespace {

// Gives each test a new folder and names it in PELMARO_SANDBOX before the engine is initialised.
class ParsoraApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the text must be writable and is copied to sandbox_
    // only afterwards.
    std::string tmpl = ::testing::TempDir() + "parsora-api-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    sandbox_ = tmpl;
    ::setenv("PELMARO_SANDBOX", sandbox_.c_str(), 1);
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + sandbox_ + "'";
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE();
  }
  std::string sandbox_;
};

TEST_F(ParsoraApiTest, ObjectsShareOneEngine) {
  // Two objects are used on purpose: one imports, the other reads, and both must see the same
  // records.
  CParsora importer, reader;
  ASSERT_EQ(importer.Initialize(), 0);
  std::string csv = sandbox_ + "/shops.csv";
  ASSERT_TRUE(plat::fs::WriteFileAtomic(csv,
                                        "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n"
                                        "502920.000,128520.500,,,one\r\n"
                                        "502921.000,128520.500,,,two\r\n"));
  // An icon with the CSV file's base name becomes an attachment of its points.
  ASSERT_TRUE(plat::fs::WriteFileAtomic(sandbox_ + "/shops.ico", "icon"));
  importer.Clear();
  ASSERT_EQ(importer.AnalysisFile(csv.c_str()), 0);

  int valid = 0, seen = 0;
  ASSERT_EQ(reader.GetPointInfoNum(&valid, &seen), 0);
  EXPECT_EQ(valid, 2);
  EXPECT_EQ(seen, 2);
  tagSREGPOINTDATA p;
  ASSERT_EQ(reader.GetPointInfo(1, &p), 0);
  EXPECT_STREQ(p.name, "two");
  // The path is kept as a string because the folder is expected to vanish during the second import
  // below.
  std::string folder = p.attachFolder;
  EXPECT_TRUE(plat::fs::Exists(folder + "shops.ico"));

  CParsora copy = reader;
  copy = importer;  // copies nothing
  EXPECT_EQ(copy.GetPointInfoNum(&valid, &seen), 0);
  EXPECT_EQ(valid, 2);

  // The program's export: ClearInfo, the records, then ExportFile.
  reader.ClearInfo();
  // The record still carries the first import's data, so the exported file holds one point.
  ASSERT_EQ(reader.SetPointInfo(&p), 0);
  std::string out = sandbox_ + "/out.csv";
  ASSERT_EQ(reader.ExportFile(out.c_str(), FILETYPE_CSV, 1, 0), 0);
  ASSERT_EQ(importer.AnalysisFile(out.c_str()), 0);  // the import clears first
  EXPECT_FALSE(plat::fs::Exists(folder));            // and deletes the old attachments
  ASSERT_EQ(reader.GetPointInfoNum(&valid, &seen), 0);
  EXPECT_EQ(valid, 1);
  // Ending the engine through one object ends it for the others too: the reader now gets an error
  // code.
  importer.Terminate();
  EXPECT_EQ(reader.GetPointInfoNum(&valid, &seen), 0x1000001);
}

}  // namespace
