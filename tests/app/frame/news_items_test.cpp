// The news list's records: the body's URL element, the rows and ticker of
// a news answer, the read-time filter and which addresses may be opened.
#include "app/frame/news_items.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

// Builds news and announcement records in memory, passes them through CNewsItems and compares the
// rows, ticker text and web addresses that come out. The body splitter and the HTML page builder
// are also called directly with plain strings. Each test makes its own lists, so no rows or ticker
// text carry over between tests.
tagSNEWSDATA News(const char* time, const char* title, const char* body) {
  tagSNEWSDATA n{};
  std::snprintf(n.date, sizeof n.date, "%s", time);
  std::snprintf(n.title, sizeof n.title, "%s", title);
  std::snprintf(n.body, sizeof n.body, "%s", body);
  return n;
}

TEST(NewsItemsTest, TheUrlElementIsCutOutOfTheBody) {
  const struct {
    const char* body;
    const char* kept;
    const char* url;
  } cases[] = {
      {"before<URL>http://a.example/x</URL>after", "beforeafter", "http://a.example/x"},
      {"no element", "no element", ""},
      {"<URL>https://b.example/</URL>", "", "https://b.example/"},
      {"open only<URL>http://c.example/", "open only", "http://c.example/"},  // no closing tag
      {"", "", ""},
  };
  for (const auto& c : cases) {
    // Both outputs start as "x", so the cases that expect an empty string pass only if
    // SplitNewsBody overwrites what was there.
    std::string kept = "x", url = "x";
    SplitNewsBody(c.body, &kept, &url);
    EXPECT_EQ(kept, c.kept) << c.body;
    EXPECT_EQ(url, c.url) << c.body;
  }
}

TEST(NewsItemsTest, ANewsAnswerGivesRowsAndTickerEntries) {
  CNewsItems list;
  list.AddNews({News("2026-3-4-10-0-0", "T1", "A<URL>https://e.example/1</URL>B"), News("2026-3-5-9-30-0", "T2", "C")},
               "", false);
  ASSERT_EQ(list.Rows().size(), 2u);
  const tagSNEWSITEM& first = list.Rows()[0];
  EXPECT_STREQ(first.body, "AB");
  EXPECT_STREQ(first.url, "https://e.example/1");
  EXPECT_STREQ(first.extra, "");
  // The row text keeps only the date part: 2026-3-4-10-0-0 becomes 2026/3/4.
  EXPECT_EQ(NewsRowText(first), "T1  (2026/3/4)");
  // Each ticker entry is "[title] body " with a trailing space, and its body is the one already
  // without the URL element.
  EXPECT_EQ(list.Ticker(), "[T1] AB [T2] C ");
  EXPECT_EQ(list.WebAddress(0), "https://e.example/1");
  EXPECT_EQ(list.WebAddress(1), "");  // no page
  EXPECT_EQ(list.WebAddress(5), "");  // no row
  // The next answer's ticker is its own.
  list.AddNews({News("2026-3-6-0-0-0", "T3", "D")}, "", false);
  EXPECT_EQ(list.Ticker(), "[T3] D ");
  // Rows add up over the calls (2 + 1 = 3), whereas the ticker is replaced.
  EXPECT_EQ(list.Rows().size(), 3u);
}

TEST(NewsItemsTest, OnlyItemsLaterThanTheReadTimeAreListedUnlessReadOnesAreShown) {
  // The times lie at the read time and one second to either side, which pins a strict comparison:
  // 10-00-00 itself counts as read and only 10-00-01 is left.
  const std::vector<tagSNEWSDATA> items = {News("2026-03-04-10-00-00", "old", "o"),
                                           News("2026-03-04-10-00-01", "new", "n"),
                                           News("2026-03-04-09-59-59", "older", "p")};
  const std::string readTime = "2026-03-04-10-00-00";
  CNewsItems filtered, all, noTime;
  filtered.AddNews(items, readTime, false);
  ASSERT_EQ(filtered.Rows().size(), 1u);
  EXPECT_STREQ(filtered.Rows()[0].title, "new");
  EXPECT_EQ(filtered.Ticker(), "[new] n ");
  all.AddNews(items, readTime, true);
  EXPECT_EQ(all.Rows().size(), 3u);
  noTime.AddNews(items, "", false);
  EXPECT_EQ(noTime.Rows().size(), 3u);
}

TEST(NewsItemsTest, OnlyWebAddressesAreOpened) {
  const struct {
    const char* url;
    bool opened;
  } cases[] = {
      {"http://a.example/", true},     {"HTTPS://a.example/", true}, {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},   {"mailto:a@b.example", false}, {"/bin/sh", false},
      {"http:", false},                {"", false},
  };
  for (const auto& c : cases) {
    CNewsItems list;
    // The address travels inside a body, so the case covers the split as well as the scheme check.
    // The scheme matches in either case, and the address comes back as written.
    list.AddNews({News("2026-1-1-0-0-0", "t", (std::string("b<URL>") + c.url + "</URL>").c_str())}, "", false);
    EXPECT_EQ(list.WebAddress(0), c.opened ? c.url : "") << c.url;
  }
}

TEST(NewsItemsTest, TheContentPageEscapesEveryMarkupCharacter) {
  EXPECT_EQ(NewsContentHtml("<script>x=\"1\" & 'y'</script>\r\nz"),
            "<html><body><div style=\"white-space: pre-wrap\">"
            "&lt;script&gt;x=&quot;1&quot; &amp; &#39;y&#39;&lt;/script&gt;\r\nz</div></body></html>");
  // Double-byte characters pass unchanged (their second bytes are never
  // markup characters).
  const std::string kana = "\x83\x5C\x83\x7E";
  // The second bytes here, 0x5C and 0x7E, are ASCII values too, so an escaper that touched them
  // would break the characters.
  EXPECT_NE(NewsContentHtml(kana).find(kana), std::string::npos);
}

TEST(NewsItemsTest, AnnouncementsAreAppendedWhole) {
  tagSANNOUNCE a{};
  std::snprintf(a.date, sizeof a.date, "2026-2-1-8-0-0");
  std::snprintf(a.title, sizeof a.title, "notice");
  std::memset(a.body, 'x', sizeof a.body);  // a body that fills its field unterminated
  std::snprintf(a.extra, sizeof a.extra, "kept");
  CNewsItems list;
  list.AddNews({News("2026-3-1-0-0-0", "n", "b")}, "", false);
  list.AddAnnouncements({a});
  ASSERT_EQ(list.Rows().size(), 2u);
  const tagSNEWSITEM& row = list.Rows()[1];
  EXPECT_EQ(NewsRowText(row), "notice  (2026/2/1)");
  // The source body has no terminator, so the copy has to stop at the field's size and leave room
  // for its own.
  EXPECT_EQ(std::strlen(row.body), sizeof row.body - 1);
  EXPECT_EQ(std::strlen(row.url), sizeof row.url - 1);
  EXPECT_STREQ(row.extra, "kept");
  // A filled url field is not enough: the row's address must also pass the web address check.
  EXPECT_EQ(list.WebAddress(1), "");
}

}  // namespace
