// The mobile link list and the XML export through a style sheet.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "exchange/import_helpers.h"
#include "exchange/link_list.h"
#include "exchange_fixture.h"
#include "platform/text/sjis_literal.h"
#include "platform/xml/xml_dom.h"

using namespace plat::literals;
using namespace exchange_test;
using namespace parsora;

namespace {

// InitPointData must come first, because p starts out uninitialised and the values set afterwards
// would otherwise be overwritten. The latitude comes before the longitude, and as both are plain
// integers a swapped pair compiles without a warning. Positions are in milliseconds of arc:
// 128520000 / 3600000 is 35.7 degrees north.
tagSREGPOINTDATA MakeLinkPoint(const std::string& name, std::int32_t lat, std::int32_t lon) {
  tagSREGPOINTDATA p;
  InitPointData(tagSHEADERINFO{}, &p);
  SetField(p.name, name);
  p.lat = lat;
  p.lon = lon;
  return p;
}

using LinkListTest = ExchangeTest;

// The first name carries a second part after the double full-width colon, which the list leaves
// out. The second holds a comma, which is written as it is, without quotes, although a comma also
// separates the name from the link.
TEST_F(LinkListTest, OneLinePerPoint) {
  tagSREGPOINTDATA a = MakeLinkPoint(S("東京タワー：：展望台"_sjv), 128370000, 502479000);
  tagSREGPOINTDATA b = MakeLinkPoint("Shop, Main St", 124974000, 487778400);
  ASSERT_EQ(engine_.SetPointInfo(&a), 0);
  ASSERT_EQ(engine_.SetPointInfo(&b), 0);
  std::string path = out_ + "/links.txt";
  ASSERT_EQ(engine_.ExportFile(path.c_str(), FILETYPE_MOBILELINK, 1, 0), 0);
  const std::string service(kMobileLinkService);
  // The stored integers go into the link unconverted, latitude as "an" and longitude as "ae", and
  // each line ends in CR LF.
  EXPECT_EQ(Bytes(path), S("東京タワー,"_sjv) + service + "/MapToLink/p1?sid=00830&an=128370000&ae=502479000\r\n" +
                             "Shop, Main St," + service + "/MapToLink/p1?sid=00830&an=124974000&ae=487778400\r\n");
  EXPECT_EQ(service.rfind("http://", 0), 0u);  // the main program reads links back by this prefix
}

// No record is stored in this test. Asking for records that are not there is refused and creates
// no file, whereas both flags at 0 succeed and leave an empty one.
TEST_F(LinkListTest, FlagsAndEmptyArrays) {
  std::string path = out_ + "/links.txt";
  EXPECT_EQ(engine_.ExportFile(path.c_str(), FILETYPE_MOBILELINK, 0, 1), kErrCannotExport);
  EXPECT_FALSE(plat::fs::Exists(path));
  EXPECT_EQ(engine_.ExportFile(path.c_str(), FILETYPE_MOBILELINK, 1, 0), kErrCannotExport);  // no array
  EXPECT_FALSE(plat::fs::Exists(path));
  ASSERT_EQ(engine_.ExportFile(path.c_str(), FILETYPE_MOBILELINK, 0, 0), 0);
  EXPECT_TRUE(plat::fs::Exists(path));
  EXPECT_EQ(Bytes(path), "");
  // The folder "none" does not exist, and the export reports that instead of creating it.
  EXPECT_EQ(engine_.ExportFile((out_ + "/none/links.txt").c_str(), FILETYPE_MOBILELINK, 0, 0), kErrOpen);
}

// Adds a fixed target file and a one-call export to the sandbox, so that each test only chooses
// the points and the style sheet.
class XmlExportTest : public ExchangeTest {
 protected:
  // A sheet that copies the export document whole, declaring UTF-16.
  std::string CopySheet() {
    return Put("copy.xsl",
               "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
               "<xsl:output method=\"xml\" encoding=\"UTF-16\"/>"
               "<xsl:template match=\"/\"><xsl:copy-of select=\".\"/></xsl:template></xsl:stylesheet>");
  }
  // ExportFile takes no style sheet, so the path has to be set in the engine beforehand. It stays
  // set for later exports until it is replaced.
  long Export(const std::string& sheet) {
    engine_.SetMSPoixExportInfo(sheet.c_str());
    return engine_.ExportFile(path_.c_str(), FILETYPE_XML, 1, 0);
  }
  std::string path_ = "";
  void SetUp() override {
    // The base set-up has to run first: it creates the sandbox and fills out_, from which path_ is
    // built.
    ExchangeTest::SetUp();
    path_ = out_ + "/export.xml";
  }
};

TEST_F(XmlExportTest, DocumentThroughTheStyleSheet) {
  tagSREGPOINTDATA a = MakeLinkPoint(S("東京駅：：とうきょう"_sjv), 128520000, 502920000);
  SetField(a.phone, "03-1");
  SetField(a.url, "http://example.jp/");
  // Plants the encoding's name in ordinary text. The replacement works on the whole output and not
  // just on the declaration, so this address comes out as "Shift_JIS street".
  SetField(a.address, "UTF-16 street");
  tagSREGPOINTDATA b = MakeLinkPoint("b", 124974000, 487778400);
  ASSERT_EQ(engine_.SetPointInfo(&a), 0);
  ASSERT_EQ(engine_.SetPointInfo(&b), 0);
  ASSERT_EQ(Export(CopySheet()), 0);
  const std::string text = Bytes(path_);
  // CP932 text whose declaration (and any other "UTF-16") names Shift_JIS.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>", 0), 0u) << text;
  EXPECT_NE(text.find("東京駅"_sjv), std::string::npos);
  EXPECT_NE(text.find("Shift_JIS street"), std::string::npos);
  EXPECT_EQ(text.find("UTF-16"), std::string::npos);

  // Parses the result again to check its structure, which also proves that the text is still
  // well-formed after the encoding name was replaced.
  plat::xml::Document doc;
  ASSERT_TRUE(doc.Load(text)) << doc.Error();
  plat::xml::Node root = doc.Root();
  EXPECT_EQ(root.Name(), "verdel");
  auto attrs = root.Attributes();
  ASSERT_EQ(attrs.size(), 2u);
  EXPECT_EQ(attrs[0].name, "version");
  EXPECT_EQ(attrs[0].value, "1.0");
  EXPECT_EQ(attrs[1].value, "quelma:PelmaroNaviPC:v4.3");
  std::vector<std::string> names;
  for (const auto& child : root.ChildNodes()) names.push_back(child.Name());
  // Each point adds a "format" and a "gpoi" element directly under the root, so two points give
  // four children in this order.
  EXPECT_EQ(names, (std::vector<std::string>{"format", "gpoi", "format", "gpoi"}));
}

TEST_F(XmlExportTest, StoredCopiesKeepUnknownElements) {
  // Imported from points.xml: the export starts from the stored copies.
  ASSERT_EQ(engine_.AnalysisFile(Fixture("points.xml").c_str()), 0);
  ASSERT_EQ(Export(CopySheet()), 0);
  // The "extra" element has no field in a point record, so it can only come from the copy of the
  // imported file. Its absence further down is the sign that a point was rebuilt from its fields.
  EXPECT_NE(Bytes(path_).find("<extra>kept in the copy</extra>"), std::string::npos);
  // The name test is case-sensitive: POINTS.XML points are rebuilt.
  ASSERT_EQ(engine_.AnalysisFile(Fixture("points.xml", "POINTS.XML").c_str()), 0);
  ASSERT_EQ(Export(CopySheet()), 0);
  EXPECT_EQ(Bytes(path_).find("<extra>"), std::string::npos);
  // A name that merely contains ".xml" has no stored copy.
  tagSREGPOINTDATA p = MakeLinkPoint("p", 128520000, 502920000);
  SetField(p.origFileName, "a.xml.csv");
  // Removes the points of the last import so that p alone decides the result.
  engine_.ClearInfo();
  ASSERT_EQ(engine_.SetPointInfo(&p), 0);
  // The name makes the export look for a stored copy, and when there is none to use it fails; it
  // does not fall back to building the point from its fields.
  EXPECT_EQ(Export(CopySheet()), kErrXmlForm);
  // Nor can a name lead the export out of the point's folder.
  SetField(p.origFileName, "../../../in/copy.xml");
  // The engine holds its own copy of the record, so the changed p has to be stored again to take
  // effect.
  engine_.ClearInfo();
  ASSERT_EQ(engine_.SetPointInfo(&p), 0);
  EXPECT_EQ(Export(CopySheet()), kErrXmlForm);
}

TEST_F(XmlExportTest, FailuresLeaveThePreviousFile) {
  // The earlier content stands in for a user's existing file. Each failure below must leave these
  // bytes alone, so the target may be replaced only once the whole export has succeeded.
  ASSERT_TRUE(plat::fs::WriteFileAtomic(path_, "previous"));
  EXPECT_EQ(Export(CopySheet()), kErrCannotExport);  // no points
  tagSREGPOINTDATA p = MakeLinkPoint("p", 128520000, 502920000);
  // With a point stored, the lack of points can no longer be the reason for a refusal, and each
  // case fails through its style sheet.
  ASSERT_EQ(engine_.SetPointInfo(&p), 0);
  // The cases fail at successive stages: no path, no file, a sheet that does not parse, and two
  // that parse but try to reach outside the transform, one by loading a document over the network
  // and one by writing a second file.
  struct Case {
    std::string what, sheet;
  } cases[] = {
      {"no style sheet path", ""},
      {"missing style sheet", in_ + "/missing.xsl"},
      {"not well-formed", Put("broken.xsl", "<xsl:stylesheet")},
      {"transform fails", Put("net.xsl",
                              "<xsl:stylesheet version=\"1.0\" "
                              "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"><xsl:template match=\"/\">"
                              "<xsl:copy-of select=\"document('http://127.0.0.1:9/')\"/>"
                              "</xsl:template></xsl:stylesheet>")},
      {"writes a file", Put("write.xsl",
                            "<xsl:stylesheet version=\"1.0\" "
                            "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"><xsl:template match=\"/\">"
                            "<xsl:document href=\"" +
                                out_ +
                                "/other.txt\">x</xsl:document>"
                                "</xsl:template></xsl:stylesheet>")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Export(c.sheet), kErrCannotExport) << c.what;
    EXPECT_EQ(Bytes(path_), "previous") << c.what;
  }
  // Reporting an error is not enough for the last case: the sheet must not have created its file
  // on the way to failing.
  EXPECT_FALSE(plat::fs::Exists(out_ + "/other.txt"));
  // Puts a working sheet back, since the engine still holds the one from the last case. The error
  // then comes from the missing folder.
  engine_.SetMSPoixExportInfo(CopySheet().c_str());
  EXPECT_EQ(engine_.ExportFile((out_ + "/none/x.xml").c_str(), FILETYPE_XML, 1, 0), kErrOpen);
}

// The installed style sheet writes the program's own point file: its
// import reads the exported points back as they were exported.
TEST_F(XmlExportTest, TheInstalledStyleSheetWritesAPointFileTheImportReadsBack) {
  // The program names "style.xsl" of its program folder.
  ::setenv("PELMARO_PROGRAM_DIR", PN_DATA_DIR "/Bin", 1);
  // The variable is set just for this lookup and removed right after it, because the environment
  // belongs to the process and would carry over into later tests.
  const std::string sheet = plat::fs::ProgramFile("style.xsl");
  ::unsetenv("PELMARO_PROGRAM_DIR");
  ASSERT_TRUE(plat::fs::IsFile(sheet)) << sheet;

  // The values are chosen to be hard to carry through XML: angle brackets, ampersands, a line
  // break and two-byte characters. One lost or doubled escape makes a comparison below fail.
  tagSREGPOINTDATA a = MakeLinkPoint(S("<東京駅>：：とうきょう"_sjv), 128520000, 502920000);
  SetField(a.url, "https://example.jp/?a=1&b=2");
  SetField(a.phone, "03-1");
  SetField(a.comment, "line 1\nline 2");
  SetField(a.access, S("徒歩1分"_sjv));
  SetField(a.address, S("千代田区"_sjv));
  SetField(a.postalCode, "100-0005");
  SetField(a.businessHours, "9-17");
  tagSREGPOINTDATA b = MakeLinkPoint("B & C", 124974000, 487778400);
  ASSERT_EQ(engine_.SetPointInfo(&a), 0);
  ASSERT_EQ(engine_.SetPointInfo(&b), 0);
  ASSERT_EQ(Export(sheet), 0);
  EXPECT_EQ(Bytes(path_).rfind("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>", 0), 0u) << Bytes(path_);

  // The import clears the engine before it reads, so the points compared below come from the file
  // and not from the two stored above.
  ASSERT_EQ(engine_.AnalysisFile(path_.c_str()), 0) << engine_.LastMessage();
  const std::vector<tagSREGPOINTDATA> read = Points();
  ASSERT_EQ(read.size(), 2u);
  for (std::size_t i = 0; i < read.size(); ++i) {
    const tagSREGPOINTDATA& in = i == 0 ? a : b;
    const tagSREGPOINTDATA& out = read[i];
    // The whole name must return, including the part after the double colon that the link list
    // drops.
    EXPECT_EQ(Str(out.name), Str(in.name)) << i;
    EXPECT_EQ(out.lon, in.lon) << i;
    EXPECT_EQ(out.lat, in.lat) << i;
    EXPECT_EQ(Str(out.url), Str(in.url)) << i;
    EXPECT_EQ(Str(out.phone), Str(in.phone)) << i;
    EXPECT_EQ(Str(out.comment), Str(in.comment)) << i;
    EXPECT_EQ(Str(out.access), Str(in.access)) << i;
    EXPECT_EQ(Str(out.address), Str(in.address)) << i;
    EXPECT_EQ(Str(out.postalCode), Str(in.postalCode)) << i;
    EXPECT_EQ(Str(out.businessHours), Str(in.businessHours)) << i;
  }
}

}  // namespace
