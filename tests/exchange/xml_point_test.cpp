/*
 * Checks reading XML point files into records with one attachment folder per point, and turning
 * records back into XML nodes. Most tests write a small document, run AnalysisFile and compare the
 * result code, the points kept, the points seen and the folders made. Reading in small pieces, a
 * keep limit and oversized elements must not change these rules. The last tests go the other way:
 * BuildXmlPointNodes makes nodes from a record alone, while RefreshXmlPointNodes starts from the
 * copy that an earlier analysis left in the point's folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "exchange/xml_point_builder.h"
#include "exchange_fixture.h"
#include "platform/text/sjis_literal.h"
#include "platform/xml/xml_dom.h"
#include "tests/support/u8_text.h"

using namespace plat::literals;
using namespace exchange_test;
using namespace parsora;
using plat::xml::Document;
using plat::xml::FindSingleChild;
using plat::xml::Node;

namespace {

using pntest::U8;

// The smallest format and point the reader accepts, joined into documents by the tests. In a
// document the format has to stand before the points.
const std::string kFormat = "<format><datum>tokyo</datum><unit>degree</unit></format>";
// In record units 35.5 degrees is 35.5 * 3600000 = 127800000, and 139.5 degrees is 502200000.
const std::string kPoint = "<gpoi><poi><name><nb>n</nb></name><point><pos><lat>35.5</lat><lon>139.5</lon></pos>"
                           "</point></poi></gpoi>";

// Collects the first attribute of each contact by position, not by name, in document order. A
// contact in a test therefore has to carry its link as its first attribute.
std::vector<std::string> Hrefs(const Node& poi) {
  std::vector<std::string> out;
  for (const Node& c : poi.ChildNodes())
    if (c.NameIs("contact")) out.push_back(c.Attributes().at(0).value);
  return out;
}

using XmlPointTest = ExchangeTest;

TEST_F(XmlPointTest, FixtureReadsIntoRecords) {
  ASSERT_EQ(engine_.AnalysisFile(Fixture("points.xml").c_str()), 0) << engine_.LastMessage();
  tagSHEADERINFO h = Header();
  EXPECT_EQ(h.kind, 0);
  EXPECT_EQ(h.keepMode, 0);
  EXPECT_EQ(h.datum, 0);
  EXPECT_EQ(h.notation, 2);
  auto p = Points();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(PointsSeen(), 2);
  // The name and its reading share one field, joined by a double full-width colon.
  EXPECT_EQ(Str(p[0].name), S("東京駅：：とうきょうえき"_sjv));
  EXPECT_EQ(Str(p[0].phone), "03-0000-1111");
  EXPECT_EQ(Str(p[0].url), "http://example.jp/station");  // "HTTP://" is not a link
  EXPECT_EQ(Str(p[0].comment), S("丸の内側"_sjv));
  EXPECT_EQ(Str(p[0].access), S("徒歩1分"_sjv));  // the first access with a note
  // 35.681167 * 3600000 = 128452201.2, of which the record keeps the whole units.
  EXPECT_EQ(p[0].lat, 128452201);                  // 35.681167 degrees
  EXPECT_EQ(p[0].lon, 503161650);                  // 139.767125 degrees
  EXPECT_EQ(Str(p[0].address), "chiyoda-ku marunouchi");
  EXPECT_EQ(Str(p[0].postalCode), "100-0005");
  EXPECT_EQ(Str(p[0].businessHours), "all day");
  EXPECT_EQ(Str(p[0].genre), S("ジャンルなし"_sjv));
  EXPECT_EQ(Str(p[0].subGenre), S("サブジャンルなし"_sjv));
  EXPECT_EQ(p[0].frameColor, -1);
  EXPECT_EQ(p[0].textColor, 0);
  EXPECT_EQ(p[0].attachFlag, 1);
  EXPECT_EQ(Str(p[1].name), S("二番目"_sjv));  // element names in capitals
  EXPECT_EQ(p[1].lat, 127800000);
  EXPECT_EQ(p[1].lon, 502200000);

  // One folder per point, named by the point's place among the root's
  // children (format 0, gpoi 1, the comment 2, GPOI 3).
  std::string root = AttachmentRoot();
  EXPECT_EQ(Str(p[0].attachFolder), root + "points/1/");
  EXPECT_EQ(Str(p[1].attachFolder), root + "points/3/");
  // The point's copy takes the name of the imported file.
  std::string copy = Bytes(Str(p[0].attachFolder) + "points.xml");
  // Searching backwards from position 0 can match only at the start, so this tests that the copy
  // begins with the declaration.
  EXPECT_EQ(copy.rfind("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>", 0), 0u);
  EXPECT_NE(copy.find("東京駅"_sjv), std::string::npos);  // CP932 bytes
  Document doc;
  ASSERT_TRUE(doc.LoadFile(Str(p[0].attachFolder) + "points.xml"));
  EXPECT_TRUE(doc.Root().NameIs("verdel"));
  EXPECT_EQ(doc.Root().Attributes().at(0).value, "1.0");
  // The copy is a document of its own: a root with the version, the format and the point, so it
  // can be read again without the imported file.
  Node gpoi = FindSingleChild(doc.Root(), "gpoi");
  ASSERT_TRUE(gpoi);
  EXPECT_TRUE(FindSingleChild(doc.Root(), "format"));
  // An element with no field in the record survives in the copy, which is what a later refresh
  // builds on.
  EXPECT_EQ(FindSingleChild(FindSingleChild(gpoi, "poi"), "extra").Text(), "kept in the copy");
}

// The root is judged by the value of its first attribute: any element name passes with 1.0 there,
// but a version in second place is refused. A bad unit stops the reading before a point is
// counted, while WGS84 is refused only once a point has been seen. A doubled nb ends the reading,
// so the good point behind it is not seen; a missing position costs only that point, and the next
// one is kept.
TEST_F(XmlPointTest, DocumentRules) {
  struct Case {
    std::string name, xml;
    long result;
    int points, seen;
  } cases[] = {
      {"any root name", "<anything a='1.0'>" + kFormat + kPoint + "</anything>", 0, 1, 1},
      {"version second", "<verdel model='x' version='1.0'>" + kFormat + kPoint + "</verdel>", kErrForm, 0, 0},
      {"no attribute", "<verdel>" + kFormat + kPoint + "</verdel>", kErrForm, 0, 0},
      {"not well-formed", "<verdel version='1.0'>" + kFormat, kErrXmlForm, 0, 0},
      {"empty root", "<verdel version='1.0'/>", kErrXmlForm, 0, 0},
      {"no format", "<verdel version='1.0'>" + kPoint + "</verdel>", kErrXmlForm, 0, 1},
      {"point before format", "<verdel version='1.0'>" + kPoint + kFormat + "</verdel>", kErrData, 0, 1},
      {"format only", "<verdel version='1.0'>" + kFormat + "</verdel>", 0, 0, 0},
      {"wgs84",
       "<verdel version='1.0'><format><datum>WGS84</datum><unit>degree</unit></format>" + kPoint + "</verdel>",
       kErrData, 0, 1},
      {"bad unit", "<verdel version='1.0'><format><datum>tokyo</datum><unit>m</unit></format>" + kPoint + "</verdel>",
       kErrData, 0, 0},
      {"two nb",
       "<verdel version='1.0'>" + kFormat +
           "<gpoi><poi><name><nb>a</nb><nb>b</nb></name></poi></gpoi>" + kPoint + "</verdel>",
       kErrData, 0, 1},
      {"dms",
       "<verdel version='1.0'><format><datum>tokyo</datum><unit>dms</unit></format><gpoi><poi><name><nb>d</nb>"
       "</name><point><pos><lat>35,41,0.5</lat><lon>139,42,0.25</lon></pos></point></poi></gpoi></verdel>",
       0, 1, 1},
      {"no position",
       "<verdel version='1.0'>" + kFormat + "<gpoi><poi><name><nb>x</nb></name></poi></gpoi>" + kPoint + "</verdel>",
       kErrData, 1, 2},
      {"bad position",
       "<verdel version='1.0'>" + kFormat +
           "<gpoi><poi><point><pos><lat/><lon>139.5</lon></pos></point></poi></gpoi></verdel>",
       kErrData, 0, 1},
      {"names in capitals",
       "<verdel version='1.0'><FORMAT><Datum>tokyo</Datum><UNIT>degree</UNIT></FORMAT><GPOI><Poi><NAME><NB>c</NB>"
       "</NAME><POINT><POS><LAT>35.5</LAT><LON>139.5</LON></POS></POINT></Poi></GPOI></verdel>",
       0, 1, 1},
      {"two pos",
       "<verdel version='1.0'>" + kFormat +
           "<gpoi><poi><name><nb>t</nb></name><point><pos><lat>35.5</lat><lon>139.5</lon></pos><pos><lat>35.5</lat>"
           "<lon>139.5</lon></pos></point></poi></gpoi></verdel>",
       kErrData, 0, 1},
  };
  // The same file name is used throughout, so each analysis has to replace the results of the one
  // before.
  for (const Case& c : cases) {
    EXPECT_EQ(engine_.AnalysisFile(Put("doc.xml", c.xml).c_str()), c.result) << c.name;
    EXPECT_EQ(Points().size(), static_cast<std::size_t>(c.points)) << c.name;
    EXPECT_EQ(PointsSeen(), c.seen) << c.name;
  }
  // Picks the "dms" case by its place in the table; a case inserted before it shifts this index
  // and the one used below.
  ASSERT_EQ(engine_.AnalysisFile(Put("doc.xml", cases[11].xml).c_str()), 0);
  // 35,41,0.5 is 35 * 3600 + 41 * 60 + 0.5 = 128460.5 seconds, stored in thousandths.
  EXPECT_EQ(Points()[0].lat, 128460500);
  // 139,42,0.25 is 500400 + 2520 + 0.25 = 502920.25 seconds.
  EXPECT_EQ(Points()[0].lon, 502920250);
  ASSERT_EQ(engine_.AnalysisFile(Put("doc.xml", cases[7].xml).c_str()), 0);
  EXPECT_TRUE(AttachmentRoot().empty());  // no point, no folder
}

// The file is read from the front a piece at a time: wherever the pieces
// end, the points, their folders (named by their places among the root's
// children, which comments, texts, CDATA and entity references between
// them take or do not take as a whole reading does), the counts and the
// result are those of one reading.
TEST_F(XmlPointTest, ReadingsInPiecesGiveWhatOneReadingGives) {
  ExpectSameInPieces(Fixture("points.xml"));
  ExpectSameInPieces(Fixture("xxe.xml"));
  // Puts text, an entity reference, CDATA, comments and a processing instruction between the
  // points, because these affect the numbering of the root's children and with it the folder
  // names.
  const std::string mixed =
      "<?xml version='1.0' encoding='Shift_JIS'?>\n<!DOCTYPE verdel [<!ENTITY e 'text'>]>\n<!-- before -->"
      "<verdel version='1.0'>\n  " + kFormat + "text &e; more<![CDATA[ ]]><!-- c -->\n  \n" + kPoint +
      "<?pi data?>&e;" + kPoint + "&amp;" + kPoint + "\n</verdel>\n<!-- after -->\n";
  ExpectSameInPieces(Put("mixed.xml", mixed));
  ASSERT_EQ(engine_.AnalysisFile(Put("mixed.xml", mixed).c_str()), 0) << engine_.LastMessage();
  const std::string root = AttachmentRoot();
  std::vector<std::string> folders, places;
  // Cuts off the attachment root, which leaves names such as "mixed/" followed by a number, the
  // form built for the expected places.
  for (const auto& p : Points()) folders.push_back(Str(p.attachFolder).substr(root.size()));
  // The places as the whole document holds them.
  Document whole;
  ASSERT_TRUE(whole.Load(mixed));
  const std::vector<Node> children = whole.Root().ChildNodes();
  for (std::size_t i = 0; i < children.size(); ++i)
    if (children[i].NameIs("gpoi")) places.push_back("mixed/" + std::to_string(i) + "/");
  EXPECT_EQ(folders, places);
  // Guards against two equal but empty lists.
  EXPECT_EQ(places.size(), 3u);
}

// A document that turns out not to be well-formed after some of its points
// gives nothing, as one reading of the whole would: no point and no
// folder is left.
TEST_F(XmlPointTest, ADocumentBrokenAfterItsPointsGivesNothing) {
  std::string text = "<verdel version='1.0'>" + kFormat;
  for (int i = 0; i < 20; ++i) text += kPoint;
  // The poi is still open when gpoi closes, so the error shows only after twenty good points have
  // gone by.
  text += "<gpoi><poi></gpoi></verdel>";
  // Once with the normal reading and once in pieces of 7 bytes, where the points are read well
  // before the error is reached and have to be taken back.
  for (std::size_t piece : {0, 7}) {
    parsora::ImportSource::SetPieceForTest(piece);
    EXPECT_EQ(engine_.AnalysisFile(Put("broken.xml", text).c_str()), kErrXmlForm);
    // The piece size is set on the class and not on the engine, so it is put back at once, before
    // it can affect later readings.
    parsora::ImportSource::SetPieceForTest(0);
    EXPECT_TRUE(Points().empty());
    EXPECT_EQ(PointsSeen(), 0);
    EXPECT_TRUE(AttachmentRoot().empty());
    // The header is withdrawn as well, although its format was valid.
    EXPECT_EQ(Header().kind, -1);
  }
}

// Points past the engine's keep limit are counted and checked, and get no
// folder and no copy: the file's points are known, the first ones kept.
TEST_F(XmlPointTest, PointsPastTheKeepLimitAreCountedNotKept) {
  std::string text = "<verdel version='1.0'>" + kFormat;
  for (int i = 0; i < 30; ++i) text += kPoint;
  text += "<gpoi><poi><name><nb>no position</nb></name></poi></gpoi></verdel>";
  engine_.SetPointKeepLimit(10);
  EXPECT_EQ(engine_.AnalysisFile(Put("many.xml", text).c_str()), kErrData) << engine_.LastMessage();
  int valid = 0, seen = 0;
  engine_.GetPointInfoNum(&valid, &seen);
  EXPECT_EQ(valid, 30);
  EXPECT_EQ(seen, 31);
  EXPECT_EQ(engine_.Points().Count(), 10);
  std::vector<plat::fs::DirEntry> folders;
  ASSERT_TRUE(plat::fs::ListDirectory(AttachmentRoot() + "many", folders));
  // Folders are made for the kept points only.
  EXPECT_EQ(folders.size(), 10u);
  engine_.SetPointKeepLimit(0);
}

// An element past a sane size (here a point of 8 MB, and a POIX `poi`
// child as large) is refused with the XML form error, and nothing of the
// file is kept: memory follows the size allowed, not the element.
TEST_F(XmlPointTest, AnElementPastASaneSizeIsRefused) {
  std::string filler;
  // 2000000 elements of 4 bytes make 8000000 bytes, far above the 1048576 named in the error
  // message.
  for (int i = 0; i < 2000000; ++i) filler += "<e/>";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"huge.xml", "<verdel version='1.0'>" + kFormat + kPoint + "<gpoi><poi>" + filler +
                       "<name><nb>n</nb></name><point><pos><lat>35.5</lat><lon>139.5</lon></pos></point></poi></gpoi>"
                       "</verdel>"},
      {"huge.poix", "<poix version='2.0'>" + kFormat + "<poi><point><pos><lat>35.5</lat><lon>139.5</lon></pos></point>"
                        "<note>" + filler + "</note></poi></poix>"},
  };
  for (const auto& c : cases) {
    // In the first document a good point stands before the huge one, and it has to be dropped with
    // the rest.
    EXPECT_EQ(engine_.AnalysisFile(Put(c.name, c.text).c_str()), kErrXmlForm) << c.name;
    EXPECT_EQ(Points().size(), 0u) << c.name;
    EXPECT_NE(engine_.LastMessage().find("larger than 1048576 bytes"), std::string::npos) << engine_.LastMessage();
  }
}

// The entity's content must reach neither the record nor the copy in the folder, and the copy must
// not keep the reference either. The analysis itself still succeeds.
TEST_F(XmlPointTest, ExternalEntityIsNotResolved) {
  ASSERT_EQ(engine_.AnalysisFile(Fixture("xxe.xml").c_str()), 0) << engine_.LastMessage();
  auto p = Points();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(Str(p[0].name), "ab");
  EXPECT_EQ(Str(p[0].comment), "");
  std::string copy = Bytes(Str(p[0].attachFolder) + "xxe.xml");
  EXPECT_EQ(copy.find("root:"), std::string::npos);
  EXPECT_EQ(copy.find("&secret;"), std::string::npos);
}

TEST_F(XmlPointTest, IconBesideTheFileGoesIntoEveryPointFolder) {
  // Stores the fixture as walk.xml, because the icon is found by the stem of the imported file.
  std::string path = Fixture("points.xml", "walk.xml");
  Put("walk.ico", "icon");
  ASSERT_EQ(engine_.AnalysisFile(path.c_str()), 0);
  for (const auto& p : Points()) EXPECT_EQ(Bytes(Str(p.attachFolder) + "walk.ico"), "icon");
}

// A record with the fields the XML form can carry. The empty braces zero the rest, and the comment
// holds characters that need escaping in XML. The texts are copied without a length check, so they
// have to fit their fields.
tagSREGPOINTDATA Sample() {
  tagSREGPOINTDATA p{};
  p.lon = 503161650;
  p.lat = 128452201;
  std::strcpy(p.name, S("Ginza銀座：：ぎんざ"_sjv).c_str());
  std::strcpy(p.phone, "03-1111-2222");
  std::strcpy(p.url, "http://example.jp/g");
  std::strcpy(p.comment, "A & B <c>");
  std::strcpy(p.access, S("駅前"_sjv).c_str());
  std::strcpy(p.address, "chuo-ku");
  std::strcpy(p.postalCode, "104-0061");
  std::strcpy(p.businessHours, "10-20");
  return p;
}

TEST_F(XmlPointTest, BuiltNodesReadBackAsTheSamePoint) {
  tagSREGPOINTDATA p = Sample();
  Document out;
  out.SetEncoding("Shift_JIS");
  Node root = out.CreateElement("verdel");
  out.SetRoot(root);
  // The version has to be the root's first attribute, or the reading below would refuse the
  // document.
  root.SetAttribute("version", "1.0");
  Node format, gpoi;
  ASSERT_EQ(BuildXmlPointNodes(&p, out, &format, &gpoi), 0);
  // The refused call must leave the two nodes alone, since gpoi is used right after it.
  EXPECT_EQ(BuildXmlPointNodes(nullptr, out, &format, &gpoi), kErrCannotExport);
  Node poi = FindSingleChild(gpoi, "poi");
  auto nameKids = FindSingleChild(poi, "name").ChildNodes();
  ASSERT_EQ(nameKids.size(), 2u);
  EXPECT_TRUE(nameKids[0].NameIs("rt"));  // the reading comes first
  // The phone and the link both become contacts; the phone is marked by the tel: prefix.
  EXPECT_EQ(Hrefs(poi), (std::vector<std::string>{"tel:03-1111-2222", "http://example.jp/g"}));
  EXPECT_EQ(FindSingleChild(FindSingleChild(FindSingleChild(poi, "point"), "pos"), "lat").Text(), "35.681167");
  // The built nodes belong to the document but have no place in it yet. The format goes in first,
  // because a point before it would be refused.
  ASSERT_TRUE(root.AppendChild(format));
  ASSERT_TRUE(root.AppendChild(gpoi));
  std::string path = in_ + "/built.xml";
  ASSERT_TRUE(out.Save(path));

  ASSERT_EQ(engine_.AnalysisFile(path.c_str()), 0) << engine_.LastMessage();
  auto back = Points();
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(Str(back[0].name), Str(p.name));  // case kept, reading restored
  EXPECT_EQ(Str(back[0].phone), Str(p.phone));
  EXPECT_EQ(Str(back[0].url), Str(p.url));
  EXPECT_EQ(Str(back[0].comment), Str(p.comment));
  EXPECT_EQ(Str(back[0].access), Str(p.access));
  EXPECT_EQ(Str(back[0].address), Str(p.address));
  EXPECT_EQ(Str(back[0].postalCode), Str(p.postalCode));
  EXPECT_EQ(Str(back[0].businessHours), Str(p.businessHours));
  // A millionth of a degree is 3.6 units, so rounding to six decimals moves a position by at most
  // 1.8 units, within the tolerance of 2.
  EXPECT_NEAR(back[0].lon, p.lon, 2);  // six decimals of a degree
  EXPECT_NEAR(back[0].lat, p.lat, 2);

  tagSREGPOINTDATA bare{};
  bare.lon = p.lon;
  bare.lat = p.lat;
  ASSERT_EQ(BuildXmlPointNodes(&bare, out, &format, &gpoi), 0);
  EXPECT_FALSE(FindSingleChild(gpoi, "address"));  // empty values make nothing
  EXPECT_FALSE(FindSingleChild(FindSingleChild(gpoi, "poi"), "name"));
}

TEST_F(XmlPointTest, RefreshKeepsUnknownElementsAndFollowsTheRecord) {
  ASSERT_EQ(engine_.AnalysisFile(Fixture("points.xml").c_str()), 0);
  // Takes the record as imported, so its attachment folder leads to the copy that the refresh
  // reads.
  tagSREGPOINTDATA p = Points()[0];
  std::string copy = Str(p.attachFolder) + "points.xml";
  std::strcpy(p.name, S("新名"_sjv).c_str());
  p.address[0] = '\0';
  // Emptying the phone does not remove its contact: the first link expected below is still the old
  // number.
  p.phone[0] = '\0';
  p.businessHours[0] = '\0';
  std::strcpy(p.url, "http://new.example/");
  Document target;
  Node format, gpoi;
  ASSERT_EQ(RefreshXmlPointNodes(copy.c_str(), &p, target, &format, &gpoi), 0);
  Node poi = FindSingleChild(gpoi, "poi");
  EXPECT_EQ(FindSingleChild(poi, "extra").Text(), "kept in the copy");
  Node name = FindSingleChild(poi, "name");
  // The new name has no reading, so the reading element of the old one has to go.
  EXPECT_FALSE(FindSingleChild(name, "rt"));
  // The record holds Shift_JIS but node text is UTF-8, hence the conversion of the expected text.
  EXPECT_EQ(FindSingleChild(name, "nb").Text(), U8(u8"新名"));
  Node address = FindSingleChild(gpoi, "address");
  ASSERT_TRUE(address);  // the zip is still there
  EXPECT_FALSE(FindSingleChild(address, "address-text"));
  EXPECT_FALSE(FindSingleChild(gpoi, "available-time"));  // left empty, so removed
  // Of three contacts the last goes and two stay; the new link is added.
  EXPECT_EQ(Hrefs(poi), (std::vector<std::string>{"tel:03-0000-1111", "http://example.jp/station",
                                                  "http://new.example/"}));
  EXPECT_EQ(FindSingleChild(format, "unit").Text(), "degree");
  // The format comes back without a parent, so the caller can append it where it is needed.
  EXPECT_FALSE(format.Parent());

  // Three different errors: no path at all, a copy that cannot be loaded, and a copy that loads
  // but whose gpoi has no poi to update.
  EXPECT_EQ(RefreshXmlPointNodes(nullptr, &p, target, &format, &gpoi), kErrBadArg);
  EXPECT_EQ(RefreshXmlPointNodes((in_ + "/none.xml").c_str(), &p, target, &format, &gpoi), kErrXmlForm);
  std::string nopoi = Put("nopoi.xml", "<verdel version='1.0'>" + kFormat + "<gpoi/></verdel>");
  EXPECT_EQ(RefreshXmlPointNodes(nopoi.c_str(), &p, target, &format, &gpoi), kErrCannotExport);
}

}  // namespace
