/*
 * Runs small XSLT sheets through StyleSheet and checks what comes out, what is refused, and that
 * the input document stays as it was. The fixture gives each test a fresh temporary directory and
 * a parsed two-item list in input_. Run is the usual path: it writes the sheet text to a file
 * there, loads it, transforms input_ and leaves the message in error_ for the assertions to print.
 * Tests that need another input, or one sheet used several times, drive StyleSheet themselves and
 * use WriteFile for the sheets.
 */
#include "platform/xml/xml_transform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/u8_text.h"

using plat::xml::Document;
using plat::xml::StyleSheet;

namespace {

using pntest::U8;

// The start tag is left without its ">", so a test can add namespace declarations before closing
// it; each user has to append the ">" itself. The XML declaration in front means this must be the
// very start of the sheet text.
const std::string kOpen =
    "<?xml version=\"1.0\"?>\n"
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"";
const std::string kClose = "</xsl:stylesheet>\n";

class XmlTransformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so it needs a writable string; dir_ is set
    // only once the directory exists.
    std::string tmpl = ::testing::TempDir() + "pn_xslt_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    // Parsing turns &amp; into a bare & in the tree, so an &amp; found in a result shows that the
    // output was escaped again.
    ASSERT_TRUE(input_.Load(U8(u8"<list><item id=\"1\">東京 &amp; 大阪</item><item id=\"2\">b</item></list>")));
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string WriteFile(const std::string& name, const std::string& content) {
    std::string path = dir_ + "/" + name;
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // its path is handed to a loader. A file of the same name is replaced, so repeated runs can
    // share sheet.xsl.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  // Loads and runs a sheet; true when both worked.
  bool Run(const std::string& sheet, std::string& out, std::string_view encoding = "Shift_JIS") {
    // A new sheet for each run keeps a failed load from influencing the next case. When loading
    // fails, out is left untouched.
    StyleSheet s;
    if (!s.LoadFile(WriteFile("sheet.xsl", sheet))) {
      error_ = s.Error();
      return false;
    }
    bool ok = s.Transform(input_, encoding, out);
    // Taken on success as well, so error_ belongs to the latest run and not to an earlier failure.
    error_ = s.Error();
    return ok;
  }
  std::string dir_, error_;
  Document input_;
};

// The encoding argument decides the declared name, not the sheet's xsl:output: the first sheet
// asks for UTF-16, Run passes Shift_JIS by default, and Shift_JIS is expected, although the bytes
// are UTF-8.
TEST_F(XmlTransformTest, OutputIsUtf8UnderTheDeclaredName) {
  struct Case {
    std::string output, expectedStart;
  } cases[] = {
      {"<xsl:output method=\"xml\" encoding=\"UTF-16\"/>", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<r>"},
      {"<xsl:output method=\"xml\" omit-xml-declaration=\"yes\"/>", "<r>"},
      {"<xsl:output method=\"html\" encoding=\"ISO-8859-1\"/>", "<r>"},
  };
  for (const Case& c : cases) {
    std::string out;
    ASSERT_TRUE(Run(kOpen + ">" + c.output +
                        "<xsl:template match=\"/\"><r><xsl:value-of select=\"list/item[1]\"/></r></xsl:template>" +
                        kClose,
                    out))
        << error_;
    // With position 0, rfind can match only at the very start, so this is a prefix test.
    EXPECT_EQ(out.rfind(c.expectedStart, 0), 0u) << out;
    EXPECT_NE(out.find(U8(u8"東京 &amp; 大阪")), std::string::npos) << out;  // UTF-8 bytes, escaped
  }
  // An HTML page with a head gets a content-type under the declared name.
  std::string out;
  ASSERT_TRUE(Run(kOpen +
                      "><xsl:output method=\"html\"/><xsl:template match=\"/\"><html><head><title>t</title>"
                      "</head><body><xsl:value-of select=\"list/item[1]\"/></body></html></xsl:template>" +
                      kClose,
                  out));
  EXPECT_NE(out.find("charset=Shift_JIS"), std::string::npos) << out;
  EXPECT_NE(out.find(U8(u8"東京 &amp; 大阪")), std::string::npos) << out;
  // The text method writes the text alone.
  ASSERT_TRUE(Run(kOpen +
                      "><xsl:output method=\"text\"/><xsl:template match=\"/\">"
                      "<xsl:for-each select=\"list/item\"><xsl:value-of select=\"@id\"/>,</xsl:for-each>"
                      "</xsl:template>" +
                      kClose,
                  out, ""));
  // Ids 1 and 2, each followed by a comma. Full equality also rules out a declaration, or remains
  // of the HTML page that out held before.
  EXPECT_EQ(out, "1,2,");
}

TEST_F(XmlTransformTest, InputIsNeverChanged) {
  Document doc;
  ASSERT_TRUE(doc.Load("<list> <item> a </item> <item/> </list>", {true}));
  std::string before, after, out;
  ASSERT_TRUE(doc.Serialize(before));
  StyleSheet s;
  ASSERT_TRUE(s.LoadFile(WriteFile("strip.xsl", kOpen +
                                                    "><xsl:strip-space elements=\"*\"/>"
                                                    "<xsl:template match=\"/\"><xsl:copy-of select=\".\"/>"
                                                    "</xsl:template>" +
                                                    kClose)));
  ASSERT_TRUE(s.Transform(doc, "", out));
  ASSERT_TRUE(s.Transform(doc, "", out));  // a sheet runs any number of times
  ASSERT_TRUE(doc.Serialize(after));
  EXPECT_EQ(before, after);
  // strip-space drops text nodes made only of white space, so the blanks around the items are gone
  // from the output, while " a " keeps its spaces because it has a letter in it.
  EXPECT_NE(out.find("<list><item> a </item><item/></list>"), std::string::npos) << out;
}

// One StyleSheet goes through four failed loads, each stopping for a different reason: no file,
// XML that is not well formed, well-formed XML that is no style sheet, and a real sheet whose
// match pattern does not parse.
TEST_F(XmlTransformTest, BrokenSheetsFailToLoad) {
  StyleSheet s;
  std::string out;
  EXPECT_FALSE(s.LoadFile(dir_ + "/missing.xsl"));
  EXPECT_FALSE(s.LoadFile(WriteFile("a.xsl", "<xsl:stylesheet")));
  EXPECT_FALSE(s.LoadFile(WriteFile("b.xsl", "<plain>not a style sheet</plain>")));
  EXPECT_FALSE(s.LoadFile(WriteFile("c.xsl", kOpen + "><xsl:template match=\"[\"/>" + kClose)));
  EXPECT_FALSE(s.Transform(input_, "", out));  // nothing loaded
  EXPECT_FALSE(s.Error().empty());
}

// What a style sheet may not do: each attempt fails the load or the
// transform, and nothing is written.
TEST_F(XmlTransformTest, SheetsCannotWriteReadOrReachTheNetwork) {
  // The test itself does not create this file, so its existence after a case means that the sheet
  // wrote it.
  const std::string target = dir_ + "/written.txt";
  WriteFile("secret.txt", "SECRET");
  // A valid sheet that really exists, so the cases naming it cannot fail merely because the file
  // is absent or malformed.
  WriteFile("other.xsl", kOpen + "><xsl:template name=\"x\"/>" + kClose);
  const std::string tmpl = "<xsl:template match=\"/\">";
  struct Case {
    std::string what, sheet;
  } cases[] = {
      {"exsl:document", kOpen + " xmlns:exsl=\"http://exslt.org/common\" extension-element-prefixes=\"exsl\">" + tmpl +
                            "<exsl:document href=\"" + target + "\">x</exsl:document><r/></xsl:template>" + kClose},
      {"xsl:document",
       kOpen + ">" + tmpl + "<xsl:document href=\"" + target + "\">x</xsl:document><r/></xsl:template>" + kClose},
      {"xsl:result-document 1.0", kOpen + ">" + tmpl + "<xsl:result-document href=\"" + target +
                                      "\">x</xsl:result-document><r/></xsl:template>" + kClose},
      {"xsl:result-document 2.0",
       "<xsl:stylesheet version=\"2.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">" + tmpl +
           "<xsl:result-document href=\"" + target + "\">x</xsl:result-document><r/></xsl:template>" + kClose},
      {"saxon:output", kOpen + " xmlns:saxon=\"http://icl.com/saxon\" extension-element-prefixes=\"saxon\">" + tmpl +
                           "<saxon:output href=\"" + target + "\">x</saxon:output><r/></xsl:template>" + kClose},
      {"document() over http",
       kOpen + ">" + tmpl + "<r><xsl:copy-of select=\"document('http://127.0.0.1:9/x.xml')\"/></r></xsl:template>" +
           kClose},
      {"document() of another file", kOpen + ">" + tmpl + "<r><xsl:copy-of select=\"document('" + dir_ +
                                         "/other.xsl')\"/></r></xsl:template>" + kClose},
      {"document() over a file URL", kOpen + ">" + tmpl + "<r><xsl:copy-of select=\"document('file://" + dir_ +
                                         "/other.xsl')\"/></r></xsl:template>" + kClose},
      {"xsl:import of another file",
       kOpen + "><xsl:import href=\"other.xsl\"/>" + tmpl + "<r/></xsl:template>" + kClose},
      {"xsl:include over http",
       kOpen + "><xsl:include href=\"http://127.0.0.1:9/x.xsl\"/>" + tmpl + "<r/></xsl:template>" + kClose},
  };
  for (const Case& c : cases) {
    std::string out;
    // Run is false when either step fails, so a case passes whether the sheet is refused at load
    // or during the transform.
    EXPECT_FALSE(Run(c.sheet, out)) << c.what << ": " << out;
    EXPECT_FALSE(error_.empty()) << c.what;
    EXPECT_FALSE(std::filesystem::exists(target)) << c.what;
  }
  // The sheet may read itself.
  std::string out;
  EXPECT_TRUE(Run(
      kOpen + ">" + tmpl + "<r><xsl:value-of select=\"count(document('')/*/*)\"/></r></xsl:template>" + kClose, out))
      << error_;
  EXPECT_NE(out.find("<r>1</r>"), std::string::npos) << out;
}

// The sheet spells out its own beginning because a DOCTYPE has to stand between the XML
// declaration and the root element, which kOpen joins together.
TEST_F(XmlTransformTest, SheetDtdAndEntitiesAreNotLoaded) {
  // An external entity naming a local file and a DTD on the network: the
  // sheet loads without either, and the file's text never appears.
  const std::string sheet =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE xsl:stylesheet SYSTEM \"http://127.0.0.1:9/x.dtd\" [\n"
      "<!ENTITY secret SYSTEM \"file://" +
      dir_ +
      "/secret.txt\">]>\n"
      "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
      "<xsl:template match=\"/\"><r>[&secret;]</r></xsl:template>" +
      kClose;
  // Written before the run, so the entity names a real file whose text would be found in the
  // output if it were expanded.
  WriteFile("secret.txt", "SECRET");
  std::string out;
  if (Run(sheet, out)) {
    EXPECT_EQ(out.find("SECRET"), std::string::npos) << out;
  }
}

}  // namespace
