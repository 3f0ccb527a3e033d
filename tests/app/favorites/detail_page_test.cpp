// Detail pages from template fixtures (the template's choice, placeholders,
// table rows dropped when empty, hostile texts escaped, the page file) and
// the preview window that shows them (layout, history buttons, closing).
#include "app/favorites/dialogs/detail_page.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/favorites/dialogs/detail_preview_dlg.h"
#include "platform/controls/control_messages.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/ui/ui_test_util.h"

using namespace plat::literals;

namespace {

// These tests fill detail page templates with a point's texts and check the resulting HTML, then
// load such pages into the preview window and check its layout, history buttons and closing. Text
// cases go through Page, which fills a string in memory. Cases about template choice or the
// written page first put files into the program's folder with Template. The preview tests build on
// the same fixture, load pages from the temporary folder and call Pump so that queued events run
// before button states and page text are read.
class DetailPageTest : public uitest::UiTest {
 protected:
  // Writes a template of the program's Templates folder.
  void Template(const std::string& name, std::string_view text) {
    // RootFolder is joined without a separator, so its result has to end in one. A failed ASSERT
    // in this void helper leaves only the helper: the failure is recorded, but the calling test
    // goes on.
    const std::string folder = plat::fs::RootFolder(plat::fs::Root::Program) + "Templates";
    ASSERT_TRUE(plat::fs::MakeDirectories(folder));
    ASSERT_TRUE(plat::fs::WriteFileAtomic(folder + "/" + name, text));
  }
  // The defaults describe a favourite without a photograph, so most cases pass only a template and
  // texts. Genre and sub are codes for a favourite, but an import page shows the same two
  // arguments as texts.
  static std::string Page(std::string_view tpl, const DetailPageTexts& texts, int kind = kFavouriteDetailPage,
                          std::string_view genre = "A0100", std::string_view sub = "01",
                          std::string_view picture = {}) {
    return FillDetailTemplate(tpl, kind, genre, sub, texts, picture);
  }
  static void Pump() {
    // Several rounds, because handling one event can queue another that a single pass may not
    // reach.
    for (int i = 0; i < 5; ++i) plat::Application::ProcessPendingEvents();
  }
};

// The choice for a favourite goes from the exact genre and sub pair, to the genre with sub 00, to
// Template.html. Template.html and the point list and import templates are not written here, so
// the path is chosen without these files having to exist.
TEST_F(DetailPageTest, TemplateChosenByKindAndGenreCodes) {
  Template("A0400_01.html", "x");
  Template("A0400_00.html", "x");
  Template("A0500_00.html", "x");
  struct Case {
    int kind;
    const char* genre;
    const char* sub;
    const char* file;
  } const cases[] = {
      {kFavouriteDetailPage, "A0400", "01", "A0400_01.html"},
      {kFavouriteDetailPage, "A0400", "02", "A0400_00.html"},
      {kFavouriteDetailPage, "A0500", "01", "A0500_00.html"},
      {kFavouriteDetailPage, "A0600", "01", "Template.html"},
      // Codes that are not letters and digits never name a file.
      {kFavouriteDetailPage, "../A0400", "01", "Template.html"},
      {kFavouriteDetailPage, "A0400", "0/../01", "A0400_00.html"},
      {kPointListDetailPage, "A0400", "01", "Pointlist_Template.html"},
      {kImportDetailPage, "A0400", "01", "Import_Template.html"},
      {7, "A0400", "01", "Import_Template.html"},
  };
  // With the three files above, A0400/02 has no file of its own and falls to A0400_00.html. A
  // malformed genre such as ../A0400 is rejected whole, not trimmed to A0400, while a malformed
  // sub loses only the exact step and still reaches A0400_00.html. Kind 7 shows that an unknown
  // kind is handled as an import.
  for (const Case& c : cases) {
    const std::string path = DetailTemplatePath(c.kind, c.genre, c.sub);
    EXPECT_EQ(plat::fs::BaseName(path), c.file) << c.kind << " " << c.genre << "_" << c.sub;
  }
}

// The texts are optional: PARKING, SEAT and BUDGET stay unset in every case here, which makes them
// the placeholders without a value.
TEST_F(DetailPageTest, PlaceholdersFilledAndEmptyRowsDropped) {
  DetailPageTexts full;
  full.title = "店"_sj;
  full.address = "東京"_sj;
  full.tel = "03-1";
  full.comment = "一行目\r\n二行目"_sj;
  DetailPageTexts untitled = full;
  // An unset title and an empty one differ: unset leaves $$TITLE$$ in the page, empty replaces it
  // with nothing.
  untitled.title.reset();
  DetailPageTexts emptyTitle = full;
  emptyTitle.title = "";
  struct Case {
    const char* name;
    const DetailPageTexts* texts;
    std::string tpl, page;
  } const cases[] = {
      {"row with a value kept whole", &full, "<table>\r\n<tr>\r\n<td>$$ADDR$$</td>\r\n</tr>\r\n</table>",
       std::string("<table>\r\n<tr>\r\n<td>") + "東京"_sj + "</td>\r\n</tr>\r\n</table>\r\n"},
      {"row without a value dropped", &full, "<table>\n<tr>\n<td>$$PARKING$$</td>\n</tr>\n</table>",
       "<table>\r\n</table>\r\n"},
      {"one filled placeholder keeps the row", &full, "<tr>\n<td>$$SEAT$$ $$TEL$$</td>\n</tr>",
       "<tr>\r\n<td>$$SEAT$$ 03-1</td>\r\n</tr>\r\n"},
      {"placeholder outside a row stays", &full, "<p>$$BUDGET$$</p>", "<p>$$BUDGET$$</p>\r\n"},
      {"blank template lines vanish", &full, "<a>\r\n\r\n\n<b>\r\n", "<a>\r\n<b>\r\n"},
      {"comment lines separated by BR", &full, "$$COMMENT$$", "一行目<BR>二行目\r\n"_sj},
      {"title given", &full, "<h1>$$TITLE$$</h1>", std::string("<h1>") + "店"_sj + "</h1>\r\n"},
      {"empty title replaced by nothing", &emptyTitle, "<h1>$$TITLE$$</h1>", "<h1></h1>\r\n"},
      {"no title keeps its placeholder", &untitled, "<h1>$$TITLE$$</h1>", "<h1>$$TITLE$$</h1>\r\n"},
      {"a row after a second <tr> starts again", &full, "<tr>\n<td>a</td>\n<tr>\n<td>$$TEL$$</td>\n</tr>",
       "<tr>\r\n<td>03-1</td>\r\n</tr>\r\n"},
      {"row end outside a row dropped", &full, "</tr>\n<p>", "<p>\r\n"},
      {"row never closed dropped", &full, "<p>\n<tr>\n$$TEL$$", "<p>\r\n"},
      {"favourite pages have no genre texts", &full, "$$GENRE$$/$$SUBGENRE$$/$$PICTURE$$",
       "$$GENRE$$/$$SUBGENRE$$/$$PICTURE$$\r\n"},
  };
  // Whatever line ends the template has, each output line ends in CR LF. A row is output only once
  // its closing tag is reached, and is discarded if its placeholders all lack values. In the
  // double <tr> case the second tag throws away the lines held so far, so "<td>a</td>" disappears
  // and only the row with 03-1 is output.
  for (const Case& c : cases) EXPECT_EQ(Page(c.tpl, *c.texts), c.page) << c.name;
}

TEST_F(DetailPageTest, ImportedPointShowsGenreTextsAndItsPhotograph) {
  DetailPageTexts texts;
  texts.title = "写真"_sj;
  // For an import the genre and sub arguments are display texts, so they may hold any characters
  // and are escaped like the other values.
  const std::string page = Page("$$GENRE$$|$$SUBGENRE$$|$$PICTURE$$", texts, kImportDetailPage, "食べる"_sj,
                                "<麺>"_sj, "/tmp/my photos/a\"b.jpg");
  // The picture path is encoded in two ways. In src it is a URL, so the blank becomes %20 and the
  // quote %22; in alt it is text, so the blank stays and the quote becomes &quot;. The third slash
  // after file: is the path's own leading one.
  EXPECT_EQ(page, std::string("食べる|&lt;麺&gt;|"_sj) +
                      "<img src=\"file:///tmp/my%20photos/a%22b.jpg\" alt=\"/tmp/my photos/a&quot;b.jpg\" />\r\n");
  // Without a photograph the placeholder stays.
  EXPECT_EQ(Page("$$PICTURE$$", texts, kImportDetailPage, "g", "s"), "$$PICTURE$$\r\n");
}

TEST_F(DetailPageTest, HostileTextsAreEscapedAndOnlyWebLinksEmitted) {
  DetailPageTexts texts;
  texts.title = "<script>alert('x')</script>";
  texts.address = "A & B \"C\"";
  texts.comment = "<b>\r\n</b>";
  texts.tel = "$$ADDR$$";  // a placeholder's name in a value is text
  texts.customer = "ソ表"_sj;  // trail bytes 0x5C stay with their characters
  texts.url = "javascript:alert(1)";
  // The URL stands in a table row with no other placeholder, so refusing the link must remove the
  // whole row and not just leave the href empty.
  const std::string tpl =
      "<h1>$$TITLE$$</h1>\n<p>$$ADDR$$ $$TEL$$</p>\n<p>$$COMMENT$$</p>\n<p>$$CUSTOMER$$</p>\n"
      "<tr>\n<td><a href=\"$$URL$$\">$$URL$$</a></td>\n</tr>";
  // TEL holds the text $$ADDR$$ and must come out literally: a value already inserted is not
  // searched for placeholders again, otherwise the address would appear twice. The line break in
  // the comment becomes <BR> after escaping, so that tag is real markup while the typed <b> is
  // not.
  EXPECT_EQ(Page(tpl, texts),
            "<h1>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;</h1>\r\n"
            "<p>A &amp; B &quot;C&quot; $$ADDR$$</p>\r\n"
            "<p>&lt;b&gt;<BR>&lt;/b&gt;</p>\r\n"
            "<p>" + std::string("ソ表"_sj) + "</p>\r\n");
  // The scheme is matched without regard to case and output as given. The quotes in the query are
  // escaped, since a bare one would end the href attribute.
  texts.url = "HTTPS://example.jp/?a=1&b=\"2\"";
  EXPECT_EQ(Page("<a href=\"$$URL$$\">", texts), "<a href=\"HTTPS://example.jp/?a=1&amp;b=&quot;2&quot;\">\r\n");
  // A lead byte before "<" or ">" (not a character) does not carry the
  // markup with it.
  texts.title = "\x81<script>\x9f>";
  // In Shift_JIS 0x81 and 0x9F start a double-byte character, but "<" (0x3C) and ">" (0x3E) lie
  // below the trail byte range that starts at 0x40. Skipping two bytes after each lead byte would
  // let these brackets through unescaped.
  EXPECT_EQ(Page("$$TITLE$$", texts), "\x81&lt;script&gt;\x9f&gt;\r\n");
}

TEST_F(DetailPageTest, PageWrittenPrivatelyOrNotAtAll) {
  Template("Template.html", "<h1>$$TITLE$$</h1>\n");
  DetailPageTexts texts;
  texts.title = "店"_sj;
  std::string output;
  // An empty output asks for the standard page in the temporary folder, and the call stores the
  // chosen path in it.
  ASSERT_TRUE(MakeDetailHtml("A0100", "01", output, texts, kFavouriteDetailPage));
  EXPECT_EQ(output, plat::fs::RootFolder(plat::fs::Root::Temp) + "VORNDETAIL.HTML");
  std::string page;
  ASSERT_TRUE(plat::fs::ReadFile(output, page));
  EXPECT_EQ(page, std::string("<h1>") + "店"_sj + "</h1>\r\n");
  struct stat st {};
  ASSERT_EQ(stat(plat::fs::ToNative(output).c_str(), &st), 0);
  // The mask removes the file type bits. The page holds a person's texts, so only the owner may
  // read or write it, and the folder below admits only the owner.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(plat::fs::ToNative(plat::fs::RootFolder(plat::fs::Root::Temp)).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A named output is used as it is.
  std::string named = plat::fs::RootFolder(plat::fs::Root::Temp) + "other.html";
  ASSERT_TRUE(MakeDetailHtml("A0100", "01", named, texts, kFavouriteDetailPage));
  EXPECT_TRUE(plat::fs::IsFile(named));

  // No page of an earlier point is left behind a failure.
  EXPECT_FALSE(MakeDetailHtml("A0100", "01", output, texts, kImportDetailPage));  // no import template
  // output still names the page written by the first call, so this proves that the failed call
  // removed an existing file.
  EXPECT_FALSE(plat::fs::Exists(output));
  // An empty template counts as a failure too, and the page already written under the caller's own
  // name is removed as well.
  Template("Template.html", "");
  EXPECT_FALSE(MakeDetailHtml("A0100", "01", named, texts, kFavouriteDetailPage));
  EXPECT_FALSE(plat::fs::Exists(named));
}

// The dialog's hooks write into this fixture's members, so a dialog must not outlive the fixture.
// Each test holds its dialog in a local pointer, which is destroyed first.
class DetailPreviewTest : public DetailPageTest {
 protected:
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a function
  // that returns one.
  std::string PageFile(const char* name, std::string_view html) {
    const std::string path = plat::fs::RootFolder(plat::fs::Root::Temp) + name;
    EXPECT_TRUE(plat::fs::WriteFileAtomic(path, html));
    return path;
  }
  std::unique_ptr<CDetailPreviewDlg> Make(bool buttons) {
    CDetailPreviewDlg::Hooks hooks;
    // The key is read from the member at each call, so a test can set it before or after making
    // the dialog.
    hooks.extraKey = [this] { return extraKey; };
    hooks.saveRect = [this](const RECT& r) { saved.push_back(r); };
    hooks.closed = [this](CDetailPreviewDlg&) { ++closed; };
    auto dlg = std::make_unique<CDetailPreviewDlg>(0, std::move(hooks));
    dlg->SetShowButtons(buttons);
    EXPECT_TRUE(dlg->Create());
    return dlg;
  }
  // Only the top left corner is converted from screen to client coordinates; the size is carried
  // over, as both systems use the same scale.
  static RECT ClientRectOf(CDetailPreviewDlg& dlg, plat::ctl::Control& child) {
    const RECT r = child.WindowRect();
    const POINT tl = dlg.ScreenToClient(POINT{r.left, r.top});
    return RECT{tl.x, tl.y, tl.x + (r.right - r.left), tl.y + (r.bottom - r.top)};
  }
  std::string extraKey;
  std::vector<RECT> saved;
  int closed = 0;
};

TEST_F(DetailPreviewTest, LayoutWithAndWithoutNavigationButtons) {
  for (bool buttons : {true, false}) {
    auto dlg = Make(buttons);
    dlg->MoveWindow(RECT{10, 10, 410, 510}, false);
    dlg->ShowWindow(true);
    // Expectations start from the measured client area, not from the 400 by 500 window, so the
    // frame's thickness does not matter.
    const RECT c = dlg->GetClientRect();
    const RECT close = ClientRectOf(*dlg, dlg->CloseButton());
    EXPECT_EQ(close.right, c.right - 5);
    EXPECT_EQ(close.bottom, c.bottom - 5);
    const RECT browser = ClientRectOf(*dlg, *dlg->Browser());
    EXPECT_EQ(browser.left, 5);
    EXPECT_EQ(browser.right, c.right - 5);
    EXPECT_EQ(browser.bottom, close.top - 15);
    if (buttons) {
      const RECT back = ClientRectOf(*dlg, dlg->BackButton());
      const RECT forward = ClientRectOf(*dlg, dlg->ForwardButton());
      const RECT print = ClientRectOf(*dlg, dlg->PrintButton());
      const int w = back.right - back.left, h = back.bottom - back.top;
      EXPECT_EQ(back.left, 5);
      EXPECT_EQ(back.top, 5);
      EXPECT_EQ(forward.left, 5 + w);
      // The left margin of 5, two buttons and a gap of 3: with buttons 60 wide, Print starts at
      // 128.
      EXPECT_EQ(print.left, 8 + 2 * w);
      // The top margin of 5, the button row and another 5 below it. Without the buttons the
      // browser moves up to the margin itself.
      EXPECT_EQ(browser.top, h + 10);
      EXPECT_TRUE(dlg->BackButton().IsWindowVisible());
    } else {
      EXPECT_EQ(browser.top, 5);
      EXPECT_FALSE(dlg->BackButton().IsWindowVisible());
      EXPECT_FALSE(dlg->PrintButton().IsWindowVisible());
    }
    // The minimum size is the same with and without the buttons.
    EXPECT_EQ(dlg->MinTrackSize().cx, 270);
    EXPECT_EQ(dlg->MinTrackSize().cy, 400);
  }
}

TEST_F(DetailPreviewTest, BackAndForwardFollowTheShownPages) {
  const std::string a = PageFile("a.html", "<p>page A</p>");
  const std::string b = PageFile("b.html", "<p>page B</p>");
  const std::string c = PageFile("c.html", "<p>page C</p>");
  auto dlg = Make(true);
  dlg->ShowWindow(true);
  ASSERT_TRUE(dlg->Navigate(a));
  Pump();
  // A single page has nothing behind or ahead of it, so both buttons start disabled.
  EXPECT_FALSE(dlg->BackButton().IsEnabled());
  EXPECT_FALSE(dlg->ForwardButton().IsEnabled());
  ASSERT_TRUE(dlg->Navigate(b));
  ASSERT_TRUE(dlg->Navigate(c));
  Pump();
  EXPECT_TRUE(dlg->BackButton().IsEnabled());
  EXPECT_FALSE(dlg->ForwardButton().IsEnabled());

  // The handlers are called directly, so the steps test the history itself and not the delivery of
  // clicks. The history is A, B, C with C shown; this step leaves one page on each side.
  dlg->OnBack();
  Pump();
  EXPECT_NE(dlg->Browser()->PlainText().find("page B"), std::string::npos);
  EXPECT_TRUE(dlg->BackButton().IsEnabled());
  EXPECT_TRUE(dlg->ForwardButton().IsEnabled());
  dlg->OnBack();
  Pump();
  EXPECT_NE(dlg->Browser()->PlainText().find("page A"), std::string::npos);
  EXPECT_FALSE(dlg->BackButton().IsEnabled());
  EXPECT_TRUE(dlg->ForwardButton().IsEnabled());

  dlg->OnForward();
  Pump();
  EXPECT_NE(dlg->Browser()->PlainText().find("page B"), std::string::npos);
  EXPECT_TRUE(dlg->ForwardButton().IsEnabled());
  dlg->OnForward();
  Pump();
  EXPECT_NE(dlg->Browser()->PlainText().find("page C"), std::string::npos);
  EXPECT_FALSE(dlg->ForwardButton().IsEnabled());
  EXPECT_TRUE(dlg->BackButton().IsEnabled());

  // A page after a back step drops the pages ahead.
  dlg->OnBack();
  Pump();
  // The history stands at B with C ahead; loading A makes it A, B, A and C can no longer be
  // reached.
  ASSERT_TRUE(dlg->Navigate(a));
  Pump();
  EXPECT_FALSE(dlg->ForwardButton().IsEnabled());
  // A direct call gets past the disabled button, so the handler itself has to do nothing when no
  // page is ahead.
  dlg->OnForward();
  Pump();
  EXPECT_NE(dlg->Browser()->PlainText().find("page A"), std::string::npos);
}

TEST_F(DetailPreviewTest, ExtraKeyPageHasNoHistoryButtons) {
  const std::string a = PageFile("a.html", "<p>A</p>");
  const std::string special = PageFile("special_key.html", "<p>S</p>");
  extraKey = "special_key";
  auto dlg = Make(true);
  ASSERT_TRUE(dlg->Navigate(a));
  // Two pages have been loaded, so Back would normally be enabled; the file name containing the
  // extra key is what keeps both buttons disabled.
  ASSERT_TRUE(dlg->Navigate(special));
  Pump();
  EXPECT_FALSE(dlg->BackButton().IsEnabled());
  EXPECT_FALSE(dlg->ForwardButton().IsEnabled());
}

TEST_F(DetailPreviewTest, ShowsTheWrittenPageWithItsTextsAsText) {
  Template("Template.html", "<h1>$$TITLE$$</h1>\n<p>$$COMMENT$$</p>\n");
  DetailPageTexts texts;
  texts.title = "<i>店</i>"_sj;
  texts.comment = "a<br>b";
  std::string output;
  ASSERT_TRUE(MakeDetailHtml("A0100", "01", output, texts, kFavouriteDetailPage));
  auto dlg = Make(true);
  ASSERT_TRUE(dlg->Navigate(output));
  // PlainText gives what the browser displays. Tags that had reached it as markup would be missing
  // from this text, so finding them proves that they were escaped.
  const std::string shown = dlg->Browser()->PlainText();
  EXPECT_NE(shown.find("<i>店</i>"_sj), std::string::npos) << shown;
  EXPECT_NE(shown.find("a<br>b"), std::string::npos) << shown;
  EXPECT_FALSE(dlg->Navigate("http://example.jp/"));  // only local pages
}

TEST_F(DetailPreviewTest, ClosingKeepsTheNormalRectangleAndTellsTheOwner) {
  auto dlg = Make(true);
  // The size is 300 by 450, above the minimum of 270 by 400, so the rectangle can be kept exactly
  // as set.
  dlg->MoveWindow(RECT{20, 30, 320, 480}, false);
  dlg->ShowWindow(true);
  dlg->SendMessage(WM_COMMAND, MakeWParam(CDetailPreviewDlg::kClose, BN_CLICKED), 0);
  EXPECT_FALSE(dlg->IsWindowVisible());
  // Exactly one save: hiding and closing must not both report the rectangle.
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].left, 20);
  EXPECT_EQ(saved[0].bottom, 480);
  EXPECT_EQ(closed, 1);

  // A maximised window's rectangle is not kept; the close box closes too.
  auto big = Make(true);
  big->ShowWindowAs(SW_SHOWMAXIMIZED);
  big->SendMessage(WM_CLOSE, 0, 0);
  Pump();
  // Both dialogs report to the same fixture, so the counts add up: still the one rectangle from
  // the first window, but a second closing.
  EXPECT_EQ(saved.size(), 1u);
  EXPECT_EQ(closed, 2);
}

}  // namespace
