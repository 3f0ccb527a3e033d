// The service-area page of the route guide pop-up: the facility table (built
// in and from ServiceCode.ini), the service-area text's parts, the template
// with its placeholders and table rows, and the escaping of every value.
#include "app/route/route_guide_page.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "app/data/detail_templates.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

class GuidePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/pn-sapa-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string Write(const char* name, std::string_view data) {
    const std::string path = dir_ + "/" + name;
    // EXPECT, because ASSERT returns without a value and cannot stand in a function that returns a
    // string.
    EXPECT_TRUE(plat::fs::WriteFileAtomic(path, data));
    return path;
  }
  std::string dir_;
};

TEST(ServiceCodeTableTest, BuiltInNamesByCodeModuloThousand) {
  // Codes are taken modulo 1000, so 1014 and 2034 look up entries 14 and 34. The 40 entries run
  // from 0 to 39, which puts code 40 just past the end.
  const CServiceCodeTable table;
  EXPECT_EQ(table.Size(), 40u);
  EXPECT_EQ(table.Facilities({1014, 15, 0, 39, 2034, -14, 40}), "温泉、ＦＡＸ、トイレ"_sj);
  EXPECT_EQ(table.Facilities({}), "");
}

TEST_F(GuidePageTest, ServiceCodeFileRebuildsTheTable) {
  CServiceCodeTable table;
  ASSERT_TRUE(table.Load(Write("ServiceCode.ini", "; comment\r\n/ comment\r\n\r\n1014,湯\r\n120,店\r\n14,温泉\r\n"_sj)));
  // The highest code sets the size: 120 gives 121 entries. 1014 and 14 both land on entry 14, so
  // 温泉 replaces 湯, and the built-in name of 15 is gone.
  EXPECT_EQ(table.Size(), 121u);
  EXPECT_EQ(table.Facilities({14, 120, 121, 1, 15}), "温泉、店"_sj);  // the later line wins; others are "dummy"

  ASSERT_TRUE(table.Load(Write("Comments.ini", "; only\r\n\r\n/ comments\r\n")));
  EXPECT_EQ(table.Size(), 1u);
  EXPECT_EQ(table.Facilities({0, 1, 14}), "");

  // A failed load must leave the table as it was, here with the built-in entries.
  CServiceCodeTable kept;
  EXPECT_FALSE(kept.Load(dir_ + "/missing.ini"));
  EXPECT_EQ(kept.Size(), 40u);
}

TEST_F(GuidePageTest, CodesThatAreNotNonNegativeNumbersAreSkipped) {
  CServiceCodeTable table;
  ASSERT_TRUE(table.Load(Write("ServiceCode.ini", "-5,負\r\nabc,文字\r\n-1014,負の温泉\r\n 7 ,空白\r\n3,三\r\n"_sj)));
  // The highest code accepted is 7, its spaces ignored, which makes 8 entries; -1014 taken as 14
  // would have made 15.
  EXPECT_EQ(table.Size(), 8u);
  EXPECT_EQ(table.Facilities({3, 7, 5, 14, 1}), "三、空白"_sj);
}

TEST(SaPaTextTest, ItemsByTheirFirstCharacter) {
  SaPaValues v;
  // The leading digit picks the field and 4 has none. Kind 2 comes twice: the later 蕎麦 replaces 団子
  // and is not joined to it.
  SplitSaPaText("1:景色,2:団子,4:無視,3:饅頭,2:蕎麦"_sj, v);
  EXPECT_EQ(v.features, "景色"_sj);
  EXPECT_EQ(v.recommendations, "蕎麦"_sj);
  EXPECT_EQ(v.souvenirs, "饅頭"_sj);
}

TEST(SaPaTemplateTest, PlaceholdersAndRows) {
  SaPaValues v;
  v.title = "海老名SA"_sj;
  v.features = "景色"_sj;
  v.facilities = "温泉、トイレ"_sj;
  // Lines from a <tr> to the next </tr> are held back and written only if a placeholder among them
  // was filled. In the second case the OSUSUME row goes because recommendations is empty, while
  // the SERVICE row stays. Blank lines are dropped and each line written ends in CRLF.
  struct Case {
    const char* name;
    std::string tpl, page;
  } cases[] = {
      {"filled lines and an empty title",
       "<h1>$$TITLE$$</h1>\r\n\r\n<p>$$TOKUCHOU$$</p>\n",
       "<h1>" + v.title + "</h1>\r\n<p>" + v.features + "</p>\r\n"},
      {"a row whose only placeholder is empty is dropped, with its closing line",
       "<table>\n<tr>\n<td>$$OSUSUME$$</td>\n</tr>\n<tr>\n<td>$$SERVICE$$</td>\n</tr>\n</table>\n",
       "<table>\r\n<tr>\r\n<td>" + v.facilities + "</td>\r\n</tr>\r\n</table>\r\n"},
      {"a line with <tr> and </tr> runs on to the next </tr>",
       "<tr><td>x</td></tr>\n<td>$$TOKUCHOU$$</td>\n</tr>\nend\n",
       "<tr><td>x</td></tr>\r\n<td>" + v.features + "</td>\r\n</tr>\r\nend\r\n"},
      {"a further <tr> clears the filled mark",
       "<tr>\n<td>$$TOKUCHOU$$</td>\n<tr>\n<td>plain</td>\n</tr>\n",
       ""},
      {"a row never closed and a stray </tr> are dropped",
       "</tr>\nbefore\n<tr>\n<td>$$TOKUCHOU$$</td>\n", "before\r\n"},
      {"an empty placeholder outside a row stays",
       "<p>$$OMIYAGE$$</p>\n", "<p>$$OMIYAGE$$</p>\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(FillSaPaTemplate(c.tpl, v), c.page) << c.name;
  // The title is the exception among empty values: its placeholder is removed even outside a row.
  SaPaValues noTitle;
  EXPECT_EQ(FillSaPaTemplate("<h1>$$TITLE$$</h1>", noTitle), "<h1></h1>\r\n");
}

// The service-area template the program installs: a value fills its row,
// the rows without a value are dropped and no placeholder is left.
TEST(SaPaTemplateTest, TheInstalledTemplateKeepsOnlyTheFilledRows) {
  std::string tpl;
  ASSERT_TRUE(plat::fs::ReadFile(plat::fs::Join(pndata::DetailTemplateSourceFolder(), "SaPa_Template.html"), tpl));
  EXPECT_NE(tpl.find("charset=Shift_JIS"), std::string::npos);
  SaPaValues v;
  v.title = "海老名SA"_sj;
  v.souvenirs = "メロンパン"_sj;
  const std::string page = FillSaPaTemplate(tpl, v);
  // An empty value's placeholder would stay if it stood outside a row, so this also requires the
  // installed template to keep those left empty here inside table rows.
  EXPECT_EQ(page.find("$$"), std::string::npos) << page;
  std::size_t rows = 0;
  for (std::size_t at = page.find("<tr>"); at != std::string::npos; at = page.find("<tr>", at + 1)) ++rows;
  EXPECT_EQ(rows, 1u) << page;
  EXPECT_NE(page.find(v.souvenirs), std::string::npos);
  EXPECT_NE(page.find(v.title), std::string::npos);
}

TEST(SaPaTemplateTest, ValuesAreEscapedBeforeLineBreaksBecomeBr) {
  SaPaValues v;
  v.title = "<script>alert('x')</script>";
  v.features = "A&B <i>\r\nline2\nline3";
  v.souvenirs = "\"q\"";
  const std::string page = FillSaPaTemplate("$$TITLE$$\n$$TOKUCHOU$$\n$$OMIYAGE$$\n", v);
  // Escaping has to come first, or the inserted <BR> would itself turn into &lt;BR&gt;. A CRLF
  // counts as one break, not two.
  EXPECT_EQ(page,
            "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;\r\n"
            "A&amp;B &lt;i&gt;<BR>line2<BR>line3\r\n"
            "&quot;q&quot;\r\n");
  // A double-byte character whose second byte is a symbol stays whole.
  EXPECT_EQ(HtmlEscape("ソ表<"_sj), "ソ表"_sj + std::string("&lt;"));
}

TEST_F(GuidePageTest, PageFileFromTheTemplate) {
  SaPaValues v;
  v.title = "T";
  const std::string tpl = Write("SaPa_Template.html", "<b>$$TITLE$$</b>\n");
  const std::string page = dir_ + "/VORNSAPADETAIL.HTML";
  ASSERT_TRUE(WriteSaPaPage(tpl, page, v));
  std::string written;
  ASSERT_TRUE(plat::fs::ReadFile(page, written));
  EXPECT_EQ(written, "<b>T</b>\r\n");

  // An empty template fails just as a missing one does, and a missing page folder is not created.
  EXPECT_FALSE(WriteSaPaPage(dir_ + "/missing.html", page, v));
  EXPECT_FALSE(WriteSaPaPage(Write("Empty.html", ""), page, v));
  EXPECT_FALSE(WriteSaPaPage(tpl, dir_ + "/no/such/folder/page.html", v));
  EXPECT_FALSE(plat::fs::Exists(dir_ + "/no/such/folder/page.html"));
}

}  // namespace
