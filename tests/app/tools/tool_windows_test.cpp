// The windows of printing, measuring and the map link panel, driven through
// their controls over the logic objects, with the PDF printer.
#include "app/tools/tool_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/common/registered_messages.h"
#include "app/frame/vistrel.h"
#include "platform/controls/control_messages.h"
#include "platform/dialog/dialog.h"
#include "platform/print/print.h"
#include "platform/shell/shell.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/window_image.h"
#include "tests/app/ui/ui_test_util.h"
#include "tests/support/links/tool_hosts_double.h"

using namespace plat::literals;
using namespace tool_ids;

namespace {

// Records the messages posted to it (the main frame's part).
class RecordingWindow : public plat::Window {
 public:
  std::vector<std::pair<UINT, std::pair<WPARAM, LPARAM>>> messages;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg >= 0xC000) messages.push_back({msg, {wParam, lParam}});
    return plat::Window::WindowProc(msg, wParam, lParam);
  }
};

// One host for the three tools, as the program's tool links are; its
// messages are answered Cancel.
class Host : public linkstest::RecordingPrintHost,
             public linkstest::RecordingMeasureHost,
             public linkstest::RecordingMailLinkHost {
 public:
  Host() {
    answer = IDCANCEL;
    RecordingPrintHost::map = &control;
  }
  CVistrel control;
};

void ClickButton(plat::ctl::Control& c) {
  c.SendMessage(BM_CLICK, 0, 0);
  plat::Application::ProcessPendingEvents();
}

void Type(plat::ctl::Control& edit, std::string_view text) {
  edit.SetWindowText(text);
  plat::Application::ProcessPendingEvents();
}

class ToolWindows : public uitest::UiTest {
 protected:
  void SetUp() override {
    uitest::UiTest::SetUp();
    plat::print::PrinterSetup setup;
    setup.pdfFile = Folder("out") + "/page.pdf";
    setup.paperCode = 9;
    before_ = plat::print::SetPrinterSetup(setup);
    ASSERT_TRUE(parent_.Create(0, RECT{0, 0, 800, 700}, WS_POPUP | WS_VISIBLE));
    ASSERT_TRUE(frame_.Create(0, RECT{0, 0, 10, 10}, WS_POPUP));
  }
  void TearDown() override {
    frame_.Destroy();
    parent_.Destroy();
    plat::print::SetPrinterSetup(before_);
    plat::dlg::SetModalDialogResponder({});
    uitest::UiTest::TearDown();
  }
  plat::print::PrinterSetup before_;
  plat::Window parent_;
  RecordingWindow frame_;
  Host host_;
};

TEST_F(ToolWindows, PrintPanelShowsItsStateAndTakesInput) {
  CPrintPanel panel(host_);
  panel.Open(0, 1, 0, 2);
  CPrintPanelWindow window(panel, parent_.Handle());
  ASSERT_TRUE(window.Create(RECT{0, 0, 300, 660}, {"Normal", "Print"}));
  // First opening: the printer's minimum margins, the three default options.
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", panel.MinHorizontal());
  EXPECT_EQ(window.MarginEdit(CPrintPanel::kLeft).GetWindowText(), text);
  EXPECT_GT(panel.MinHorizontal(), 0.0);
  EXPECT_EQ(window.Check(kAdmin).GetCheck(), BST_CHECKED);
  EXPECT_EQ(window.Check(kBackground).GetCheck(), BST_CHECKED);
  EXPECT_EQ(window.Check(kResultIcons).GetCheck(), BST_CHECKED);
  EXPECT_EQ(window.Check(kMonochrome).GetCheck(), BST_UNCHECKED);
  EXPECT_TRUE(window.PrintButton().IsEnabled());
  EXPECT_EQ(window.LayoutCombo().GetCount(), 5);
  EXPECT_EQ(window.LayoutCombo().GetLBText(3), "地図+ﾀｲﾄﾙ(上)+ｺﾒﾝﾄ(下)"_sj);
  EXPECT_EQ(window.ColourCombo().GetCurSel(), 1);  // the kept print colour scheme

  // Layouts enable the texts they print.
  window.LayoutCombo().UserChoose(0);
  EXPECT_EQ(panel.Layout(), 0);
  EXPECT_FALSE(window.TitleEdit().IsEnabled());
  EXPECT_FALSE(window.CommentEdit().IsEnabled());
  window.LayoutCombo().UserChoose(2);
  EXPECT_FALSE(window.TitleEdit().IsEnabled());
  EXPECT_TRUE(window.CommentEdit().IsEnabled());
  window.LayoutCombo().UserChoose(3);
  EXPECT_TRUE(window.TitleEdit().IsEnabled());

  // Margins: out-of-range texts are not kept.
  const double left = panel.GetMargin(CPrintPanel::kLeft);
  Type(window.MarginEdit(CPrintPanel::kLeft), "-1");
  EXPECT_EQ(panel.GetMargin(CPrintPanel::kLeft), left);
  Type(window.MarginEdit(CPrintPanel::kLeft), "9999");
  EXPECT_EQ(panel.GetMargin(CPrintPanel::kLeft), left);
  Type(window.MarginEdit(CPrintPanel::kTop), "12.5");
  EXPECT_EQ(panel.GetMargin(CPrintPanel::kTop), 12.5);

  // Options; the low-resolution bit only from its own box.
  ClickButton(window.Check(kMonochrome));
  EXPECT_EQ(panel.Flags(), 0x17);
  ClickButton(window.Check(kAdmin));
  EXPECT_EQ(panel.Flags(), 0x15);

  // Title and comment are kept as typed; the preview follows unless the box says not to.
  host_.relayouts = 0;
  window.TitleEdit().SetFocus();
  window.TitleEdit().ReplaceSel("Title");
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(panel.Title(), "Title");
  EXPECT_GT(host_.relayouts, 0);
  ClickButton(window.Check(kNoAutoUpdate));
  EXPECT_TRUE(panel.NoAutoUpdate());
  EXPECT_TRUE(window.GetDlgItemControl(kApplyTexts)->IsEnabled());
  host_.relayouts = 0;
  window.CommentEdit().SetFocus();
  window.CommentEdit().ReplaceSel("Comment");
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(panel.Comment(), "Comment");
  EXPECT_EQ(host_.relayouts, 0);
  ClickButton(*window.GetDlgItemControl(kApplyTexts));
  EXPECT_GT(host_.relayouts, 0);

  // Map colour scheme written to the registry.
  window.ColourCombo().UserChoose(0);
  EXPECT_EQ(host_.savedLayer, 0);

  // Print asks first (answered no here); "×" releases the print button.
  host_.messages.clear();
  ClickButton(window.PrintButton());
  EXPECT_FALSE(host_.messages.empty());
  ClickButton(window.Check(IDCANCEL));
  EXPECT_EQ(host_.released, 1);
}

// The option boxes are painted in the skin's dialog colours.
TEST_F(ToolWindows, PrintOptionBoxesTakeTheSkinsColours) {
  skin_.dialogBG = RGB(20, 130, 100);
  skin_.textDefault = RGB(250, 250, 0);
  CPrintPanel panel(host_);
  panel.Open(0, 0, 0, 1);
  CPrintPanelWindow window(panel, parent_.Handle());
  ASSERT_TRUE(window.Create(RECT{0, 0, 300, 660}, {"Normal"}));
  for (int id : {kNoAutoUpdate, kAdmin, kBackground, kMonochrome, kResultIcons}) {
    plat::WindowImage image;
    ASSERT_TRUE(plat::RenderWindow(window.Check(id).Handle(), &image));
    const auto ground = std::count(image.pixels.begin(), image.pixels.end(), skin_.dialogBG);
    EXPECT_GT(ground * 2, static_cast<long>(image.pixels.size())) << id;
  }
}

// A driver that cannot list its papers: the paper's name by its code, up to
// 118; any other code is unknown.
TEST(PrintPanelRules, PaperNamesOfADriverThatCannotListItsPapers) {
  const struct {
    int code;
    std::string name;
  } papers[] = {{1, "Letter、8 1/2 × 11 インチ"_sj},
                {33, "B4 Envelope、250 × 353 mm"_sj},
                {41, "German Legal Fanfold、8 1/2 × 13 インチ"_sj},
                {42, "B4 (ISO) 250 x 353 mm"},
                {43, "Japanese Postcard 100 x 148 mm"},
                {48, "RESERVED--DO NOT USE"},
                {49, "RESERVED--DO NOT USE"},
                {50, "Letter Extra 9\xBD x 12 in"},
                {75, "Letter Rotated 11 x 8 1/2 11 in"},
                {100, "PRC Envelope #5 110 x 220 mm"},
                {118, "PRC Envelope #10 Rotated 458 x 324 mm"},
                {0, "不明"_sj},
                {119, "不明"_sj},
                {-3, "不明"_sj}};
  for (const auto& p : papers) EXPECT_EQ(CPrintPanel::PaperNameOfCode(p.code), p.name) << p.code;
}

// Two margins that each fit the paper but together leave the map no room
// are kept as the edits show them (the print job reads the edits), and the
// panel says so at once, once until they fit again.
TEST_F(ToolWindows, MarginsThatLeaveTheMapNoRoomAreToldAtOnce) {
  CPrintPanel panel(host_);
  panel.Open(0, 0, 0, 1);
  CPrintPanelWindow window(panel, parent_.Handle());
  ASSERT_TRUE(window.Create(RECT{0, 0, 300, 660}, {"Normal"}));
  const int width = panel.Caps().horzSize, height = panel.Caps().vertSize;
  ASSERT_GT(width, 100);
  const auto text = [](int mm) { return std::to_string(mm); };
  host_.messages.clear();
  Type(window.MarginEdit(CPrintPanel::kRight), text(width / 2));
  ASSERT_EQ(panel.GetMargin(CPrintPanel::kRight), width / 2);
  Type(window.MarginEdit(CPrintPanel::kLeft), text(width / 2 + 10));
  Type(window.MarginEdit(CPrintPanel::kLeft), text(width / 2 + 20));
  EXPECT_EQ(panel.GetMargin(CPrintPanel::kLeft), width / 2 + 20);
  EXPECT_EQ(host_.messages, std::vector<std::string>{"横方向の余白のサイズが大きすぎます。"_sj});
  Type(window.MarginEdit(CPrintPanel::kLeft), text(20));
  EXPECT_EQ(panel.GetMargin(CPrintPanel::kLeft), 20);
  Type(window.MarginEdit(CPrintPanel::kLeft), text(width));
  EXPECT_EQ(host_.messages.size(), 2u);
  EXPECT_EQ(panel.GetMargin(CPrintPanel::kLeft), width);

  host_.messages.clear();
  Type(window.MarginEdit(CPrintPanel::kTop), text(height / 2));
  Type(window.MarginEdit(CPrintPanel::kBottom), text(height - height / 2 + 5));
  EXPECT_EQ(host_.messages, std::vector<std::string>{"縦方向の余白のサイズが大きすぎます。"_sj});
  EXPECT_EQ(panel.GetMargin(CPrintPanel::kBottom), height - height / 2 + 5);
}

// Resizing: the buttons keep to the bottom with the check boxes and the map
// colour group stacked above them as in the template; the comment takes
// the height left; the margin and colour groups and the colour list follow
// the width.
TEST_F(ToolWindows, PrintPanelRestacksItsBottomOnResize) {
  CPrintPanel panel(host_);
  panel.Open(0, 1, 0, 2);
  CPrintPanelWindow window(panel, parent_.Handle());
  ASSERT_TRUE(window.Create(RECT{0, 0, 300, 660}, {}));
  const auto rect = [&](int id) {
    const RECT w = plat::ctl::GetWindowRect(window.GetDlgItemControl(id)->Handle());
    const POINT tl = window.ScreenToClient(POINT{w.left, w.top});
    return RECT{tl.x, tl.y, tl.x + (w.right - w.left), tl.y + (w.bottom - w.top)};
  };
  const int gap = window.MapDialogRect(RECT{0, 0, 16, 4}).left;
  const int commentGap = window.MapDialogRect(RECT{0, 0, 16, 4}).bottom;
  const int stacked[] = {kColourGroup, kColour, kAdmin, kLowResolution, kBackground, kMonochrome, kResultIcons,
                         kPrinterSetup, IDOK, IDCANCEL};
  // Offsets of the stacked controls from the print button's top, as the
  // template places them.
  std::vector<int> offsets;
  for (const int id : stacked) offsets.push_back(rect(id).top - rect(IDOK).top);
  const int commentTop = rect(kComment).top;
  struct Size {
    int width, height;
  };
  for (const Size s : {Size{300, 660}, Size{260, 800}, Size{340, 560}, Size{300, 660}}) {
    window.Move(RECT{0, 0, s.width, s.height});
    const RECT client = window.GetClientRect();
    EXPECT_EQ(rect(IDOK).bottom, client.bottom - gap) << s.height;
    for (std::size_t i = 0; i < std::size(stacked); ++i)
      EXPECT_EQ(rect(stacked[i]).top - rect(IDOK).top, offsets[i]) << stacked[i] << " at " << s.height;
    EXPECT_EQ(rect(kComment).top, commentTop);
    EXPECT_EQ(rect(kComment).bottom, rect(kColourGroup).top - commentGap) << s.height;
    EXPECT_EQ(rect(kColourGroup).right - rect(kColourGroup).left, client.right - 20);
    EXPECT_EQ(rect(kMarginGroup).right - rect(kMarginGroup).left, client.right - 20);
    EXPECT_EQ(rect(kColour).right - rect(kColour).left, client.right - 35);
  }
}

// "プリンタの設定" runs the desktop's print setup on the current setup
// (here the PDF file printer); what it chooses is measured again.
TEST_F(ToolWindows, PrinterSetupChoosesPaperAndOrientation) {
  CPrintPanel panel(host_);
  panel.Open(0, -1, 0, 0);
  const PrinterCaps portrait = panel.Caps();
  ASSERT_GT(portrait.horzSize, 0);
  CPrintPanelWindow window(panel, parent_.Handle());
  ASSERT_TRUE(window.Create(RECT{0, 0, 300, 660}, {}));
  Type(window.MarginEdit(CPrintPanel::kRight), "20.0");
  std::string shownFile;
  plat::print::SetPrintSetupResponder([&](plat::print::PrinterSetup& setup) {
    shownFile = setup.pdfFile;
    setup.paperCode = 8;  // A3
    setup.landscape = true;
    return true;
  });
  ClickButton(window.Check(kPrinterSetup));
  plat::print::SetPrintSetupResponder({});
  EXPECT_EQ(shownFile, Folder("out") + "/page.pdf");
  const plat::print::PrinterSetup now = plat::print::CurrentPrinterSetup();
  EXPECT_EQ(now.paperCode, 8);
  EXPECT_TRUE(now.landscape);
  // A3 lying: wider than high and larger than A4 standing.
  EXPECT_GT(panel.Caps().horzSize, panel.Caps().vertSize);
  EXPECT_GT(panel.Caps().horzSize, portrait.vertSize);
  EXPECT_NE(panel.PaperName().find("A3"), std::string::npos);
  EXPECT_EQ(window.GetDlgItemControl(kPaperName)->GetWindowText(), panel.PaperName());
  // The same printer keeps the margins the user typed.
  EXPECT_EQ(panel.GetMargin(CPrintPanel::kRight), 20.0);
  EXPECT_EQ(window.MarginEdit(CPrintPanel::kRight).GetWindowText(), "20.0");
  // Cancelled: nothing changes.
  plat::print::SetPrintSetupResponder([](plat::print::PrinterSetup& setup) {
    setup.paperCode = 9;
    return false;
  });
  ClickButton(window.Check(kPrinterSetup));
  plat::print::SetPrintSetupResponder({});
  EXPECT_EQ(plat::print::CurrentPrinterSetup().paperCode, 8);
}

TEST_F(ToolWindows, MeasuringBarAndPanelFollowTheClicks) {
  CMeasurePanel measure(host_);
  measure.Open(1 | 2, 30);  // metres, minutes, distance
  CMeasureBar bar(measure, parent_.Handle(), frame_.Handle());
  CMeasurePanelWindow panel(measure, parent_.Handle());
  ASSERT_TRUE(bar.Create(POINT{0, 0}));
  ASSERT_TRUE(panel.Create(POINT{0, 40}));
  bar.SetPanelWindow(&panel);
  bar.WriteState();
  EXPECT_EQ(bar.Text().GetWindowText(), "区間を選択して下さい"_sj);
  EXPECT_FALSE(bar.GetDlgItemControl(kBarClear)->IsEnabled());
  EXPECT_EQ(bar.GetDlgItemControl(kModeButton)->GetWindowText(), "距離"_sj);
  ASSERT_EQ(panel.List().GetColumnCount(), 3);
  EXPECT_EQ(panel.List().GetColumnTitle(2), "時間："_sj);
  EXPECT_EQ(panel.Speed().GetWindowText(), "30");
  EXPECT_EQ(panel.Radio(kMetres).GetCheckState(), 1);
  EXPECT_EQ(panel.Radio(kMinutes).GetCheckState(), 1);

  // Two points about 1.2 km apart along a meridian.
  measure.AddPoint(502920000, 128448000, false);
  measure.AddPoint(502920000, 128448000 + 40000, false);
  bar.WriteState();
  panel.WriteState();
  const std::string result = bar.Text().GetWindowText();
  EXPECT_EQ(result.rfind("距離:"_sj, 0), 0u);
  EXPECT_TRUE(bar.Time().IsWindowVisible());
  EXPECT_NE(bar.Time().GetWindowText().find(" (30km/h)"), std::string::npos);
  ASSERT_EQ(panel.List().GetItemCount(), 1);
  EXPECT_EQ(panel.List().GetItemText(0, 0), "1");
  EXPECT_EQ(panel.List().GetItemText(0, 1), measure.Rows()[0][1]);
  EXPECT_TRUE(bar.GetDlgItemControl(kBarClear)->IsEnabled());

  // Kilometres through the radio button.
  panel.Radio(kKilometres).SendMessage(WM_LBUTTONDOWN, 0, 0);
  panel.Radio(kKilometres).SendMessage(WM_LBUTTONUP, 0, 0);
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(measure.DistanceUnit(), 1);
  EXPECT_NE(panel.List().GetItemText(0, 1).find(" km"), std::string::npos);

  // The speed field drops what is not a digit; an item chosen recomputes.
  panel.Speed().UserType("4x5");
  EXPECT_EQ(measure.SpeedText(), "45");
  EXPECT_EQ(panel.Speed().GetWindowText(), "45");
  panel.Speed().UserChoose(5);  // "10"
  EXPECT_EQ(measure.Speed(), 10);
  EXPECT_NE(bar.Time().GetWindowText().find(" (10km/h)"), std::string::npos);

  // "詳細" shows and hides the panel; the mode button switches to areas.
  panel.ShowWindow(false);
  ClickButton(*bar.GetDlgItemControl(kDetail));
  EXPECT_TRUE(panel.IsWindowVisible());
  EXPECT_EQ(bar.GetDlgItemControl(kDetail)->GetWindowText(), "閉じる"_sj);
  ClickButton(*bar.GetDlgItemControl(kModeButton));
  EXPECT_EQ(measure.GetMode(), CMeasurePanel::kArea);
  EXPECT_EQ(measure.PointCount(), 0u);
  EXPECT_EQ(bar.Text().GetWindowText(), "範囲を選択して下さい"_sj);
  EXPECT_EQ(panel.List().GetColumnCount(), 2);
  EXPECT_EQ(panel.List().GetItemCount(), 0);
  for (const int id : {kTimeLabel, kMinutes, kHours, kSpeedLabel, kSpeed, kSpeedUnit})
    EXPECT_FALSE(panel.GetDlgItemControl(id)->IsWindowVisible()) << id;
  EXPECT_EQ(panel.Radio(kKilometres).GetWindowText(), "k㎡"_sj);

  // An area of three points: three rows; "クリア" empties it.
  measure.AddPoint(502920000, 128448000, false);
  measure.AddPoint(502920000 + 40000, 128448000, false);
  measure.AddPoint(502920000, 128448000 + 40000, false);
  panel.WriteState();
  bar.WriteState();
  EXPECT_EQ(panel.List().GetItemCount(), 3);
  EXPECT_EQ(bar.Text().GetWindowText().rfind("面積:"_sj, 0), 0u);
  ClickButton(*bar.GetDlgItemControl(kBarClear));
  EXPECT_EQ(measure.PointCount(), 0u);
  EXPECT_EQ(panel.List().GetItemCount(), 0);

  // "×" asks the main frame to close the tool.
  ClickButton(*bar.GetDlgItemControl(IDCANCEL));
  ASSERT_EQ(frame_.messages.size(), 1u);
  EXPECT_EQ(frame_.messages[0].first, VornNetForPC_CloseWindow);
  EXPECT_EQ(frame_.messages[0].second.first, 8u);
  EXPECT_EQ(measure.MeasureFlag(), 2 | 4);  // kilometres, minutes, areas
}

// The link is shown whole, as コピー copies it: the label takes the lines the
// link needs (the last of them carries ink) and the panel holds the label;
// the short prompt takes one line again. Its "&"s are drawn, not taken as
// shortcut marks.
TEST_F(ToolWindows, MailLinkPanelShowsTheWholeLink) {
  plat::shell::RecordingOpener opener;
  CMailLinkPanel mail(host_);
  mail.Open();
  CMailLinkWindow window(mail, parent_.Handle(), frame_.Handle());
  ASSERT_TRUE(window.Create(POINT{0, 0}));
  const RECT prompt = window.Link().WindowRect();
  for (unsigned mode : {1u, 2u}) {
    SCOPED_TRACE(mode);
    mail.SetMode(mode);
    mail.MakeLink(502920000, 128448000, 13);
    window.WriteState();
    const RECT label = window.Link().WindowRect(), panel = window.WindowRect();
    const int width = label.right - label.left, height = label.bottom - label.top;
    EXPECT_GT(window.Link().TextHeight(width), prompt.bottom - prompt.top) << "the link fits one line";
    EXPECT_GE(height, window.Link().TextHeight(width));
    EXPECT_LE(label.bottom, panel.bottom);
    plat::WindowImage image;
    ASSERT_TRUE(plat::RenderWindow(window.Link().Handle(), &image));
    const COLORREF ground = image.Pixel(image.width - 1, 0);
    int lastInk = -1;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        if (image.Pixel(x, y) != ground) lastInk = y;
    EXPECT_GT(lastInk, prompt.bottom - prompt.top) << "the link's last line is not shown";
    // Its "&"s are drawn as they are: the label looks as a plain label of
    // the link with each "&" doubled does.
    const std::string link = window.Link().GetWindowText();
    ASSERT_NE(link.find('&'), std::string::npos);
    std::string escaped;
    for (char c : link) escaped += c == '&' ? std::string("&&") : std::string(1, c);
    plat::ctl::Static plain;
    const POINT at = window.ScreenToClient(POINT{label.left, label.top});
    ASSERT_TRUE(plain.Create(escaped, WS_VISIBLE | SS_EDITCONTROL, RECT{at.x, at.y, at.x + width, at.y + height}, window.Handle()));
    plain.SetFont(window.Link().GetFont());
    plat::WindowImage reference;
    ASSERT_TRUE(plat::RenderWindow(plain.Handle(), &reference));
    ASSERT_EQ(reference.width, image.width);
    ASSERT_EQ(reference.height, image.height);
    int differing = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) differing += image.Pixel(x, y) != reference.Pixel(x, y);
    EXPECT_EQ(differing, 0) << "the label does not draw the link it copies";
  }
  mail.Open();
  window.WriteState();
  const RECT back = window.Link().WindowRect();
  EXPECT_EQ(back.bottom - back.top, prompt.bottom - prompt.top);
}

TEST_F(ToolWindows, MailLinkPanelShowsCopiesAndCloses) {
  plat::shell::RecordingOpener opener;
  CMailLinkPanel mail(host_);
  mail.Open();
  mail.SetMode(2);
  CMailLinkWindow window(mail, parent_.Handle(), frame_.Handle());
  ASSERT_TRUE(window.Create(POINT{0, 0}));
  EXPECT_EQ(window.Link().GetWindowText(), "送信する地点を選択してください。"_sj);
  EXPECT_FALSE(window.CopyButton().IsEnabled());
  mail.MakeLink(502920000, 128448000, 13);
  window.WriteState();
  EXPECT_EQ(window.Link().GetWindowText(), CMailLinkPanel::PcLink(502920000, 128448000, 13));
  ASSERT_EQ(opener.Urls().size(), 1u);
  // The desktop gets the encoded link as the body (the opener may write the escapes in capitals).
  EXPECT_EQ(opener.Urls()[0].rfind("mailto:?body=http%3", 0), 0u);
  EXPECT_NE(opener.Urls()[0].find("ido=128448000%26kdo=502920000%26mlv=3"), std::string::npos);
  ASSERT_TRUE(window.CopyButton().IsEnabled());
  ClickButton(window.CopyButton());
  EXPECT_EQ(plat::ctl::GetClipboardText(), window.Link().GetWindowText());
  // Point files by mail: no copy button.
  mail.SetMode(3);
  window.WriteState();
  EXPECT_FALSE(window.CopyButton().IsWindowVisible());
  ClickButton(*window.GetDlgItemControl(IDCANCEL));
  ASSERT_EQ(frame_.messages.size(), 1u);
  EXPECT_EQ(frame_.messages[0].first, VornNetForPC_CloseWindow);
  EXPECT_EQ(frame_.messages[0].second.first, 23u);
  EXPECT_EQ(frame_.messages[0].second.second, 3);
}

}  // namespace
