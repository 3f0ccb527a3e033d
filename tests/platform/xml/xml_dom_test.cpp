/*
 * Exercises the XML document and node classes on text held in memory and on files in a scratch
 * directory. Input goes through Load or LoadFile, and the tests then read the tree through node
 * handles, where an empty handle tests false and stands for "not found". Other cases build a tree
 * from CreateElement and ImportNode, save it and compare both the raw bytes and the reloaded tree.
 * Text passes in and out of nodes as UTF-8 whatever encoding the document declares, so expected
 * values are UTF-8 and only file contents are CP932.
 */
#include "platform/xml/xml_dom.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/text/text.h"
#include "tests/support/u8_text.h"

using plat::xml::Document;
using plat::xml::FindSingleChild;
using plat::xml::Node;
using plat::xml::NodeType;

namespace {

using pntest::U8;

// Gives each test a fresh directory of its own, removed with everything in it afterwards, so files
// written by one test can't be seen by another.
class XmlDomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = ::testing::TempDir() + "pn_xml_test_XXXXXX";
    // mkdtemp overwrites the six X characters in place, so it needs the string's writable buffer,
    // and the path is copied to dir_ only after the call.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string WriteFile(const std::string& name, const std::string& content) {
    std::string path = dir_ + "/" + name;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a caller can open the path.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  std::string dir_;
};

TEST_F(XmlDomTest, NamesCompareWithoutCaseAndTwiceCountsAsMissing) {
  Document doc;
  ASSERT_TRUE(doc.Load("<Root><GPOI/><Name>a</Name><name>b</name><pos>x</pos></Root>"));
  Node root = doc.Root();
  EXPECT_TRUE(root.NameIs("root"));
  EXPECT_TRUE(FindSingleChild(root, "gpoi"));
  EXPECT_FALSE(FindSingleChild(root, "name"));  // Name and name are the same name
  EXPECT_EQ(FindSingleChild(root, "POS").Text(), "x");
  EXPECT_FALSE(FindSingleChild(root, "missing"));
}

TEST_F(XmlDomTest, AttributesKeepDocumentOrder) {
  Document doc;
  ASSERT_TRUE(doc.Load("<r xmlns=\"urn:x\" model=\"m\" version=\"1.0\"/>"));
  auto attrs = doc.Root().Attributes();
  // Three attributes are written but two come back: the xmlns declaration isn't listed, so "model"
  // is at index 0.
  ASSERT_EQ(attrs.size(), 2u);
  EXPECT_EQ(attrs[0].name, "model");
  EXPECT_EQ(attrs[1].value, "1.0");
}

TEST_F(XmlDomTest, WhiteSpaceNodesDroppedAndTextTrimmed) {
  const std::string xml = "<r>\n  <a>  one\n two \r\n</a>\n  <!-- c -->\n  <b><![CDATA[ x ]]> y </b>\n</r>";
  Document doc;
  ASSERT_TRUE(doc.Load(xml));
  auto kids = doc.Root().ChildNodes();
  ASSERT_EQ(kids.size(), 3u);  // a, the comment, b
  EXPECT_EQ(kids[0].Text(), "one\n two");
  EXPECT_EQ(kids[1].Type(), NodeType::Comment);
  EXPECT_EQ(kids[1].Name(), "#comment");
  // Trimming applies to the joined text, not to each piece: " x " and " y " join to " x  y ", and
  // the two inner spaces survive.
  EXPECT_EQ(kids[2].Text(), "x  y");
  Document kept;
  ASSERT_TRUE(kept.Load(xml, {.preserveWhiteSpace = true}));
  // The three nodes from before plus four runs of white space: before a, on either side of the
  // comment, and after b.
  EXPECT_EQ(kept.Root().ChildNodes().size(), 7u);
}

TEST_F(XmlDomTest, ShiftJisIsReadAsCp932) {
  // 0x5C is a backslash in CP932 (a yen sign in plain Shift_JIS), 0x8740 is
  // the circled one of the NEC row, 0xB1 a half-width katakana.
  std::string body = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r><a>C:\\dir</a><b>";
  body += "\x87\x40\xB1";
  body += "</b><c>";
  // Long runs of half-width katakana make the codec work in many pieces.
  std::string kana(200000, '\xB1');
  body += kana + "</c></r>";
  Document doc;
  ASSERT_TRUE(doc.Load(body)) << doc.Error();
  EXPECT_EQ(FindSingleChild(doc.Root(), "a").Text(), "C:\\dir");
  EXPECT_EQ(FindSingleChild(doc.Root(), "b").Text(), U8(u8"①ｱ"));
  std::string c = FindSingleChild(doc.Root(), "c").Text();
  // A half-width katakana is one byte in CP932 and three in UTF-8, so 200000 bytes become 600000.
  // The conversion back then shows that no character was lost or changed where pieces meet.
  EXPECT_EQ(c.size(), kana.size() * 3);
  EXPECT_EQ(plat::text::FromUtf8(c), kana);
}

TEST_F(XmlDomTest, WindowsNamesOfTheEncodingAreAccepted) {
  for (const char* name : {"CP932", "Windows-31J", "shift_jis", "SJIS"}) {
    std::string xml = std::string("<?xml version=\"1.0\" encoding=\"") + name + "\"?><r>\x82\xA0</r>";
    Document doc;
    ASSERT_TRUE(doc.Load(xml)) << name << ": " << doc.Error();
    EXPECT_EQ(doc.Root().Text(), U8(u8"あ")) << name;
  }
}

TEST_F(XmlDomTest, ExternalEntitiesAreNeverRead) {
  std::string secret = WriteFile("secret.txt", "TOPSECRET");
  // Four ways to point outside the document: a general entity, an external subset, a parameter
  // entity and a public DTD with a network address. Each must still load, with the reference
  // adding nothing, so "a&x;b" reads "ab".
  const std::string cases[] = {
      "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret + "\">]><r>a&x;b</r>",
      "<!DOCTYPE r SYSTEM \"file://" + secret + "\"><r>ab</r>",
      "<!DOCTYPE r [<!ENTITY % p SYSTEM \"file://" + secret + "\"> %p;]><r>ab</r>",
      "<!DOCTYPE poix PUBLIC \"-//MOSTEC//POIXV2.0//EN\" \"http://127.0.0.1:9/poix.dtd\"><r>ab</r>",
  };
  for (const std::string& xml : cases) {
    Document doc;
    ASSERT_TRUE(doc.Load(xml)) << xml << ": " << doc.Error();
    EXPECT_EQ(doc.Root().Text(), "ab") << xml;
    std::string out;
    ASSERT_TRUE(doc.Serialize(out));
    EXPECT_EQ(out.find("TOPSECRET"), std::string::npos) << xml;
  }
  // An external entity inside an attribute is not well-formed.
  Document bad;
  EXPECT_FALSE(bad.Load("<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret + "\">]><r a=\"&x;\"/>"));
}

TEST_F(XmlDomTest, MalformedInputReportsLine) {
  Document doc;
  EXPECT_FALSE(doc.Load("<r>\n<a>\n</r>"));
  // The error is noticed at the closing tag that doesn't match the open a, which is on the third
  // line.
  EXPECT_EQ(doc.ErrorLine(), 3);
  EXPECT_FALSE(doc.Error().empty());
  EXPECT_FALSE(doc.Root());
  EXPECT_FALSE(doc.Load(""));
  EXPECT_FALSE(doc.LoadFile(dir_ + "/none.xml"));
}

TEST_F(XmlDomTest, BuildSaveAsShiftJisAndReadBack) {
  Document doc;
  doc.SetEncoding("Shift_JIS");
  Node root = doc.CreateElement("verdel");
  ASSERT_TRUE(doc.SetRoot(root));
  ASSERT_TRUE(root.SetAttribute("version", "1.0"));
  // This has to come before nb is appended, since SetText replaces all the children an element
  // has.
  ASSERT_TRUE(root.SetText("\r\n\t"));
  Node nb = doc.CreateElement("nb");
  ASSERT_TRUE(nb.SetText(U8(u8"東京\\駅 é <&>\"")));
  ASSERT_TRUE(root.AppendChild(nb));
  std::string path = dir_ + "/out.xml";
  ASSERT_TRUE(doc.Save(path));

  std::string bytes;
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>", 0), 0u);
  // The last character is the byte pair 0x89 0x77, and 0x77 is the letter w in the literal.
  EXPECT_NE(bytes.find("\x93\x8C\x8B\x9E\\\x89w"), std::string::npos);  // CP932 bytes, backslash kept
  EXPECT_NE(bytes.find("&#233;"), std::string::npos);                    // not in CP932
  Document back;
  ASSERT_TRUE(back.LoadFile(path)) << back.Error();
  EXPECT_EQ(FindSingleChild(back.Root(), "nb").Text(), U8(u8"東京\\駅 é <&>\""));
  EXPECT_EQ(back.Root().Attributes()[0].value, "1.0");
}

TEST_F(XmlDomTest, NodesMoveBetweenDocumentsOnlyAsCopies) {
  Document src;
  ASSERT_TRUE(src.Load("<r><gpoi><poi><name><nb>n</nb></name></poi></gpoi></r>"));
  Node gpoi = FindSingleChild(src.Root(), "gpoi");
  Document dst;
  Node root = dst.CreateElement("root");
  dst.SetRoot(root);
  EXPECT_FALSE(root.AppendChild(gpoi));  // another document's node
  Node copy = dst.ImportNode(gpoi, true);
  ASSERT_TRUE(copy);
  // An imported copy belongs to the new document but hangs nowhere until it is appended.
  EXPECT_FALSE(copy.Parent());
  ASSERT_TRUE(root.AppendChild(copy));
  EXPECT_FALSE(root.AppendChild(copy));  // already linked
  EXPECT_EQ(copy.Text(), "n");
  Node shallow = dst.ImportNode(gpoi, false);
  EXPECT_FALSE(shallow.HasChildNodes());
}

TEST_F(XmlDomTest, RemovedAndReplacedNodesStayUsable) {
  Document doc;
  ASSERT_TRUE(doc.Load("<r><a><b>x</b></a><c/></r>"));
  Node root = doc.Root();
  Node a = FindSingleChild(root, "a");
  Node b = FindSingleChild(a, "b");
  ASSERT_TRUE(root.SetText("t"));  // a and c leave the tree
  EXPECT_EQ(root.Text(), "t");
  EXPECT_FALSE(a.Parent());
  EXPECT_EQ(b.Text(), "x");
  EXPECT_FALSE(b.AppendChild(a));  // a node cannot hold its own ancestor
  // AppendChild refuses a node that is still linked, so b has to leave a before it can go under
  // root.
  ASSERT_TRUE(a.RemoveChild(b));
  ASSERT_TRUE(root.AppendChild(b));
  EXPECT_EQ(root.Text(), "tx");
  // Importing from the same document gives an unlinked copy of the text node "x", leaving b's own
  // text in place.
  Node t = doc.ImportNode(FindSingleChild(root, "b").ChildNodes()[0], false);
  ASSERT_TRUE(t);
  // With b gone the text "t" is root's last child again, which is what lets the next append merge.
  ASSERT_TRUE(root.RemoveChild(b));
  ASSERT_TRUE(root.AppendChild(t));  // merges into the text "t"
  EXPECT_EQ(root.Text(), "tx");
  // The handle still reads its own "x" although its text has been merged into the neighbour.
  EXPECT_EQ(t.Text(), "x");
}

}  // namespace
