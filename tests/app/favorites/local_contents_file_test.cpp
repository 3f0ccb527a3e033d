// The local contents file: exact bytes, round trip, corrupt and unreadable
// files, backups and their pruning.
#include <algorithm>

#include "app/favorites/store/local_contents.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/favorites/favorites_fixture.h"

using namespace plat::literals;

namespace favtest {
namespace {

const std::string kGenres =
    "[GNR]\r\nN\v1\r\nD\v2024-03-01-00-00-00\r\n"
    "G\vA0100\vfood\v01\v2\r\nS\v01\vjp\v0101\r\nS\v02\vwest\v0102\r\n";
const std::string kFolders =
    "[FLD]\r\nN\v1\r\n"
    "F\v100000000000000001\vtop\v1\v2024-02-01-00-00-00\r\n"
    "FF\v100000000000000002\vchild\v1\v2024-02-02-00-00-00\r\n"
    "FFF\v100000000000000003\vgrand\v0\v2024-02-03-00-00-00\r\n";

std::string ObjectLine(const std::string& dtno, const std::string& genre, const std::string& title,
                       const std::string& flags) {
  return "O\v" + dtno + "\v" + genre + "\v01\v502920000\v128448000\v0101\v000000000000000000\v" +
         "line1\x1bline2\vadr\vacs\v" + title + "\vpost\vtel\vurl\vptm\vcl\vpkg\vsnum\vprice\vcstm\vroute\v" +
         "2024-01-01-00-00-00\v2024-01-02-00-00-00\v2024-01-03-00-00-00\v" + flags + "\v0000-00-00-00-00-00\r\n";
}

class LocalContentsFileTest : public StoreFixture {
 protected:
  int Read(const std::string& text) {
    EXPECT_TRUE(plat::fs::WriteFileAtomic(FilePath(), text));
    return store_.ReadFile("taro", owner_.cacheFolder);
  }
};

TEST_F(LocalContentsFileTest, WritesTheExactBytesItReads) {
  const std::string objects = "[OBJ]\r\nN\v3\r\n" + ObjectLine("5", "A0100", "寿司"_sj, "0\v0\v1") +
                              ObjectLine("6", "A0100", "gone", "1\v0\v0") +
                              ObjectLine("1000000000", "A1000", "home", "0\v1\v0");
  ASSERT_EQ(Read(kGenres + kFolders + objects), 0);
  tagSGROUPOBJECT m{};
  Set(m.uqid, "hanako");
  Set(m.name, "Hana");
  m.attr3 = 3;
  m.lon = 10;
  m.lat = 20;
  store_.SetMember(m);
  ASSERT_EQ(store_.SaveFile(0), 0);
  EXPECT_EQ(ReadStoreFile(), kGenres + kFolders + objects + "[MBR]\r\nN\v1\r\nM\vhanako\vHana\v3\v10\v20\r\n");

  // What was read.
  ASSERT_EQ(store_.Objects().size(), 3u);
  const tagSLOCALOBJDATA& o = store_.Objects()[0];
  EXPECT_STREQ(o.detail.cmt, "line1\r\nline2");
  EXPECT_STREQ(o.detail.title, "寿司"_sj);
  EXPECT_STREQ(o.detail.regdt, "2024-01-03-00-00-00");
  EXPECT_EQ(o.updated, 1);
  EXPECT_EQ(store_.Objects()[1].deleted, 1);
  EXPECT_EQ(store_.Objects()[2].added, 1);
  ASSERT_EQ(store_.Genres().size(), 1u);
  ASSERT_EQ(store_.Genres()[0].subs.size(), 2u);
  EXPECT_STREQ(store_.Genres()[0].subs[1].gnrcd, "A0100");
  EXPECT_EQ(store_.GenreDate(), "2024-03-01-00-00-00");
  ASSERT_EQ(store_.Folders().size(), 1u);
  ASSERT_EQ(store_.Folders()[0].children.size(), 1u);
  EXPECT_STREQ(store_.Folders()[0].children[0].children[0].folder.title, "grand");
}

TEST_F(LocalContentsFileTest, SectionsFollowWhatTheStoreHolds) {
  ASSERT_TRUE(plat::fs::WriteFileAtomic(FilePath(), ""));
  store_.SaveFile(0);
  EXPECT_FALSE(plat::fs::Exists(FilePath()));  // no table yet: no section, and no file
  ASSERT_EQ(Read("[OBJ]\r\nN\v0\r\n"), 0);
  store_.SaveFile(0);
  EXPECT_EQ(ReadStoreFile(), "[OBJ]\r\nN\v0\r\n");
  // Line breaks and separators inside texts never break the line.
  tagSMYBOXADD add{};
  Set(add.gnrcd, "A0400");
  Set(add.title, "a\vb\rc\nd");
  Set(add.rtsearch, "r\r\ns\vt");
  store_.AddObject(add);
  ASSERT_EQ(store_.ReadFile("taro", owner_.cacheFolder), 0);
  ASSERT_EQ(store_.Objects().size(), 1u);
  EXPECT_STREQ(store_.Objects()[0].detail.title, "a b\r\nc\r\nd");
  EXPECT_STREQ(store_.Objects()[0].detail.rtsearch, "rst");
  EXPECT_EQ(store_.Objects()[0].added, 1);
}

TEST_F(LocalContentsFileTest, StoreFileDropsDeletionsThatNeedNoRequest) {
  const std::string objects = "[OBJ]\r\nN\v3\r\n" + ObjectLine("5", "A0100", "sent", "1\v0\v0") +
                              ObjectLine("6", "A0100", "pending", "1\v0\v0") +
                              ObjectLine("1000000001", "A0100", "local", "1\v0\v0");
  ASSERT_EQ(Read(objects), 0);
  const_cast<tagSLOCALOBJDATA&>(store_.Objects()[0]).sent = 1;
  store_.SaveFile(0);
  const std::string text = ReadStoreFile();
  EXPECT_NE(text.find("N\v1\r\nO\v6\v"), std::string::npos);
  EXPECT_EQ(text.find("\nO\v", text.find("\nO\v6") + 1), std::string::npos);  // the only O line
}

TEST_F(LocalContentsFileTest, BackupHoldsLiveFavouritesAsLocalOnes) {
  const std::string objects = "[OBJ]\r\nN\v4\r\n" + ObjectLine("5", "A0100", "a", "0\v0\v1") +
                              ObjectLine("6", "A0100", "deleted", "1\v0\v0") +
                              ObjectLine("7", "A1000", "home", "0\v0\v0") + ObjectLine("8", "A0100", "b", "0\v0\v0");
  ASSERT_EQ(Read(objects), 0);
  ASSERT_EQ(store_.SaveFile(1), 0);
  std::string text;
  ASSERT_TRUE(plat::fs::ReadFile(
      plat::fs::Join(owner_.cacheFolder, "pelmaroBAK_taro2405060708/VORN_LocalContents_taro.dat"), text));
  EXPECT_EQ(text, "[OBJ]\r\nN\v2\r\n" + ObjectLine("1000000000", "A0100", "a", "0\v1\v0") +
                      ObjectLine("1000000001", "A0100", "b", "0\v1\v0"));
}

// A file that does not read whole is kept under a name of its own, never
// over an earlier one; the store keeps the lines that read whole (never a
// record made up for a missing line) and saves them in its place, which
// then reads whole. A file that reads whole is left as it is.
TEST_F(LocalContentsFileTest, AFileThatDoesNotReadWholeIsKeptAsideWithWhatReadWholeSaved) {
  const std::string o1 = ObjectLine("1", "A0100", "t1", "0\v0\v0"), o2 = ObjectLine("2", "A0100", "t2", "0\v0\v0");
  std::string randomBytes;
  for (unsigned x = 7; randomBytes.size() < 3000;) randomBytes += static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
  struct Case {
    std::string text;
    int result;
    std::size_t objects, genres;
  };
  const Case cases[] = {
      {"[OBJ]\r\nN\v1\r\n" + o1 + o2, 3, 2, 0},                                       // more O lines than announced
      {"[OBJ]\r\nN\v3\r\n" + o1 + o2, 3, 2, 0},                                       // fewer: none made up
      {"[OBJ]\r\nN\v2\r\n" + o1 + o2.substr(0, 60), 3, 1, 0},                         // cut inside a line
      {"[OBJ]\r\nN\v2\r\n" + o1 + "O" + std::string(1 << 20, 'x') + "\r\n" + o2, 3, 2, 0},  // a huge line
      {"[OBJ]\r\nN\v-5\r\n" + o1, 3, 1, 0},                                            // a negative count
      {"[OBJ]\r\nN\v2000000000\r\n" + o1, 3, 1, 0},                                    // a count beyond the file
      {"[OBJ]\r\n" + o1, 3, 1, 0},                                                     // no count
      {"[GNR]\r\nN\v1\r\nG\vA\vx\v1\v1\r\nS\v01\va\v1\r\nS\v02\vb\v2\r\n", 3, 0, 1},  // no room for an S line
      {"[GNR]\r\nN\v1\r\nS\v01\va\v1\r\n", 3, 0, 0},                                  // S before any G
      {"[FLD]\r\nN\v1\r\nFFF\va\vb\v9\vc\r\nF\v1\vtop\v0\vd\r\nFF\v2\vextra\v5\ve\r\nF\v3\vover\v0\vf\r\n", 3, 0, 0},
      {"junk\v1\r\n[XYZ]\r\nO\v1\r\n", 3, 0, 0},
      {"[OBJ]\r\nN\v1\r\n" + o1 + "[OBJ]\r\nN\v1\r\n" + o2, 3, 2, 0},                 // a section twice
      {randomBytes, 3, 0, 0},
      {"\r\n\r\n  [OBJ]  \r\n\r\n N\v1 \r\n\t" + o1 + "\r\n", 0, 1, 0},                // blanks and empty lines
      {"[OBJ]\r\nN\v0\r\n", 0, 0, 0},
      {"", 3, 0, 0},                                                                   // emptied: the writer leaves none
  };
  std::vector<std::string> kept;
  for (const Case& c : cases) {
    const int result = Read(c.text);
    EXPECT_EQ(result, c.result) << testing::PrintToString(c.text.substr(0, 200));
    EXPECT_EQ(store_.Objects().size(), c.objects) << testing::PrintToString(c.text.substr(0, 200));
    EXPECT_EQ(store_.Genres().size(), c.genres) << testing::PrintToString(c.text.substr(0, 200));
    for (const tagSLOCALOBJDATA& o : store_.Objects()) EXPECT_NE(o.detail.dtno, 0) << "a made-up favourite";
    for (const LocalGenre& g : store_.Genres()) EXPECT_EQ(g.genre.subCount, static_cast<std::int32_t>(g.subs.size()));
    EXPECT_TRUE(store_.IsLoaded());
    if (result != kReadFileDamaged) {
      EXPECT_EQ(store_.KeptFile(), "");
      EXPECT_EQ(ReadStoreFile(), c.text) << "a file that read whole was changed";
      continue;
    }
    // Kept whole under the next free name; what read whole is in its place.
    const std::string name = FilePath() + ".damaged" + (kept.empty() ? "" : std::to_string(kept.size() + 1));
    EXPECT_EQ(store_.KeptFile(), name);
    std::string keptText;
    EXPECT_TRUE(plat::fs::ReadFile(name, keptText));
    EXPECT_EQ(keptText, c.text);
    kept.push_back(c.text);
    const std::size_t objects = store_.Objects().size();
    const int reread = store_.ReadFile("taro", owner_.cacheFolder);
    EXPECT_TRUE(reread == 0 || reread == 2) << reread;
    EXPECT_EQ(store_.Objects().size(), objects);
  }
  // No kept file was replaced by a later one.
  for (std::size_t i = 0; i < kept.size(); ++i) {
    std::string keptText;
    EXPECT_TRUE(plat::fs::ReadFile(FilePath() + ".damaged" + (i == 0 ? "" : std::to_string(i + 1)), keptText));
    EXPECT_EQ(keptText, kept[i]) << i;
  }
  EXPECT_TRUE(owner_.saveFailures.empty());

  // Emptied once the user has had favourites (a backup of them exists):
  // the favourites were lost from the file, which is told as damage.
  ASSERT_EQ(Read("[OBJ]\r\nN\v1\r\n" + o1), 0);
  ASSERT_EQ(store_.AddObject(Place("new")), 1);  // a change makes a backup
  EXPECT_EQ(Read(""), kReadFileDamaged);
  EXPECT_EQ(store_.KeptFile(), FilePath() + ".damaged" + std::to_string(kept.size() + 1));
  // A field longer than its array is cut before the character that does
  // not fit.
  std::string title = "a";
  for (int i = 0; i < 150; ++i) title += "ア"_sj;
  ASSERT_EQ(Read("[OBJ]\r\nN\v1\r\n" + ObjectLine("1", std::string(40, 'G'), title, "0\v0\v0")), 0);
  const tagSMYBOXDETAIL& d = store_.Objects()[0].detail;
  EXPECT_EQ(std::string(d.title).size(), 199u);
  EXPECT_EQ(std::string(d.gnrcd), "GGGGG");
}

// The reader trims white space at both ends of a line, so a blank that ends
// a line's last field (the genre list date, a sub-genre's icon, a folder's
// update date) is lost when the written file is read again; nothing else
// changes, and from then on the file stays as it is.
TEST_F(LocalContentsFileTest, ATrailingBlankOfALinesLastFieldIsLostOnceThenTheFileIsStable) {
  const auto file = [](std::string_view blank, std::string_view more) {
    std::string text = "[GNR]\r\nN\v1\r\nD\v2024-03-01";
    (text += blank) += more;
    text += "\r\nG\vA0100\vfood\v01\v1\r\nS\v01\vjp\v11";
    (text += blank) += more;
    text += "\r\n[FLD]\r\nN\v1\r\nF\v1\vtop\v0\v2024-02-01";
    (text += blank) += more;
    return text + "\r\n";
  };
  ASSERT_EQ(Read(file(" ", "\vx")), 0);
  EXPECT_EQ(store_.GenreDate(), "2024-03-01 ");
  ASSERT_EQ(store_.SaveFile(0), 0);
  EXPECT_EQ(ReadStoreFile(), file(" ", ""));
  ASSERT_EQ(store_.ReadFile("taro", owner_.cacheFolder), 0);
  EXPECT_EQ(store_.GenreDate(), "2024-03-01");
  ASSERT_EQ(store_.Genres().size(), 1u);
  ASSERT_EQ(store_.Genres()[0].subs.size(), 1u);
  EXPECT_STREQ(store_.Genres()[0].subs[0].mkid, "11");
  ASSERT_EQ(store_.Folders().size(), 1u);
  EXPECT_STREQ(store_.Folders()[0].folder.lstupdt, "2024-02-01");
  ASSERT_EQ(store_.SaveFile(0), 0);
  EXPECT_EQ(ReadStoreFile(), file("", ""));
  // A field of blanks alone leaves its separator behind, which reads as
  // the same empty field.
  ASSERT_EQ(Read(std::string("[GNR]\r\nN\v1\r\nD\v ") + '\0' + "\r\nG\v\v\v\v0\r\n"), 0);
  ASSERT_EQ(store_.SaveFile(0), 0);
  EXPECT_EQ(ReadStoreFile(), "[GNR]\r\nN\v1\r\nD\v \r\nG\v\v\v\v0\r\n");
  ASSERT_EQ(store_.ReadFile("taro", owner_.cacheFolder), 0);
  EXPECT_EQ(store_.GenreDate(), "");
  EXPECT_EQ(store_.Genres().size(), 1u);
  ASSERT_EQ(store_.SaveFile(0), 0);
  EXPECT_EQ(ReadStoreFile(), "[GNR]\r\nN\v1\r\nD\v\r\nG\v\v\v\v0\r\n");
}

TEST_F(LocalContentsFileTest, AnUnreadableFileRefusesEveryChangeAndIsNeverSavedOver) {
  ASSERT_TRUE(plat::fs::MakeDirectory(FilePath()));  // exists, cannot be read as a file
  EXPECT_EQ(store_.ReadFile("taro", owner_.cacheFolder), kReadFileUnreadable);
  EXPECT_FALSE(store_.IsLoaded());
  window_.Take();
  // Each change is refused and told, and nothing is announced as done.
  tagSMYBOXUPD upd{};
  upd.dtno = kFirstLocalDtno;
  const std::int32_t numbers[] = {kFirstLocalDtno};
  EXPECT_EQ(store_.AddObject(Place("new")), 0);
  EXPECT_EQ(store_.UpdateObject(upd), 0);
  EXPECT_EQ(store_.ChangeObjectIcon(upd), 0);
  EXPECT_NE(store_.DeleteObjects("1000000000"), 0);
  EXPECT_NE(store_.DeleteObjectsByDtno(1, numbers), 0);
  EXPECT_EQ(owner_.refusals, 5);
  EXPECT_TRUE(store_.Objects().empty());
  EXPECT_TRUE(window_.Take().empty());
  EXPECT_EQ(store_.SaveFile(0), -2);
  EXPECT_EQ(store_.SaveFile(1), -2);
  EXPECT_FALSE(plat::fs::Exists(plat::fs::Join(owner_.cacheFolder, "pelmaroBAK_taro2405060708")));
  EXPECT_EQ(store_.SyncMyBox(0, 1), kSyncUnreadFile);  // no sync over an unread file, and no success
  EXPECT_TRUE(plat::fs::IsDirectory(FilePath()));
  // A later read that succeeds lifts the state.
  ASSERT_TRUE(plat::fs::RemoveDirectory(FilePath()));
  EXPECT_EQ(store_.ReadFile("taro", owner_.cacheFolder), 2);
  EXPECT_TRUE(store_.IsLoaded());
  EXPECT_EQ(store_.AddObject(Place("new")), 1);
  EXPECT_NE(ReadStoreFile().find("new"), std::string::npos);
}

// A save that cannot be written (a full disk) says so and is told once,
// naming the file, until a save succeeds again; the file keeps what it had.
TEST_F(LocalContentsFileTest, AFailedSaveIsReportedAndToldOnceUntilASaveSucceeds) {
  ASSERT_EQ(Read("[OBJ]\r\nN\v0\r\n"), 0);
  plat::fs::SetFullDiskForTest(owner_.cacheFolder);
  EXPECT_EQ(store_.AddObject(Place("one")), 1);
  EXPECT_EQ(store_.SaveFile(0), kWriteFileFailed);
  EXPECT_EQ(store_.AddObject(Place("two")), 1);
  EXPECT_EQ(owner_.saveFailures, std::vector<std::string>{FilePath()});
  EXPECT_EQ(ReadStoreFile(), "[OBJ]\r\nN\v0\r\n");
  plat::fs::SetFullDiskForTest("");
  EXPECT_EQ(store_.SaveFile(0), 0);
  EXPECT_NE(ReadStoreFile().find("two"), std::string::npos);
  plat::fs::SetFullDiskForTest(owner_.cacheFolder);
  EXPECT_EQ(store_.SaveFile(0), kWriteFileFailed);
  plat::fs::SetFullDiskForTest("");
  EXPECT_EQ(owner_.saveFailures.size(), 2u);
}

TEST_F(LocalContentsFileTest, UserIdsThatLeaveTheFolderAreRefused) {
  for (const char* id : {"../x", "a/b", "a\\b", ".."}) {
    EXPECT_EQ(store_.ReadFile(id, owner_.cacheFolder), -1) << id;
    owner_.userId = id;
    EXPECT_EQ(store_.SaveFile(0), -1) << id;
    EXPECT_EQ(store_.SaveFile(1), -1) << id;
  }
  std::vector<plat::fs::DirEntry> entries;
  ASSERT_TRUE(plat::fs::ListDirectory(sandbox_->root(), entries));
  for (const auto& e : entries) EXPECT_EQ(e.name.find("VORN"), std::string::npos) << e.name;
}

TEST_F(LocalContentsFileTest, PruningKeepsTwentyOfTheUsersOwnBackupsOnly) {
  auto backup = [&](const std::string& name) {
    return plat::fs::Join(owner_.cacheFolder, "pelmaroBAK_" + name);
  };
  char stamp[16];
  for (int i = 0; i < 20; ++i) {
    std::snprintf(stamp, sizeof stamp, "24010100%02d", i);
    ASSERT_TRUE(plat::fs::MakeDirectory(backup(std::string("taro") + stamp)));
  }
  // Another user whose id begins with this user's id, with older stamps.
  for (const char* other : {"taro22301010000", "taro22301010001", "taroX"})
    ASSERT_TRUE(plat::fs::MakeDirectory(backup(other)));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(backup("taro2401010000") + "/VORN_LocalContents_taro.dat", "x"));

  ASSERT_EQ(store_.ReadFile("taro", owner_.cacheFolder), 2);
  store_.SaveFile(1);
  EXPECT_FALSE(plat::fs::Exists(backup("taro2401010000")));  // the oldest went, with its file
  EXPECT_TRUE(plat::fs::IsDirectory(backup("taro2401010001")));
  EXPECT_TRUE(plat::fs::IsDirectory(backup("taro2405060708")));
  for (const char* other : {"taro22301010000", "taro22301010001", "taroX"})
    EXPECT_TRUE(plat::fs::IsDirectory(backup(other))) << other;
  // A second backup in the same minute goes into the same folder.
  store_.SaveFile(1);
  EXPECT_TRUE(plat::fs::IsDirectory(backup("taro2401010001")));
}

}  // namespace
}  // namespace favtest
