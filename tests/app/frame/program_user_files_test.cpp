// The user's favourites file and histories as the program meets them: one
// that does not read whole is kept aside at the start and told once, and a
// favourites save that fails on a full disk is told and sends no favourite
// twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "app/common/setting_texts.h"
#include "app/favorites/store/local_contents.h"
#include "app/favorites/store/sync_worker.h"
#include "app/search/search_history.h"
#include "app/search/search_string_history.h"
#include "platform/fs/fs.h"
#include "platform/ini/ini.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/frame/program_fixture.h"

using namespace plat::literals;

namespace frametest {
namespace {

class ProgramUserFilesTest : public ProgramTest {
 protected:
  // The person answers the sync's question yes and waits for its end.
  void SetUp() override {
    ProgramTest::SetUp();
    ServeFavouritesOfTheSignedInUser();
    plat::dlg::SetModalDialogResponder([this](plat::dlg::Dialog& d) {
      if (const std::optional<int> answer = RespondToStartDialogs(d)) return *answer;
      if (auto* box = dynamic_cast<CMessageDlg*>(&d)) {
        shown_.push_back(Shown{box->Line(0) + "\n" + box->Line(1) + "\n" + box->Line(2), box->Type()});
        return (box->Type() & MB_YESNO) != 0 ? IDYES : IDOK;
      }
      if (dynamic_cast<CMyBoxSyncDlg*>(&d) == nullptr) return IDCANCEL;
      return AnswerWhenTheSyncEnded();
    });
  }
  void TearDown() override {
    plat::fs::SetFullDiskForTest("");
    if (app_) app_->ExitInstance();
    app_.reset();
    nextLinks_.reset();
    ProgramTest::TearDown();
  }

  // The program ends and starts again as a new process would: with links
  // of its own. The messages of the start are kept alone.
  CMainFrame& StartAgain(bool online) {
    if (app_) app_->ExitInstance();
    app_.reset();
    nextLinks_ = std::make_unique<CNaviLinks>();
    shown_.clear();
    login_.cancel = !online;
    app_ = std::make_unique<CNaviApp>(std::string(), *nextLinks_);
    nextLinks_->Attach(*app_);
    EXPECT_TRUE(app_->InitInstance());
    plat::Application::ProcessPendingEvents();
    return *app_->MainFrame();
  }

  std::string FavouritesFile() const { return CLocalContents::FilePath(kUser, sandbox_->Path("cache")); }

  std::vector<std::string> Titles() {
    std::vector<std::string> titles;
    for (const tagSLOCALOBJDATA& o : nextLinks_->FavouritesStore()->Objects()) titles.emplace_back(o.detail.title);
    return titles;
  }

  int TimesShown(const std::string& text) const {
    const std::vector<std::string> texts = ShownTexts();
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
  }
  int TimesShownStarting(const std::string& start) const {
    const std::vector<std::string> texts = ShownTexts();
    return static_cast<int>(std::count_if(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(start, 0) == 0; }));
  }

  std::unique_ptr<CNaviLinks> nextLinks_;
};

const std::string kDamagedTold = "お気に入りのデータファイルが壊れていたため、読み込めたデータだけを使います。"_sj;

// Each damage of the file: the start keeps it whole under the next free
// name, tells so once with that name, and goes on with the favourites that
// read whole (none made up), which its sync sends; the next start reads
// the file then saved and tells nothing. A new user's missing file is no
// damage; an emptied one is (the program never leaves an empty file).
TEST_F(ProgramUserFilesTest, AFavouritesFileThatDoesNotReadWholeIsKeptAsideAndToldOnce) {
  plat::fs::RemoveFile(FavouritesFile());
  StartAgain(true);
  EXPECT_EQ(TimesShownStarting(kDamagedTold), 0) << testing::PrintToString(ShownTexts());
  EXPECT_FALSE(plat::fs::Exists(FavouritesFile() + ".damaged"));
  app_->ExitInstance();
  app_.reset();

  for (const char* title : {"one", "two", "three"})
    ASSERT_NO_FATAL_FAILURE(StoreFavouriteBeforeStart(FavouriteAtCentre(title)));
  std::string whole;
  ASSERT_TRUE(plat::fs::ReadFile(FavouritesFile(), whole));
  const std::size_t lastLine = whole.rfind("\r\nO\v") + 2;
  std::string randomBytes;
  for (unsigned x = 11; randomBytes.size() < 30000;) randomBytes += static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
  std::string huge = whole;
  huge.insert(lastLine, "O" + std::string(4 << 20, 'x') + "\r\n");
  std::string pastCount = whole;
  pastCount.replace(pastCount.find("N\v3"), 3, "N\v2");
  struct Case {
    const char* damage;
    std::string text;
    std::vector<std::string> titles;
  };
  const Case cases[] = {
      {"cut inside a line", whole.substr(0, whole.find("three")), {"one", "two"}},
      {"random bytes", randomBytes, {}},
      {"a huge line", huge, {"one", "two", "three"}},
      {"a line past the count", pastCount, {"one", "two", "three"}},
      {"emptied", "", {}},
  };
  int kept = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    if (app_) app_->ExitInstance();
    app_.reset();
    ServeFavouritesOfTheSignedInUser();  // a service that holds none of them
    ASSERT_TRUE(plat::fs::WriteFileAtomic(FavouritesFile(), c.text));
    StartAgain(true);
    const std::string keptFile = FavouritesFile() + ".damaged" + (kept++ == 0 ? "" : std::to_string(kept));
    EXPECT_EQ(TimesShown(kDamagedTold + "\n" + std::string("元のファイルは次の名前で残しました。"_sj) + "\n" + keptFile), 1)
        << testing::PrintToString(ShownTexts());
    std::string keptText;
    EXPECT_TRUE(plat::fs::ReadFile(keptFile, keptText));
    EXPECT_TRUE(keptText == c.text) << "the damaged file was not kept whole";
    EXPECT_EQ(Titles(), c.titles);

    StartAgain(true);
    EXPECT_EQ(TimesShownStarting(kDamagedTold), 0) << testing::PrintToString(ShownTexts());
    EXPECT_EQ(Titles(), c.titles);
    EXPECT_FALSE(plat::fs::Exists(FavouritesFile() + ".damaged" + std::to_string(kept + 1)));
  }
  // No kept file was replaced by a later one.
  std::string first;
  ASSERT_TRUE(plat::fs::ReadFile(FavouritesFile() + ".damaged", first));
  EXPECT_EQ(first, cases[0].text);
}

// A history file that does not read whole is kept aside at the start and
// told once, with the name it was kept under; the next start tells nothing.
TEST_F(ProgramUserFilesTest, AHistoryFileThatDoesNotReadWholeIsKeptAsideAndToldOnce) {
  CMainFrame& first = StartAgain(true);
  const std::string phones = first.PhoneHistory().FilePath(first.App().Settings().GetUniqueID().c_str());
  const std::string results = CSearchHistory().FilePath();
  ASSERT_FALSE(phones.empty());
  ASSERT_FALSE(results.empty());
  app_->ExitInstance();
  app_.reset();
  const std::string phoneText = "TEL=09011112222\r\n11\r\n1,2,a\r\n";
  const std::string resultText = "x\x0B" "t\t1\ta\t\t\t\t1\t2\t\x0B";
  const std::string words = plat::fs::Join(plat::fs::RootFolder(plat::fs::Root::AppData), "History.ini");
  const std::string wordText = "[Zip]\r\nHistoryCount=1\r\nSearchString0=100-0001\r\nq8#line\r\n";
  ASSERT_TRUE(plat::fs::WriteFileAtomic(phones, phoneText));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(results, resultText));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(words, wordText));
  StartAgain(true);
  const std::string told = "のファイルが壊れていたため、読み込めた履歴だけを使います。\n元のファイルは次の名前で残しました。\n"_sj;
  EXPECT_EQ(TimesShown("携帯電話の位置履歴"_sj + told + phones + ".damaged"), 1) << testing::PrintToString(ShownTexts());
  EXPECT_EQ(TimesShown("検索履歴"_sj + told + results + ".damaged"), 1) << testing::PrintToString(ShownTexts());
  EXPECT_EQ(TimesShown("検索履歴"_sj + told + words + ".damaged"), 1) << testing::PrintToString(ShownTexts());
  for (const auto& [kept, text] : {std::pair{phones + ".damaged", phoneText}, std::pair{results + ".damaged", resultText},
                                   std::pair{words + ".damaged", wordText}}) {
    std::string keptText;
    EXPECT_TRUE(plat::fs::ReadFile(kept, keptText));
    EXPECT_EQ(keptText, text);
  }
  // The word that read stays, and the close writes it to a whole file.
  const CSearchStringHistory* history = nextLinks_->Search().WordHistory();
  ASSERT_EQ(history->GetCount(1), 1);
  EXPECT_EQ(history->GetAt(1, 0)->text, "100-0001");
  CloseProgram(app_.get());
  EXPECT_EQ(plat::ini::GetPrivateProfileString("Zip", "SearchString0", "", words), "100-0001");
  StartAgain(true);
  EXPECT_EQ(TimesShownStarting("携帯電話の位置履歴"_sj), 0) << testing::PrintToString(ShownTexts());
  EXPECT_EQ(TimesShownStarting("検索履歴"_sj), 0) << testing::PrintToString(ShownTexts());
}

// The histories are written at the close: each file that cannot be
// written is named to the user once.
TEST_F(ProgramUserFilesTest, AHistoryThatCannotBeWrittenAtTheCloseIsTold) {
  std::string ini = sandbox_->ReadFile("Bin/PelmaroNavi.ini");  // the result history kept
  const std::size_t kept = ini.find("[SEARCHTAB]\r\nhistory=0");
  ASSERT_NE(kept, std::string::npos);
  ini[kept + std::string_view("[SEARCHTAB]\r\nhistory=").size()] = '1';
  ASSERT_TRUE(sandbox_->WriteFile("Bin/PelmaroNavi.ini", ini));
  CMainFrame& frame = StartAgain(true);
  const std::string results = CSearchHistory().FilePath();
  ASSERT_FALSE(results.empty());
  const std::string words = plat::fs::Join(plat::fs::RootFolder(plat::fs::Root::AppData), "History.ini");
  // A folder where each file goes: no write can replace it.
  for (const std::string& path : {results, words}) {
    plat::fs::RemoveFile(path);
    ASSERT_TRUE(plat::fs::MakeDirectories(path)) << path;
  }
  shown_.clear();
  frame.closeSettleMs = 0;
  const HWND handle = frame.Handle();
  ASSERT_TRUE(plat::PostMessage(handle, WM_CLOSE, 0, 0));
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return !plat::IsWindow(handle); }, 60000));
  for (const std::string& path : {results, words}) {
    const std::string told = "検索履歴を保存できませんでした。\n"_sj + path +
                             "\nディスクの空き容量と、フォルダへの書き込みの権限を確認してください。"_sj;
    EXPECT_EQ(TimesShown(told), 1) << testing::PrintToString(ShownTexts());
    plat::fs::RemoveDirectory(path);
  }
}

// The disk is full during the start's sync: the favourite made here is not
// sent (the file cannot note that its add went), and the user is told once,
// with the file's path. With room again, the next start sends it once.
TEST_F(ProgramUserFilesTest, AFullDiskDuringTheSyncSendsNoAddAndIsToldOnce) {
  ASSERT_NO_FATAL_FAILURE(StoreFavouriteBeforeStart(FavouriteAtCentre("mine")));
  plat::fs::SetFullDiskForTest(sandbox_->Path("cache"));
  CMainFrame& frame = StartAgain(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  EXPECT_EQ(myBox_->FavouriteCount(kUser), 0u);
  const std::string told = std::string("お気に入りのデータを保存できませんでした。"_sj) + "\n" + FavouritesFile() + "\n" +
                           "ディスクの空き容量と、フォルダへの書き込みの権限を確認してください。"_sj;
  EXPECT_EQ(TimesShown(told), 1) << testing::PrintToString(ShownTexts());

  plat::fs::SetFullDiskForTest("");
  StartAgain(true);
  EXPECT_EQ(myBox_->FavouriteCount(kUser), 1u);
  EXPECT_EQ(TimesShown(told), 0);
  StartAgain(true);
  EXPECT_EQ(myBox_->FavouriteCount(kUser), 1u);
}

// A settings write that fails at the close (a full disk) while the close's
// favourites sync holds every window: no box opens inside the sync (over its
// progress, where none could be answered); the notice is told once after
// it, and the close ends.
TEST_F(ProgramUserFilesTest, SettingsThatCannotBeSavedAtTheCloseAreToldAfterItsSync) {
  ASSERT_NO_FATAL_FAILURE(StoreFavouriteBeforeStart(FavouriteAtCentre("mine")));
  CMainFrame& frame = StartAgain(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  int syncs = 0;
  bool inSync = false;
  std::vector<std::string> toldInSync;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    if (auto* box = dynamic_cast<CMessageDlg*>(&d)) {
      shown_.push_back(Shown{box->Line(0) + "\n" + box->Line(1) + "\n" + box->Line(2), box->Type()});
      if (inSync) toldInSync.push_back(shown_.back().text);
      return (box->Type() & MB_YESNO) != 0 ? IDYES : IDOK;
    }
    if (dynamic_cast<CMyBoxSyncDlg*>(&d) == nullptr) return IDCANCEL;
    ++syncs;
    inSync = true;
    const int answer = AnswerWhenTheSyncEnded();
    inSync = false;
    return answer;
  });
  // The map moved: the close has a changed position to write.
  CVistrel& map = frame.MapView().Vistrel();
  const std::int32_t lon = map.GetLongitude();
  map.UpdateMap(lon + 2000, map.GetLatitude() + 2000, map.GetScale(), 0);
  ASSERT_NE(map.GetLongitude(), lon);
  shown_.clear();
  const std::string settings = plat::fs::FromNative(sandbox_->Path("Registry/user.reg"));
  plat::fs::SetFullDiskForTest(plat::fs::DirName(settings));
  frame.closeSettleMs = 0;
  const HWND handle = frame.Handle();
  ASSERT_TRUE(plat::PostMessage(handle, WM_CLOSE, 0, 0));
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return !plat::IsWindow(handle); }, 60000));
  EXPECT_EQ(syncs, 1);
  EXPECT_TRUE(toldInSync.empty()) << testing::PrintToString(toldInSync);
  const std::vector<std::string> texts = ShownTexts();
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                          [&](const std::string& t) {
                            return t.rfind(std::string(kSettingsWriteFailed.substr(0, 20)), 0) == 0 &&
                                   t.find(settings) != std::string::npos;
                          }),
            1)
      << testing::PrintToString(texts);
}

}  // namespace
}  // namespace frametest
