// The main frame's messages: the message-box function, the favourites
// result check and the boot-up notice.
#include <gtest/gtest.h>

#include "app/common/registered_messages.h"
#include "app/common/registry_key.h"
#include "app/frame/bootup_dlg.h"
#include "app/service/server_result.h"
#include "app/ui/dialogs/message_dlg.h"
#include "platform/fs/fs.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "tests/app/frame/app_frame_test.h"
#include "tests/support/gui_environment.h"

using namespace plat::literals;

namespace frametest {
namespace {

class FrameMessagesTest : public AppFrameTest {
 protected:
  // A started program, offline (the login cancelled).
  CMainFrame& Start(std::uint32_t bootupFlag = 1, std::uint32_t settingFlag = 0) {
    auto key = plat::reg::RegKey::Create(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
    EXPECT_TRUE(key && key->SetDword("BootupFlag", bootupFlag) && key->SetDword("SettingFlag", settingFlag));
    key.reset();
    login_.cancel = true;
    app_ = MakeApp();
    EXPECT_TRUE(app_->InitInstance());
    shown_.clear();
    return *app_->MainFrame();
  }
};

TEST_F(FrameMessagesTest, MessageBoxKeepsAnIconAndAddsTheExclamation) {
  CMainFrame& frame = Start();
  EXPECT_EQ(frame.ShowMessageBox("a\nb", MB_YESNO, 0), IDOK);  // the responder's answer
  EXPECT_EQ(frame.ShowMessageBox("c", MB_OK | MB_ICONQUESTION, 0), IDOK);
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[0].text, "a\nb");
  EXPECT_EQ(shown_[0].type, MB_YESNO | MB_ICONEXCLAMATION);
  EXPECT_EQ(shown_[1].type, MB_OK | MB_ICONQUESTION);
  CMainFrame unopened(*app_, links_);
  EXPECT_EQ(unopened.ShowMessageBox("never", MB_OK, 0), 0);
  EXPECT_EQ(shown_.size(), 2u);
}

TEST_F(FrameMessagesTest, FavouritesResultCodesBySeverity) {
  CMainFrame& frame = Start();
  const std::string prefix = "お気に入りの追加に失敗しました。"_sj;
  CServerResult expected;
  struct Case {
    int code;
    int closeBefore;
    int result;
    bool prefixed;  // the message is prefix + "\n" + the server's
    int usable;     // -1: unchanged
    int closeAfter;
  };
  const Case cases[] = {
      {3000000, 0, 1, false, -1, 0},  // success: nothing shown
      {30000, 0, 0, true, 0, 0},      // severity 2: the service is not usable
      {20000, 0, 0, true, 1, 0},      // severity 3
      {1, 0, 0, true, 0, 0},          // the client's own communication failure
      {10000, 1, 0, false, -1, 1},    // authentication failure while closing: no second close
      {10000, 0, 0, false, -1, 2},    // authentication failure: forced close
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    shown_.clear();
    frame.closeState = c.closeBefore;
    frame.favouritesUsable = 5;
    plat::RemoveQueuedMessages(frame.Handle(), WM_CLOSE);
    EXPECT_EQ(frame.CheckServerResult(c.code, prefix.c_str()), c.result);
    expected.SetCode(c.code);
    if (c.result == 1) {
      EXPECT_TRUE(shown_.empty());
    } else {
      ASSERT_EQ(shown_.size(), 1u);
      EXPECT_EQ(shown_[0].text, c.prefixed ? prefix + "\n" + expected.GetMessage() : expected.GetMessage());
    }
    if (c.usable >= 0) {
      EXPECT_EQ(frame.favouritesUsable, c.usable);
    }
    EXPECT_EQ(frame.closeState, c.closeAfter);
    EXPECT_EQ(plat::HasQueuedMessage(frame.Handle(), WM_CLOSE), c.closeBefore == 0 && c.closeAfter == 2);
  }
  plat::RemoveQueuedMessages(frame.Handle(), WM_CLOSE);
  frame.closeState = 0;
  EXPECT_EQ(frame.UpdateServerResult(30000), 0);
  EXPECT_EQ(frame.lastRequestOk, 0);
}

TEST_F(FrameMessagesTest, ForcedCloseIsPostedOnce) {
  CMainFrame& frame = Start();
  plat::RemoveQueuedMessages(frame.Handle(), WM_CLOSE);
  frame.closeState = 1;  // the user closes already: no forced close
  frame.ForceClose();
  EXPECT_FALSE(plat::HasQueuedMessage(frame.Handle(), WM_CLOSE));
  frame.closeState = 0;
  frame.ForceClose();
  EXPECT_EQ(frame.closeState, 2);
  EXPECT_TRUE(plat::HasQueuedMessage(frame.Handle(), WM_CLOSE));
  plat::RemoveQueuedMessages(frame.Handle(), WM_CLOSE);
  frame.ForceClose();
  EXPECT_FALSE(plat::HasQueuedMessage(frame.Handle(), WM_CLOSE));
  frame.closeState = 0;
}

TEST_F(FrameMessagesTest, BootupNoticeShownOnceAndAnsweredNo) {
  ASSERT_TRUE(sandbox_->WriteFile("Bin/Message.ini",
                                  std::string("[Bootup]\r\ntitle=T1\r\nmessage1=first text\r\nmessage2=second\r\n")));
  CMainFrame& frame = Start(0);
  plat::Application::ProcessPendingEvents();  // the posted boot-up message
  CBootupDlg* notice = frame.BootupDialog();
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->IsWindowVisible());
  ASSERT_NE(notice->GetDlgItemControl(kBootupText), nullptr);
  EXPECT_EQ(notice->GetDlgItemControl(kBootupText)->GetWindowText(), "first text");
  EXPECT_EQ(notice->GetWindowText(), "T1");

  notice->SendMessage(WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), 0);
  EXPECT_TRUE(plat::HasQueuedMessage(frame.Handle(), VornNetForPC_CloseWindow));
  // "いいえ": the second text under the product caption (the ini has no title2).
  EXPECT_EQ(links_.newsContents, std::vector<std::string>{std::string(kProductCaption) + "|second"});
  plat::Application::ProcessPendingEvents();
  EXPECT_FALSE(plat::IsWindow(notice->Handle()));
  std::uint32_t flag = 0;
  auto key = plat::reg::RegKey::Open(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
  ASSERT_TRUE(key && key->QueryDword("BootupFlag", flag));
  EXPECT_EQ(flag, 1u);
}

TEST_F(FrameMessagesTest, AnsweredNoticeOpensTheBrowserPaletteWhenItStartsByItself) {
  CMainFrame& frame = Start(1, 0x100000);  // the fixture ini sets BPAutoRun
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(frame.BootupDialog(), nullptr);
  frame.ShowBootupNotice();
  EXPECT_TRUE(plat::HasQueuedMessage(frame.Handle(), VornNetForPC_BootupBrowser));
  plat::RemoveQueuedMessages(frame.Handle(), 0);

  auto key = plat::reg::RegKey::Create(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
  ASSERT_TRUE(key && key->SetDword("SettingFlag", 0));
  key.reset();
  app_->Settings().Registry().Read();
  frame.ShowBootupNotice();
  EXPECT_FALSE(plat::HasQueuedMessage(frame.Handle(), VornNetForPC_BootupBrowser));
  EXPECT_EQ(frame.BootupDialog(), nullptr);
}

// What the desktop could not open (no browser, mail program or viewer for
// it) is told with the address or the path; what it opened says nothing.
// The help file the desktop is not given is told the same way, or as
// missing. An address's "&" shows as itself.
TEST_F(FrameMessagesTest, WhatTheDesktopCannotOpenIsToldWithItsAddressOrPath) {
  CMainFrame& frame = Start();
  using plat::shell::OpenKind;
  const struct {
    OpenKind kind;
    std::string target;
    bool opened;
    std::vector<std::string> told;
  } cases[] = {
      {OpenKind::Address, "http://127.0.0.1:1/navi/start.html?uid=&lon=", false,
       {"ブラウザの起動に失敗しました。\nhttp://127.0.0.1:1/navi/start.html?uid=&&lon="_sj}},
      {OpenKind::Address, "mailto:?body=x", false, {"メールソフトを起動できませんでした。\nmailto:?body=x"_sj}},
      {OpenKind::Mail, "/tmp/point.poix", false, {"メールソフトを起動できませんでした。\n/tmp/point.poix"_sj}},
      {OpenKind::File, "/tmp/help.html", false, {"ファイルを開くプログラムが見つかりませんでした。\n/tmp/help.html"_sj}},
      {OpenKind::Address, "http://127.0.0.1:1/", true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    shown_.clear();
    plat::shell::DeliverOutcome(c.kind, c.target, c.opened);
    plat::Application::ProcessEventsUntil([&] { return !shown_.empty(); }, c.told.empty() ? 200 : 60000);
    EXPECT_EQ(ShownTexts(), c.told);
  }
  // The help file: missing, or no program for it.
  const std::string help = app_->Settings().GetHelpPath();
  links_.shellOpens = false;
  for (const bool there : {false, true}) {
    shown_.clear();
    if (there) {
      plat::fs::MakeDirectories(plat::fs::DirName(help));
      ASSERT_TRUE(plat::fs::WriteFileAtomic(help, "help"));
    }
    frame.SendMessage(WM_HELP, 0, 0);
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{(there ? "ファイルを開くプログラムが見つかりませんでした。\n"_sj
                                                            : "ファイルが見つかりませんでした。\n"_sj) +
                                                     help});
  }
  links_.shellOpens = true;
}

// The message dialog's help button opens the support page; a browser that
// cannot be started is told in a second message while the first stays open.
TEST_F(FrameMessagesTest, MessageHelpButtonOpensTheSupportPage) {
  CMainFrame& frame = Start();
  for (const bool browserStarts : {true, false}) {
    shown_.clear();
    plat::shell::RecordingOpener opener(browserStarts);
    int boxes = 0;
    plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
      auto* box = dynamic_cast<CMessageDlg*>(&d);
      if (box == nullptr) return IDCANCEL;
      if (++boxes > 1) {
        shown_.push_back(Shown{box->Line(0), box->Type()});
        return IDOK;
      }
      box->SendMessage(WM_COMMAND, MakeWParam(kMessageHelpButton, BN_CLICKED), 0);
      EXPECT_TRUE(box->IsWindowVisible());
      return IDOK;
    });
    frame.ShowMessageBox("need help", kMessageOkHelp, 0);
    EXPECT_EQ(opener.Urls(), std::vector<std::string>{"http://support.ini.example/help"});
    ASSERT_EQ(shown_.size(), browserStarts ? 0u : 1u);
    if (!browserStarts) {
      EXPECT_EQ(shown_[0].text, "ブラウザの起動に失敗しました。"_sj);
    }
  }
}

// The login dialog's re-issue button and the member page open the link
// file's addresses when it gives them, else the service's own pages.
TEST_F(FrameMessagesTest, WebPagesComeFromTheLinkFileOrTheService) {
  struct Case {
    const char* linkFile;
    std::vector<std::string> opened;  // password page, member page
  };
  const Case cases[] = {
      {"[pass]\r\nvalid=1\r\nURL=pass.example/reissue\r\n[member]\r\nvalid=1\r\nURL=https://member.example/top\r\n",
       {"http://pass.example/reissue", "https://member.example/top"}},
      {"[pass]\r\nvalid=0\r\nURL=pass.example/reissue\r\n[member]\r\nvalid=0\r\nURL=member.example/top\r\n",
       {"https://www.pelmaro.example/member/password", "https://www.pelmaro.example/member/"}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(sandbox_->WriteFile("Windows/BUYURL.dat", c.linkFile));
    if (app_) app_->ExitInstance();
    app_.reset();
    plat::shell::RecordingOpener opener;
    // The re-issue button of the start-up's login dialog, then cancel.
    login_.act = [](CLoginDlg& d) { d.SendMessage(WM_COMMAND, MakeWParam(login_ids::kReissue, BN_CLICKED), 0); };
    CMainFrame& frame = Start();
    frame.OpenWebPage(4);
    EXPECT_EQ(opener.Urls(), c.opened) << c.linkFile;
    login_.act = nullptr;
  }
}

// The browser messages. A skin button of a browser kind with its page.
std::shared_ptr<tagSSKINBUTTON> BrowserButton(int id, std::string addon) {
  auto b = std::make_shared<tagSSKINBUTTON>();
  b->actionId = id;
  b->addon = std::move(addon);
  return b;
}

// The browser palette's openings among the links' calls.
std::vector<std::string> BrowserCalls(const std::vector<std::string>& calls) {
  std::vector<std::string> out;
  for (const std::string& c : calls)
    if (c.starts_with("browser-")) out.push_back(c);
  return out;
}

// The web-page message opens its page in a new preview window; without a
// page it says there is none.
TEST_F(FrameMessagesTest, ExecuteBrowserOpensThePageOrSaysThereIsNone) {
  CMainFrame& frame = Start();
  // Without the web engine (its own program tests it) the page goes to the
  // desktop's browser.
  frame.MapView().SetWebPageEngine(plat::ctl::BrowserEngine::Simple);
  plat::shell::RecordingOpener opener;
  const struct {
    std::string address;
    std::vector<std::string> opened, messages;
  } cases[] = {
      {"http://127.0.0.1:1/start.html", {"http://127.0.0.1:1/start.html"}, {}},
      {"", {}, {"URLが設定されていません。"_sj}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    shown_.clear();
    const std::size_t before = opener.Urls().size();
    EXPECT_EQ(frame.SendMessage(VornNetForPC_ExecuteBrowser, reinterpret_cast<WPARAM>(c.address.c_str()), 0), 0);
    EXPECT_EQ(std::vector<std::string>(opener.Urls().begin() + before, opener.Urls().end()), c.opened);
    EXPECT_EQ(ShownTexts(), c.messages);
  }
}

// The boot-up page opens the browser palette through the button of its kind
// that has the page; a button already checked, another page or another kind
// opens nothing. Started by itself, the palette opens on the Button2 page.
TEST_F(FrameMessagesTest, BootupBrowserOpensThePaletteThroughTheButtonOfThePage) {
  CMainFrame& frame = Start(1, 0x100000);
  auto& buttons = app_->Skin().buttons;
  buttons.clear();
  buttons.push_back(BrowserButton(53, "button2.ini.example"));
  buttons.push_back(BrowserButton(54, "http://127.0.0.1:1/addon.html"));
  links_.calls.clear();
  plat::Application::ProcessPendingEvents();
  frame.ShowBootupNotice();  // no notice: the Button2 page by itself
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(BrowserCalls(links_.calls), std::vector<std::string>{"browser-button2.ini.example-5"});
  EXPECT_EQ(frame.FindToolButton(53)->state, toolbutton::kChecked);
  EXPECT_TRUE(frame.MapView().IsCmdWindowShown());

  const std::string addon = "http://127.0.0.1:1/addon.html", other = "http://127.0.0.1:1/other.html";
  const struct {
    std::string address;
    LPARAM id;
    std::vector<std::string> calls;
  } cases[] = {
      {"button2.ini.example", 53, {}},  // its button is checked already
      {other, 54, {}},
      {addon, 53, {}},
      {addon, 47, {}},
      {addon, 54, {"browser-" + addon + "-5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address + " " + std::to_string(c.id));
    links_.calls.clear();
    EXPECT_EQ(frame.SendMessage(VornNetForPC_BootupBrowser, reinterpret_cast<WPARAM>(c.address.c_str()), c.id), 0);
    EXPECT_EQ(BrowserCalls(links_.calls), c.calls);
  }
}

// An add-on page goes to the first browser button of the add-on kind
// without a page, which then opens it; an empty address, or no such
// button, does nothing.
TEST_F(FrameMessagesTest, BootupBrowserAddonUrlFillsTheFirstEmptyAddonButton) {
  CMainFrame& frame = Start();
  auto& buttons = app_->Skin().buttons;
  buttons.clear();
  buttons.push_back(BrowserButton(54, "http://127.0.0.1:1/given.html"));
  buttons.push_back(BrowserButton(53, ""));
  buttons.push_back(BrowserButton(54, ""));
  buttons.push_back(BrowserButton(54, ""));
  plat::Application::ProcessPendingEvents();
  links_.calls.clear();
  const std::string empty, page = "http://127.0.0.1:1/addon.html", second = "http://127.0.0.1:1/second.html";
  frame.SendMessage(VornNetForPC_BootupBrowserAddonURL, reinterpret_cast<WPARAM>(empty.c_str()), 0);
  EXPECT_FALSE(plat::HasQueuedMessage(frame.Handle(), VornNetForPC_BootupBrowser));
  frame.SendMessage(VornNetForPC_BootupBrowserAddonURL, reinterpret_cast<WPARAM>(page.c_str()), 0);
  EXPECT_EQ(buttons[1]->addon, "");
  EXPECT_EQ(buttons[2]->addon, page);
  EXPECT_EQ(buttons[3]->addon, "");
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(BrowserCalls(links_.calls), std::vector<std::string>{"browser-" + page + "-5"});
  EXPECT_EQ(buttons[2]->state, toolbutton::kChecked);
  // The next one goes to the next empty button; then there is none.
  frame.SendMessage(VornNetForPC_BootupBrowserAddonURL, reinterpret_cast<WPARAM>(second.c_str()), 0);
  EXPECT_EQ(buttons[3]->addon, second);
  plat::Application::ProcessPendingEvents();
  links_.calls.clear();
  const std::string third = "http://127.0.0.1:1/third.html";
  frame.SendMessage(VornNetForPC_BootupBrowserAddonURL, reinterpret_cast<WPARAM>(third.c_str()), 0);
  EXPECT_FALSE(plat::HasQueuedMessage(frame.Handle(), VornNetForPC_BootupBrowser));
  EXPECT_EQ(buttons[1]->addon, "");
  EXPECT_TRUE(BrowserCalls(links_.calls).empty());
}

}  // namespace
}  // namespace frametest
