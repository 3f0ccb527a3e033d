// The main frame's service answers: which window each answer reaches, the
// special result codes, the sync worker's start and the check of typed
// names.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <thread>

#include "app/common/registered_messages.h"
#include "platform/sync/sync.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "tests/app/frame/app_frame_test.h"

using namespace plat::literals;

namespace frametest {
namespace {

// Both codes go out as the WPARAM of an answer message. The LPARAM beside them tells apart the
// variants of one request, so the routing below depends on both values.
constexpr WPARAM kOk = 3000000;  // the service's success code
constexpr WPARAM kFatal = 10000;

using Reply = RecordingLinks::Reply;
using R = FrameReply;

using FrameRepliesTest = OfflineFrameTest;

// One frame serves all rows, with its window state set anew before each send. The recorded replies
// are compared as a whole list, so an extra receiver fails a row just as a missing one does.
TEST_F(FrameRepliesTest, EachAnswerReachesTheWindowThatWaitsForIt) {
  CMainFrame& frame = Start();
  struct Case {
    // Held by address, so the number is read only when the message is sent.
    const unsigned* message;
    LPARAM lParam;
    bool organiser;
    int palette;
    bool folderDialog;
    // An empty list means that no window gets the answer. The send must still return 0 and leave
    // lastRequestOk at 1.
    std::vector<Reply> replies;
  };
  // Rows for the same message differ in window state or LPARAM. SearchMyBox with 1 goes to the
  // organiser although palette 9 is set, to palette 9 once the organiser is closed, and nowhere
  // with palette 4. With 2 it goes to the map even while the organiser is open. The LPARAM is
  // normally handed on whole, as 0x101 shows, but CancelAddObject is sent with 0 and must arrive
  // with 1.
  const Case cases[] = {
      {&VornNetForPC_AddMyBox, 0, true, -1, false, {{R::MapFavouriteAdded, kOk, 0}}},
      {&VornNetForPC_SearchMyBox, 1, true, 9, false, {{R::OrganiserSearchMyBox, kOk, 1}}},
      {&VornNetForPC_SearchMyBox, 0x101, false, 9, false, {{R::PaletteSearchMyBox, kOk, 0x101}}},
      {&VornNetForPC_SearchMyBox, 1, false, 4, false, {}},
      {&VornNetForPC_SearchMyBox, 2, true, 9, false, {{R::MapFavouriteSearched, kOk, 2}}},
      {&VornNetForPC_DeleteMyBox, 0, true, -1, false, {{R::OrganiserDeleteMyBox, kOk, 0}}},
      {&VornNetForPC_DeleteMyBox, 0, false, -1, false, {{R::MapFavouriteDeleted, kOk, 0}}},
      {&VornNetForPC_UpdateMyBox, 0, true, -1, false, {{R::OrganiserUpdateMyBox, kOk, 0}}},
      {&VornNetForPC_UpdateMyBox, 0, false, -1, false, {{R::MapFavouriteUpdated, kOk, 0}}},
      // The organiser open receives alone.
      {&VornNetForPC_SearchMyFolder, 0, true, 9, false, {{R::OrganiserSearchMyFolder, kOk, 0}}},
      {&VornNetForPC_SearchMyFolder, 0, false, 9, false, {{R::PaletteSearchMyFolder, kOk, 0}}},
      {&VornNetForPC_SearchMyFolder, 0, false, 1, false, {}},
      {&VornNetForPC_AddMyFolder, 0, true, -1, true, {{R::OrganiserAddMyFolder, kOk, 0}}},
      {&VornNetForPC_AddMyFolder, 0, false, -1, true, {{R::FolderDialogAddMyFolder, kOk, 0}}},
      {&VornNetForPC_AddMyFolder, 0, false, -1, false, {}},
      {&VornNetForPC_UpdateMyFolder, 0, true, -1, false, {{R::OrganiserUpdateMyFolder, kOk, 0}}},
      {&VornNetForPC_UpdateMyFolder, 0, false, 9, false, {}},
      {&VornNetForPC_DeleteMyFolder, 0, true, -1, false, {{R::OrganiserDeleteMyFolder, kOk, 0}}},
      {&VornNetForPC_SearchMyBoxGenre, 3, false, 9, false, {{R::PaletteSearchGenre, kOk, 3}}},
      {&VornNetForPC_SearchMyBoxGenre, 2, false, 9, false, {}},
      {&VornNetForPC_CheckMyBox, 0, false, -1, false, {}},
      {&VornNetForPC_SearchUser, 5, false, -1, false, {{R::GroupEditSearchUser, kOk, 5}}},
      {&VornNetForPC_AddGroupBox, 0, false, -1, false, {{R::GroupListAddGroupBox, kOk, 0}}},
      {&VornNetForPC_SearchGroupBox, 1, false, 32, false, {{R::SelfLocationSearchGroupBox, kOk, 1}}},
      {&VornNetForPC_SearchGroupBox, 1, false, -1, false, {{R::GroupDialogSearchGroupBox, kOk, 1}}},
      {&VornNetForPC_SearchGroupBox, 3, false, -1, false, {{R::GroupEditUpdateControls, kOk, 3}}},
      {&VornNetForPC_SearchGroupBox, 4, false, -1, false, {{R::GroupDialogSearchGroupBox, kOk, 4}}},
      {&VornNetForPC_DeleteGroupBox, 0, false, -1, false, {{R::GroupListDeleteGroupBox, kOk, 0}}},
      {&VornNetForPC_UpdateGroupBox, 2, false, -1, false, {{R::GroupListUpdateGroupBox, kOk, 2}}},
      {&VornNetForPC_SearchObject, 0, false, -1, false, {{R::RadarSearchObject, kOk, 0}}},
      {&VornNetForPC_SelfLocation, 0, false, -1, false, {{R::SelfLocationSelfLocation, kOk, 0}}},
      {&VornNetForPC_CancelAddObject, 0, false, -1, false, {{R::GroupListCancelAddObject, kOk, 1}}},
      {&VornNetForPC_GroupBoxInfo, 2, false, -1, false, {{R::NewsList, kOk, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(*c.message) + " lParam " + std::to_string(c.lParam));
    // Without this, the replies of earlier rows would still be in the list that is compared below.
    links_.replies.clear();
    links_.organiserOpen = c.organiser;
    frame.folderDialogWaiting = c.folderDialog;
    frame.MapView().SetCurrentPalette(c.palette);
    EXPECT_EQ(frame.SendMessage(*c.message, kOk, c.lParam), 0);
    EXPECT_EQ(links_.replies, c.replies);
    EXPECT_EQ(frame.lastRequestOk, 1);
  }
  // The loop does not clear shown_, so this one check covers every row: no successful answer may
  // bring up a message.
  EXPECT_TRUE(shown_.empty());

  // The phone-position answers reach their dialog only while it is open.
  links_.replies.clear();
  // Sent while the dialog is still closed. The list below holds two entries for three sends, which
  // proves that this one was dropped and not kept for later.
  frame.SendMessage(VornNetForPC_DLPGetPos, 7, 8);
  links_.dlpOpen = true;
  frame.SendMessage(VornNetForPC_DLPReferencePos, 5, 6);
  frame.SendMessage(VornNetForPC_DLPGetPos, 7, 8);
  EXPECT_EQ(links_.replies, (std::vector<Reply>{{R::DlpReferencePos, 5, 6}, {R::DlpGetPos, 7, 8}}));
}

TEST_F(FrameRepliesTest, FatalResultEndsTheAnswerAndSpecialCodesShowTheirText) {
  CMainFrame& frame = Start();
  // With the organiser open, a successful SearchMyFolder would reach it, so the empty reply list
  // can only come from the fatal code.
  links_.organiserOpen = true;
  EXPECT_EQ(frame.SendMessage(VornNetForPC_SearchMyFolder, kFatal, 0), -1);
  EXPECT_TRUE(links_.replies.empty());
  EXPECT_EQ(frame.closeState, 2);
  // The frame has to outlive the fatal answer for the remaining checks, so a queued close is taken
  // out and the close state put back.
  plat::RemoveQueuedMessages(frame.Handle(), WM_CLOSE);
  frame.closeState = 0;

  shown_.clear();
  EXPECT_EQ(frame.SendMessage(VornNetForPC_UpdateGroupBox, 3080007, 1), 0);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"このグループには既に参加しています。"_sj});
  // This special code still counts as a successful request, while 3040009 below leaves
  // lastRequestOk at 0. Showing a text therefore does not decide the flag.
  EXPECT_EQ(frame.lastRequestOk, 1);
  shown_.clear();
  EXPECT_EQ(frame.SendMessage(VornNetForPC_SearchObject, 3040009, 0), 0);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"グループが存在しません。"_sj});
  EXPECT_EQ(frame.lastRequestOk, 0);
  // Nothing clears the replies between the two sends, so this also fixes their order. Both windows
  // receive the special code itself in addition to the text shown to the user.
  EXPECT_EQ(links_.replies, (std::vector<Reply>{{R::GroupListUpdateGroupBox, 3080007, 1},
                                                {R::RadarSearchObject, 3040009, 0}}));

  // The sync's end: over the limit shows the count and ends the progress.
  shown_.clear();
  EXPECT_EQ(frame.SendMessage(VornNetForPC_SyncData, 101, 0), 0);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_NE(shown_[0].text.find("【12】"_sj), std::string::npos);
  // The calls are not cleared earlier in this test, so the fatal and special answers must not have
  // recorded any either.
  EXPECT_EQ(links_.calls, std::vector<std::string>{"end-sync-0"});
  EXPECT_TRUE(frame.IsSyncDone());
  // The marker outlives the next start: that worker syncs without asking.
  links_.sync->workMs = 0;
  ASSERT_TRUE(frame.StartSyncMyBoxData());
  EXPECT_TRUE(frame.IsSyncDone());
}

TEST_F(FrameRepliesTest, NewSyncWorkerStartsOnlyAfterTheOldOneEnded) {
  CMainFrame& frame = Start();
  // Keeps messages flowing while it waits for the run count to reach n, then returns the real
  // count, so a worker that never starts shows up as a wrong number.
  auto started = [&](int n) {
    plat::Application::ProcessEventsUntil([&] { return links_.sync->runs == n; }, 60000);
    return links_.sync->runs.load();
  };
  ASSERT_TRUE(frame.StartSyncMyBoxData());
  EXPECT_TRUE(frame.IsSyncRunning());
  EXPECT_EQ(started(1), 1);
  // A worker that ends promptly when told is joined and replaced.
  ASSERT_TRUE(frame.StartSyncMyBoxData());
  EXPECT_EQ(started(2), 2);
  // Two runs with one still running means that the first worker has ended.
  EXPECT_EQ(links_.sync->running, 1);
  // One still busy a second after it was told to stop is kept, and nothing
  // new starts beside it.
  links_.sync->workMs = 1600;
  // workMs was raised while the second worker was already running, so that worker is the busy one:
  // 1600 ms outlasts the one second the frame waits. The refused start must leave the run count at
  // 2.
  EXPECT_FALSE(frame.StartSyncMyBoxData());
  EXPECT_TRUE(frame.IsSyncRunning());
  EXPECT_EQ(links_.sync->runs, 2);
  EXPECT_EQ(links_.sync->most, 1);
  // The frame's end joins it.
  app_->ExitInstance();
  app_.reset();
  // The counters are read after the application is gone, so links_.sync must not depend on its
  // lifetime.
  EXPECT_EQ(links_.sync->running, 0);
  EXPECT_EQ(links_.sync->most, 1);
}

// The edit handle selects the mode. With one, bad input is reported and refused; with 0, the same
// input is cleaned silently and accepted.
TEST_F(FrameRepliesTest, TypedTextIsCheckedTrimmedAndCutToTheBuffer) {
  CMainFrame& frame = Start();
  plat::Window edit;
  ASSERT_TRUE(edit.Create(frame.Handle(), RECT{0, 0, 50, 20}, WS_CHILD));
  const std::string kana = "グループ"_sj;  // four double-byte characters
  struct Case {
    std::string text;
    bool withEdit;
    // Counted in bytes with the terminating null included: size 4 keeps three letters of "abcdef",
    // and size 9 just holds the eight bytes of kana.
    int size;
    bool result;
    // A refusal can still change the buffer: "a<b>c" comes back as "abc", but blanks alone stay as
    // typed when an edit is given.
    std::string after;
    std::string message;
  };
  const Case cases[] = {
      {"  name  ", true, 64, true, "name", ""},
      {"   ", true, 64, false, "   ", "半角スペース以外の文字を指定してください。"_sj},
      {"   ", false, 64, true, "", ""},
      {"a<b>c", true, 64, false, "abc", "使用できない文字が含まれています。"_sj},
      {" a<b>c ", false, 64, true, "abc", ""},
      {"abcdef", false, 4, true, "abc", ""},
      {kana, false, 6, true, kana.substr(0, 4), ""},  // 5 bytes would split the third character
      {kana, false, 9, true, kana, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " " + std::to_string(c.size));
    shown_.clear();
    char buffer[80] = {};
    // Filling with X leaves no stray zero behind the copied text that could hide a missing
    // terminator.
    std::memset(buffer, 'X', sizeof buffer);
    std::memcpy(buffer, c.text.c_str(), c.text.size() + 1);
    EXPECT_EQ(frame.ValidateInputText(buffer, c.withEdit ? edit.Handle() : 0, c.size), c.result);
    EXPECT_EQ(std::string(buffer), c.after);
    if (!c.message.empty()) {
      EXPECT_EQ(ShownTexts(), std::vector<std::string>{c.message});
    } else {
      EXPECT_TRUE(shown_.empty());
    }
  }
}

}  // namespace
TEST_F(FrameRepliesTest, SessionRoutinesReachTheViewsOfWhatChanged) {
  CMainFrame& frame = Start();
  using Calls = std::vector<std::string>;
  frame.ClearFavoriteViews();
  EXPECT_EQ(links_.calls, (Calls{"clear-search-results", "clear-genres", "clear-favourites"}));

  // Calls do not match flags one for one: the second row sets two flags and expects a single call.
  // The return value is 1 even when nothing changed.
  const struct {
    bool layers, scales, icons, symbols;
    Calls calls;
  } updates[] = {
      {true, true, true, true, {"map-colours", "switch-timings", "genre-icons"}},
      {false, true, false, true, {"switch-timings"}},
      {false, false, false, false, {}},
  };
  for (const auto& u : updates) {
    links_.calls.clear();
    EXPECT_EQ(frame.ApplyEnvUpdate(u.layers, u.scales, u.icons, u.symbols), 1);
    EXPECT_EQ(links_.calls, u.calls);
  }

  // The application data folder, as the shell gives it: no trailing
  // separator; other folders are not there.
  std::string path = "unchanged";
  ASSERT_TRUE(frame.GetSpecialFolderPath(0, CMainFrame::kAppDataFolderId, &path));
  EXPECT_EQ(path + "/", frame.GetAppDataFolder());
  path = "unchanged";
  EXPECT_FALSE(frame.GetSpecialFolderPath(0, 0x05, &path));
  EXPECT_EQ(path, "unchanged");
  // The folder id is the one that worked above, so the null output pointer alone causes the
  // refusal.
  EXPECT_FALSE(frame.GetSpecialFolderPath(0, CMainFrame::kAppDataFolderId, nullptr));

  // Offline without a favourites session the probe fails: not usable, busy.
  frame.favouritesUsable = 1;
  // The flag was set to 1 beforehand, so the 0 below must have been written by the probe.
  EXPECT_FALSE(frame.UpdateMyBoxState());
  EXPECT_EQ(frame.favouritesUsable, 0);
  EXPECT_EQ(links_.favouritesBusy, 1);
}

TEST_F(FrameRepliesTest, SkinChangeLaysTheFrameOutForTheGivenSize) {
  CMainFrame& frame = Start();
  const RECT client = frame.GetClientRect();
  const RECT placed = frame.MapView().GetWindowRect();
  // Shrinks the map view out of place, so that only a fresh layout can bring back the recorded
  // rectangle.
  frame.MapView().Move(RECT{0, 0, 1, 1});
  // The message carries the client width in WPARAM and the height in LPARAM. Sending the current
  // size must give the same placement as before.
  EXPECT_EQ(frame.SendMessage(VornNetForPC_ChangeSkin, static_cast<WPARAM>(client.right - client.left),
                              static_cast<LPARAM>(client.bottom - client.top)),
            0);
  const RECT now = frame.MapView().GetWindowRect();
  EXPECT_EQ(now.left, placed.left);
  EXPECT_EQ(now.top, placed.top);
  EXPECT_EQ(now.right, placed.right);
  EXPECT_EQ(now.bottom, placed.bottom);
}

}  // namespace frametest
