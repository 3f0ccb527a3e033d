// The streaming reader against the whole document: the same nodes, the
// same safety, the same verdict on broken input, wherever its pieces end.
#include "platform/xml/xml_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using plat::xml::Document;
using plat::xml::Node;
using plat::xml::NodeType;
using plat::xml::StreamReader;

namespace {

// The bytes of a text in pieces of at most `piece` bytes.
plat::xml::ByteSource Pieces(const std::string& text, std::size_t piece) {
  auto at = std::make_shared<std::size_t>(0);
  return [text, piece, at](char* out, std::size_t n) -> std::ptrdiff_t {
    const std::size_t k = std::min({n, piece, text.size() - *at});
    text.copy(out, k, *at);
    *at += k;
    return static_cast<std::ptrdiff_t>(k);
  };
}

// Each child of the root as the reader takes it, serialised, or the
// reader's verdict.
std::vector<std::string> ReadChildren(const std::string& text, std::size_t piece, bool* wellFormed) {
  StreamReader reader(Pieces(text, piece));
  std::vector<std::string> out;
  bool more = reader.Next();
  while (more && !(reader.Depth() == 0 && reader.Type() == NodeType::Element)) more = reader.Next();
  for (more = more && reader.Next(); more && reader.Depth() >= 1; more = reader.Skip()) {
    Document doc;
    const Node n = reader.Take(doc);
    if (!n) break;
    out.push_back(n.Name() + "=" + n.Text());
  }
  *wellFormed = !reader.Failed() && reader.Finish();
  return out;
}

std::vector<std::string> LoadChildren(const std::string& text, bool* wellFormed) {
  Document doc;
  std::vector<std::string> out;
  *wellFormed = doc.Load(text);
  if (*wellFormed)
    for (const Node& n : doc.Root().ChildNodes()) out.push_back(n.Name() + "=" + n.Text());
  return out;
}

TEST(XmlStreamReader, MeetsTheNodesOfTheWholeDocumentInAnyPieces) {
  const std::string cases[] = {
      "<r a='1'>\n  <x>one<!-- c -->two</x>\n  text &amp; more<![CDATA[ cd ]]>\n<?pi d?><y/>\n</r>",
      "<!DOCTYPE r [<!ENTITY e 'ent'>]><!-- before --><r>a&e;b<x>&e;</x></r><!-- after -->",
      "<?xml version='1.0' encoding='Shift_JIS'?><r><n>\x93\x8c\x8b\x9e</n></r>",
      "<r><x></r>",
      "<r><x/></r><extra/>",
      "<r>",
      "",
  };
  for (const std::string& text : cases) {
    bool loaded = false;
    const std::vector<std::string> whole = LoadChildren(text, &loaded);
    for (std::size_t piece : {1, 2, 3, 7, 4096}) {
      bool read = false;
      const std::vector<std::string> streamed = ReadChildren(text, piece, &read);
      EXPECT_EQ(read, loaded) << text << " in pieces of " << piece;
      if (loaded) EXPECT_EQ(streamed, whole) << text << " in pieces of " << piece;
    }
  }
}

// A part larger than the reader's limit is refused as soon as the reader
// has read that much of it: the document counts as broken there, and no
// more of it is read or held. Parts within the limit are taken as before.
TEST(XmlStreamReader, APartPastTheLimitIsRefusedWithoutReadingOn) {
  std::string huge = "<r><small>s</small><big>";
  for (int i = 0; i < 2000000; ++i) huge += "<e/>";  // 8 MB of elements
  huge += "</big><after/></r>";
  auto handed = std::make_shared<std::size_t>(0);
  const plat::xml::ByteSource pieces = Pieces(huge, 4096);
  StreamReader reader([&, pieces](char* out, std::size_t n) {
    const std::ptrdiff_t got = pieces(out, n);
    *handed += static_cast<std::size_t>(std::max<std::ptrdiff_t>(got, 0));
    return got;
  });
  reader.SetTakeLimit(64 * 1024);
  bool more = reader.Next();
  while (more && !(reader.Depth() == 0 && reader.Type() == NodeType::Element)) more = reader.Next();
  ASSERT_TRUE(more && reader.Next());
  Document doc;
  EXPECT_EQ(reader.Take(doc).Text(), "s");
  ASSERT_TRUE(reader.Skip());
  ASSERT_TRUE(reader.NameIs("big"));
  EXPECT_FALSE(reader.Take(doc));
  EXPECT_TRUE(reader.Failed());
  EXPECT_EQ(reader.Error(), "a part of the document is larger than 65536 bytes");
  EXPECT_FALSE(reader.Finish());
  EXPECT_LT(*handed, 256u * 1024) << "read on past the limit";
}

TEST(XmlStreamReader, ExternalEntitiesAndDtdsAreNeverRead) {
  std::string dir = ::testing::TempDir() + "pn_xml_reader_XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string secret = dir + "/secret.txt";
  std::ofstream(secret) << "TOPSECRET";
  const std::string cases[] = {
      "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret + "\">]><r><t>a&x;b</t></r>",
      "<!DOCTYPE r SYSTEM \"file://" + secret + "\"><r><t>ab</t></r>",
      "<!DOCTYPE r [<!ENTITY % p SYSTEM \"file://" + secret + "\"> %p;]><r><t>ab</t></r>",
      "<!DOCTYPE poix PUBLIC \"-//MOSTEC//POIXV2.0//EN\" \"http://127.0.0.1:9/poix.dtd\"><r><t>ab</t></r>",
  };
  for (const std::string& text : cases) {
    bool read = false;
    EXPECT_EQ(ReadChildren(text, 5, &read), std::vector<std::string>{"t=ab"}) << text;
    EXPECT_TRUE(read) << text;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
