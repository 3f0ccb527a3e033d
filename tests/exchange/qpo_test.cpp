/*
 * Checks the QPO package format from both ends: points given to the engine are exported, the
 * resulting bytes are opened as an archive, and the package is analysed back into points. Other
 * tests feed the engine archives built from a written page with one edit, or from a sound
 * container with patched bytes, and compare the result code, the kept points and the number seen.
 * Points go in through SetPointInfo, and SetQpoExportInfo has to come before ExportFile where
 * icons or a template matter. What AnalysisFile found is then read through Points, PointsSeen and
 * Header.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "exchange/import_helpers.h"
#include "exchange/qpo_archive.h"
#include "exchange/qpo_writer.h"
#include "exchange_fixture.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;
using namespace exchange_test;
using namespace parsora;

namespace {

// Positions whose degrees have at most six decimals, so the page's "%f"
// carries them exactly (one millionth of a degree is 3.6 ms).
constexpr std::int32_t kLat1 = 128520000, kLon1 = 502920000;  // 35.7, 139.7
// One unit is a thousandth of an arc second, so a degree is 3600000 units: 35.7 * 3600000 =
// 128520000 and 34.715 * 3600000 = 124974000. A position needing more decimals could come back
// rounded, and the exact comparisons after the round trip would fail.
constexpr std::int32_t kLat2 = 124974000, kLon2 = 487778400;  // 34.715, 135.494

// InitPointData runs first on the uninitialised record, so that nothing it writes can replace the
// name and position set after it. Tests put further fields on the returned copy.
tagSREGPOINTDATA MakePoint(const std::string& name, std::int32_t lat, std::int32_t lon) {
  tagSREGPOINTDATA p;
  InitPointData(tagSHEADERINFO{}, &p);
  SetField(p.name, name);
  p.lat = lat;
  p.lon = lon;
  return p;
}

// The entries of a container, in index order.
std::vector<std::string> EntryNames(const std::string& file) {
  // Open is given the container's bytes, not a path. The empty entry that ends the index is not
  // among the entries counted here.
  CTarcArchive a;
  EXPECT_EQ(a.Open(file), 1);
  std::vector<std::string> names;
  for (int i = 0; i < a.GetCount(); ++i) names.push_back(a.GetEntry(i)->name);
  return names;
}
// Returns the data of the first entry with exactly this name. An absent or unreadable entry gives
// a marker text instead, so the comparison in the test fails and shows why.
std::string EntryData(const std::string& file, const std::string& name) {
  CTarcArchive a;
  a.Open(file);
  CByteBuffer b;
  for (int i = 0; i < a.GetCount(); ++i)
    if (a.GetEntry(i)->name == name && a.ReadEntry(i, b)) return S(b.Data());
  return "<missing>";
}

// Adds page and package builders to the shared exchange fixture, which supplies the engine and the
// input and output folders.
class QpoTest : public ExchangeTest {
 protected:
  // A package of one page.
  std::string Package(const std::string& page, const std::string& name = "pack.qpo") {
    // The entry name has the form the writer itself uses, a folder of eight digits and index.html,
    // so the engine takes the entry for a page.
    return Put(name, BuildTarcArchive({{"00000000\\index.html", page}}, 0));
  }
  // A page as the writer makes it, without a template. The refusal tests start from it, so that a
  // refusal can be put down to the one thing they changed.
  std::string PageOf(const tagSREGPOINTDATA& p) { return BuildQpoPage(p, 0, nullptr); }
};

// Three points cover the three sources of an icon: the point's own folder, the icon folder by
// name, and the default icon. Each file has different contents, so the exported bytes tell which
// source was used.
TEST_F(QpoTest, PackageRoundTrip) {
  std::string icons = in_ + "/icons";
  ASSERT_TRUE(plat::fs::MakeDirectories(icons));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(icons + "/icon.ico", "default-icon"));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(icons + "/2019.ico", "favourite-icon"));
  std::string own = in_ + "/own/";
  ASSERT_TRUE(plat::fs::MakeDirectories(own));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(own + "shops.ico", "own-icon"));

  // Point 0: an imported point with its own icon; the name has a reading
  // and characters HTML gives a meaning; the comment has a line break.
  tagSREGPOINTDATA a = MakePoint(S("<b>A&B</b>：：よみ"_sjv), kLat1, kLon1);
  SetField(a.genre, "Cafe \"Q\"");
  SetField(a.comment, S("一行目\r\n二行目 -->"_sjv));
  SetField(a.postalCode, "100-0005");
  SetField(a.phone, "03-0000-1111");
  SetField(a.address, S("千代田区丸の内"_sjv));
  SetField(a.url, "http://example.jp/?a=1&b=2");
  SetField(a.businessHours, "9-17");
  // The expected icon is own/shops.ico: the attachment folder, with the stem of shops.csv.
  a.attachFlag = 1;
  SetField(a.attachFolder, own);
  SetField(a.origFileName, "shops.csv");
  // Point 1: a favourite whose attachment field names its icon; its title
  // begins like a key of the page.
  tagSREGPOINTDATA b = MakePoint("Lattice type=symbol", kLat2, kLon2);
  // Not a path but a bare name, which leads to icons/2019.ico.
  SetField(b.attachFolder, "2019");
  // Point 2: no icon of its own, no name, no genre.
  tagSREGPOINTDATA c = MakePoint("", kLat1, kLon2);
  // The order of these calls decides the folder numbers in the package: a becomes 00000000, b
  // 00000001 and c 00000002.
  for (auto* p : {&a, &b, &c}) ASSERT_EQ(engine_.SetPointInfo(p), 0);
  // The template path names no file. The export still succeeds and writes pages with an empty
  // body.
  ASSERT_EQ(engine_.SetQpoExportInfo(icons.c_str(), (in_ + "/missing.html").c_str()), 0);

  std::string path = out_ + "/points.qpo";
  ASSERT_EQ(engine_.ExportFile(path.c_str(), FILETYPE_QPO, 1, 0), 0);
  const std::string file = Bytes(path);
  // The signature is 11 characters and a NUL. The explicit length of 12 keeps that NUL in the
  // expected string.
  EXPECT_EQ(file.substr(0, 12), std::string("CTARC-V1.00\0", 12));
  EXPECT_EQ(file.substr(16, 4), std::string("\x14\0\0\0", 4));      // data start 20
  EXPECT_EQ(file.substr(file.size() - 17), std::string(17, '\0'));  // the empty entry ends the index
  // The parentheses around the vector are needed: without them the macro would split its argument
  // at the commas between the braces.
  EXPECT_EQ(EntryNames(file), (std::vector<std::string>{"00000000\\index.html", "00000000\\icon.ico",
                                                        "00000001\\index.html", "00000001\\icon.ico",
                                                        "00000002\\index.html", "00000002\\icon.ico", "order.ini"}));
  // The keys in the list count from 1, the folders from 0.
  EXPECT_EQ(EntryData(file, "order.ini"), "[LIST]\r\n1=00000000\r\n2=00000001\r\n3=00000002\r\n");
  EXPECT_EQ(EntryData(file, "00000000\\icon.ico"), "own-icon");
  EXPECT_EQ(EntryData(file, "00000001\\icon.ico"), "favourite-icon");
  EXPECT_EQ(EntryData(file, "00000002\\icon.ico"), "default-icon");
  CTarcArchive archive;
  ASSERT_EQ(archive.Open(file), 1);
  // Entry 0 is the first page and entry 6 is order.ini, so one time is shared across the package.
  EXPECT_EQ(archive.GetEntry(0)->time, archive.GetEntry(6)->time);
  // The data of the first entry begins directly behind the 20-byte head.
  EXPECT_EQ(archive.GetEntry(0)->position, 20u);
  EXPECT_EQ(archive.GetEntry(7), nullptr);

  // Point texts are escaped in the page; nothing can close a comment.
  const std::string page = EntryData(file, "00000000\\index.html");
  // The title stops before the double colon: the reading is not written to the page.
  EXPECT_NE(page.find("Title=&lt;b&gt;A&amp;B&lt;/b&gt;\r\n"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_NE(page.find(S("Comment=一行目二行目 --&gt;\r\n"_sjv)), std::string::npos);
  EXPECT_NE(page.find("<body>\r\n</body>\r\n"), std::string::npos);  // the template is missing
  EXPECT_NE(page.find("Lon=139.700000\r\nLat=35.700000\r\n"), std::string::npos);
  EXPECT_NE(page.find("action_id=00000000\r\n"), std::string::npos);
  const std::string page2 = EntryData(file, "00000002\\index.html");
  // Empty genre and name are written as placeholder texts, while an empty comment gets no line at
  // all.
  EXPECT_NE(page2.find(S("Genre=ジャンルなし\r\nTitle=タイトルなし\r\n"_sjv)), std::string::npos);
  EXPECT_EQ(page2.find("Comment="), std::string::npos);

  // Read back.
  ASSERT_EQ(engine_.AnalysisFile(path.c_str()), 0) << engine_.LastMessage();
  auto p = Points();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(PointsSeen(), 3);
  EXPECT_EQ(Str(p[0].name), "<b>A&B</b>");
  EXPECT_EQ(Str(p[0].genre), "Cafe \"Q\"");
  EXPECT_EQ(Str(p[0].subGenre), S("サブジャンルなし"_sjv));
  EXPECT_EQ(Str(p[0].comment), S("一行目二行目 -->"_sjv));
  EXPECT_EQ(Str(p[0].postalCode), "100-0005");
  EXPECT_EQ(Str(p[0].phone), "03-0000-1111");
  EXPECT_EQ(Str(p[0].address), S("千代田区丸の内"_sjv));
  EXPECT_EQ(Str(p[0].url), "http://example.jp/?a=1&b=2");
  EXPECT_EQ(Str(p[0].businessHours), "");  // only the template carries it
  EXPECT_EQ(p[0].keepMode, 0);             // IpoRegist 3
  EXPECT_EQ(p[0].lat, kLat1);
  EXPECT_EQ(p[0].lon, kLon1);
  // The title starts with the letters of the Lat key and contains the type line's text, yet the
  // position and the name both survive.
  EXPECT_EQ(Str(p[1].name), "Lattice type=symbol");
  EXPECT_EQ(Str(p[1].genre), S("ジャンルなし"_sjv));
  EXPECT_EQ(p[1].lat, kLat2);
  EXPECT_EQ(p[1].lon, kLon2);
  EXPECT_EQ(Str(p[2].name), S("タイトルなし"_sjv));
  tagSHEADERINFO h = Header();
  EXPECT_EQ(h.kind, 0);
  EXPECT_EQ(h.datum, 0);
  EXPECT_EQ(h.notation, 2);
  // Each point's icon lies in a folder of its own, under the package's name.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(p[i].attachFlag, 1);
    // The folder ends in the point's id, which keeps icons of the same file name apart.
    EXPECT_EQ(Str(p[i].attachFolder), AttachmentRoot() + "points/" + Str(p[i].pointId) + "/");
  }
  // The icon is renamed after the package: points.qpo gives points.ico.
  EXPECT_EQ(Bytes(Str(p[0].attachFolder) + "points.ico"), "own-icon");
  EXPECT_EQ(Bytes(Str(p[2].attachFolder) + "points.ico"), "default-icon");
}

// A table row goes when the keys in it have no value, and stays when at least one has. With no
// phone, the TEL row disappears but the row holding both TEL and URL remains.
TEST_F(QpoTest, TemplateRowsWithoutValuesAreDropped) {
  const std::string tmpl =
      "<html><head><title>x</title></head>\r\n"
      "<body bgcolor=\"white\">\r\n\r\n"
      "<h1>$$TITLE$$</h1>\n"
      "<p>$$COMMENT$$</p>\r\n"
      "<table>\r\n"
      "<tr>\r\n<td>TEL</td>\r\n<td>$$TEL$$</td>\r\n</tr>\r\n"
      "<tr>\r\n<td>$$TEL$$ $$URL$$</td>\r\n</tr>\r\n"
      "</table>\r\n"
      "</body>\r\n</html>\r\n";
  tagSREGPOINTDATA p = MakePoint(S("a<b：：よみ"_sjv), kLat1, kLon1);
  SetField(p.comment, "one\ntwo & $$URL$$");
  SetField(p.url, "http://x.jp/");
  auto body = FillTemplateBody(tmpl, p);
  ASSERT_TRUE(body.has_value());
  // Besides the rows, this fixes the line handling: the blank line after the body tag is dropped,
  // the bare LF after the heading becomes CR LF, and a line break inside the comment becomes a BR
  // tag.
  EXPECT_EQ(*body,
            "<body bgcolor=\"white\">\r\n"
            "<h1>a&lt;b</h1>\r\n"
            "<p>one<BR>two &amp; $$URL$$</p>\r\n"  // a key inside a value stays as it is
            "<table>\r\n"
            "<tr>\r\n<td>$$TEL$$ http://x.jp/</td>\r\n</tr>\r\n"  // the empty key stays visible
            "</table>\r\n"
            "</body>\r\n");
  SetField(p.phone, "03-1");
  body = FillTemplateBody(tmpl, p);
  EXPECT_NE(body->find("<tr>\r\n<td>TEL</td>\r\n<td>03-1</td>\r\n</tr>\r\n"), std::string::npos);
  // Without a body tag there is no result at all, which differs from an empty body.
  EXPECT_FALSE(FillTemplateBody("<html>no body</html>", p).has_value());
  // A row that is never closed is dropped with everything behind it, including the closing body
  // tag.
  EXPECT_EQ(*FillTemplateBody("<body>\r\n<tr>\r\n$$TEL$$ never closed\r\n</body>", p), "<body>\r\n");

  // Through the writer: the template file's body is in every page.
  std::string templatePath = Put("Template.html", tmpl);
  ASSERT_EQ(engine_.SetPointInfo(&p), 0);
  ASSERT_EQ(engine_.SetQpoExportInfo((in_ + "/none").c_str(), templatePath.c_str()), 0);
  ASSERT_EQ(engine_.ExportFile((out_ + "/t.qpo").c_str(), FILETYPE_QPO, 1, 0), 0);
  std::string file = Bytes(out_ + "/t.qpo");
  EXPECT_EQ(EntryNames(file), (std::vector<std::string>{"00000000\\index.html", "order.ini"}));  // no icon at all
  // Only the body is taken from the template. Its title is not carried over, and the page has an
  // empty head.
  EXPECT_EQ(EntryData(file, "00000000\\index.html").find("<html>\r\n<head>\r\n</head>\r\n<body bgcolor"), 0u);
}

TEST_F(QpoTest, PagesThatAreNotPointPagesAreRefused) {
  const std::string good = PageOf(MakePoint("n", kLat1, kLon1));
  // Changes the first occurrence of a text in the good page. The text has to be there, since
  // replacing at npos would throw.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string page = good;
    std::size_t at = page.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return page.replace(at, from.size(), to);
  };
  // Two kinds of refusal are told apart: a wrong type or version gives kErrForm, a missing or
  // unusable position kErrData. Type and version count even outside the CORE markers, whereas the
  // latitude counts only inside them. In the case with the version outside CORE, the erase offset
  // comes from the unchanged page, so it fits only while the IpoVersion line stands before the
  // type line.
  struct Case {
    std::string what, page;
    long result;
    int keepMode;
  } cases[] = {
      {"written page", good, 0, 0},
      {"IpoVersion 1.2", with("IpoVersion=1.5", "IpoVersion=1.2"), kErrForm, 0},
      {"IpoVersion 2.0", with("IpoVersion=1.5", "IpoVersion=2.0"), 0, 0},
      {"IpoVersion outside CORE",
       with("type=symbol\r\n", "type=symbol\r\nIpoVersion=1.0\r\n").replace(good.find("IpoVersion=1.5\r\n"), 16, ""),
       kErrForm, 0},
      {"no IpoVersion", with("IpoVersion=1.5\r\n", ""), 0, 0},
      {"not a symbol", with("type=symbol", "type=symbols"), kErrForm, 0},
      {"no type", with("type=symbol\r\n", ""), kErrForm, 0},
      {"IpoRegist 1", with("IpoRegist=3", "IpoRegist=1"), 0, 1},
      {"no latitude", with("Lat=", "Lad="), kErrData, 0},
      {"latitude outside the area", with("Lat=35.700000", "Lat=60.0"), kErrData, 0},
      {"latitude outside CORE", with("Lat=35.700000\r\n", "") + "Lat=35.7\r\n", kErrData, 0},
      {"CORE before the first marker", "<!--CORE\r\nLat=35.7\r\nCORE-->\r\n" + good, kErrData, 0},
      {"no markers at all", "type=symbol\r\nLat=35.7\r\nLon=139.7\r\n", kErrData, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine_.AnalysisFile(Package(c.page).c_str()), c.result) << c.what;
    // A refused page still counts as seen.
    EXPECT_EQ(PointsSeen(), 1) << c.what;
    auto p = Points();
    ASSERT_EQ(p.size(), c.result == 0 ? 1u : 0u) << c.what;
    if (!p.empty()) {
      EXPECT_EQ(p[0].keepMode, c.keepMode) << c.what;
    }
  }
}

TEST_F(QpoTest, BrokenContainersAreRefused) {
  const std::string page = PageOf(MakePoint("n", kLat1, kLon1));
  // The second entry lets the index hold more than the page, so the offsets below are those of the
  // first of two entries.
  const std::string good = BuildTarcArchive({{"00000000\\index.html", page}, {"order.ini", "[LIST]\r\n"}}, 7);
  // The index: the page's entry (20 bytes of name, 16 more), order.ini's
  // (10 + 16) and the empty entry (17).
  const std::uint32_t index = static_cast<std::uint32_t>(good.size() - 36 - 26 - 17);
  // The container stores its numbers with the lowest byte first.
  auto le32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto patched = [&](std::size_t at, const std::string& bytes) {
    return std::string(good).replace(at, bytes.size(), bytes);
  };
  // Confirms the computed index offset against the one stored in the head, before the cases patch
  // bytes relative to it.
  ASSERT_EQ(good.substr(12, 4), le32(index));
  // The page's index entry has 20 bytes of name with its NUL, then 16 bytes of numbers: index + 28
  // is the third number and index + 32 the fourth, its position. The signature is not checked on
  // reading. The accepted long name is 258 + 5 = 263 bytes.
  struct Case {
    std::string what, file;
    long result;
    std::size_t points;
  } cases[] = {
      {"sound", good, 0, 1},
      {"other signature", patched(0, "XXXXXXXXXXXX"), 0, 1},
      {"shorter than the head", good.substr(0, 19), kErrData, 0},
      {"index beyond the end", patched(12, le32(static_cast<std::uint32_t>(good.size() + 1))), kErrData, 0},
      {"entry beyond the end", patched(index + 28, le32(0x7FFFFFFF)), kErrData, 0},
      {"last entry cut short", good.substr(0, good.size() - 5), kErrData, 0},
      {"page at position 0", patched(index + 32, le32(0)), kErrData, 0},
      {"name of 264 bytes", BuildTarcArchive({{std::string(264, 'n') + ".html", page}}, 0), kErrData, 0},
      {"name of 263 bytes", BuildTarcArchive({{std::string(258, 'n') + ".html", page}}, 0), 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine_.AnalysisFile(Put("broken.qpo", c.file).c_str()), c.result) << c.what;
    EXPECT_EQ(Points().size(), c.points) << c.what;
  }
}

TEST_F(QpoTest, OneBadPageDoesNotStopTheOthers) {
  const std::string good = PageOf(MakePoint("n", kLat1, kLon1));
  std::string bad = good;
  bad.replace(bad.find("IpoVersion=1.5"), 14, "IpoVersion=1.2");
  // Pages are recognised without regard to case: INDEX.HTML is read and refused, index.htm is
  // passed over. Hence three seen and two kept, and the bad page's error is the result although a
  // good page follows it.
  std::string file = BuildTarcArchive({{"00000000\\index.html", good},
                                       {"00000001\\INDEX.HTML", bad},
                                       {"00000002\\index.htm", good},  // not a page
                                       {"00000003\\index.html", good}},
                                      0);
  EXPECT_EQ(engine_.AnalysisFile(Put("mixed.qpo", file).c_str()), kErrForm);
  EXPECT_EQ(Points().size(), 2u);
  EXPECT_EQ(PointsSeen(), 3);
}

// Pages past the engine's keep limit are counted and checked, not kept:
// the caller knows how many points the package holds.
TEST_F(QpoTest, PagesPastTheKeepLimitAreCountedNotKept) {
  const std::string good = PageOf(MakePoint("n", kLat1, kLon1));
  const std::string file = BuildTarcArchive({{"00000000\\index.html", good},
                                             {"00000001\\index.html", good},
                                             {"00000002\\index.html", good},
                                             {"00000003\\index.html", good}},
                                            0);
  const std::string path = Put("many.qpo", file);
  engine_.SetPointKeepLimit(2);
  EXPECT_EQ(engine_.AnalysisFile(path.c_str()), 0);
  int valid = 0, seen = 0;
  engine_.GetPointInfoNum(&valid, &seen);
  EXPECT_EQ(valid, 4);
  EXPECT_EQ(seen, 4);
  EXPECT_EQ(engine_.Points().Count(), 2);
  // A limit of 0 means no limit, so the same file now keeps its four points.
  engine_.SetPointKeepLimit(0);
  EXPECT_EQ(engine_.AnalysisFile(path.c_str()), 0);
  EXPECT_EQ(Points().size(), 4u);
}

TEST_F(QpoTest, ExportRefusals) {
  tagSREGPOINTDATA p = MakePoint("n", kLat1, kLon1);
  std::string path = out_ + "/x.qpo";
  EXPECT_EQ(engine_.ExportFile(path.c_str(), FILETYPE_QPO, 1, 0), kErrCannotExport);  // no points
  ASSERT_EQ(engine_.SetPointInfo(&p), 0);
  // The same point exports with 1, 0 as the last two arguments; the other two combinations tried
  // here are refused.
  EXPECT_EQ(engine_.ExportFile(path.c_str(), FILETYPE_QPO, 1, 1), kErrCannotExport);
  EXPECT_EQ(engine_.ExportFile(path.c_str(), FILETYPE_QPO, 0, 0), kErrCannotExport);
  // The refusals come before the output file is created.
  EXPECT_FALSE(plat::fs::Exists(path));
  EXPECT_EQ(engine_.ExportFile((out_ + "/no/such/x.qpo").c_str(), FILETYPE_QPO, 1, 0), kErrOpen);
}

}  // namespace
