// The traffic definition files: what they set, the rules for slots, link
// ranges and line types, and the results of broken files.
#include "mapctrl/overlays/traffic/vics_defs.h"

#include <gtest/gtest.h>

#include "mapctrl/overlays/traffic/vics_manager.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "tests/support/sandbox.h"
#include "tests/support/synthetic_world.h"

using namespace plat::literals;

namespace {

// Parses drawing and event definitions from short XML texts and checks what the getters then
// answer. The fixture writes each text into a sandbox folder, loads it into draw_ or events_ and
// reads the result back. draw_ is often loaded several times in one test, so the expectations also
// rely on every load starting from the defaults again. The last test takes the other way in,
// through CVicsManager, which finds the drawing file in the sandbox's Bin folder by itself.
class VicsDefsTest : public testing::Test {
 protected:
  // Uses EXPECT_TRUE because gtest's ASSERT macros do not compile in a function that returns a
  // value; after a failed write the caller goes on and its load fails too.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = box_.Path(name);
    EXPECT_TRUE(plat::fs::WriteFileAtomic(path, text));
    return path;
  }
  // Wraps the body in the root element and returns the loader's status, 0 for success. The same
  // d.xml is replaced on each call, and the temporary path string lives until Load returns.
  int LoadDraw(const std::string& body) {
    return draw_.Load(Write("d.xml", "<?xml version=\"1.0\"?><QVicsDraw>" + body + "</QVicsDraw>").c_str());
  }
  // The position in the returned vector is the slot number and the value is the link held there;
  // 255 marks a slot without a link.
  std::vector<int> Slots() const {
    std::vector<int> s;
    for (int i = 0; i < 4; ++i) s.push_back(draw_.GetDrawSlot(i));
    return s;
  }

  pntest::Sandbox box_;
  CVicsDrawDef draw_;
  CVicsEventDef events_;
};

TEST_F(VicsDefsTest, WorldDefinitionsLoad) {
  ASSERT_EQ(0, draw_.Load(Write("QVicsDraw.xml", pntest::WorldTrafficDrawDefinition()).c_str()));
  EXPECT_EQ("1.0", draw_.FormatVersion().value_or(""));
  EXPECT_EQ(1, draw_.Edt());
  EXPECT_EQ(1, draw_.EmphasisInterval());
  EXPECT_EQ(12, draw_.ArrowSize());
  EXPECT_EQ('j', draw_.ArrowHighest());
  EXPECT_EQ(2, draw_.ShadowOffset());
  const tagSVICSLINESTYLE* jam = draw_.FindLineStyle(3);
  ASSERT_NE(nullptr, jam);
  EXPECT_EQ(RGB(220, 0, 0), jam->lineColor);
  EXPECT_EQ(1, jam->emphasis);
  EXPECT_EQ(5, jam->WidthAt('h'));
  EXPECT_EQ(1, jam->WidthAt('q'));
  EXPECT_EQ(0, jam->OffsetAt('q'));
  EXPECT_EQ('l', draw_.GetLinkRule(2).highest);
  ASSERT_EQ(0, events_.Load(Write("QVicsEvent.xml", pntest::WorldTrafficEventDefinition()).c_str()));
  tagSVICSEVENTITEM e;
  // The pair 3, 4 is known as a restriction only: looking it up among the events below finds
  // nothing.
  ASSERT_TRUE(events_.FindRestriction(3, 4, &e));
  EXPECT_EQ("通行止め"_sjv, e.detailName);
  EXPECT_EQ(5, e.symbol);
  EXPECT_FALSE(events_.FindEvent(3, 4, &e));
  CVicsEventDef::FreeItem(&e);
  // A freed item has the symbol -1, so 0 must not be taken as the mark of an empty item.
  EXPECT_EQ(-1, e.symbol);
}

TEST_F(VicsDefsTest, SlotsRangesTypesAndColours) {
  EXPECT_EQ((std::vector<int>{3, 2, 1, 0}), Slots());
  // The text is the slot counted from 1 and Link is what goes into it: link 1 goes to slot index
  // 2, where the default order already has it.
  ASSERT_EQ(0, LoadDraw("<Draw Link=\"1\">3</Draw>"));
  EXPECT_EQ((std::vector<int>{3, 2, 1, 0}), Slots());
  ASSERT_EQ(0, LoadDraw("<Draw Link=\"1\">3</Draw><Draw Link=\"3\">4</Draw>"));
  // Link 3 moves to slot index 3. A link may stand in one slot only, so its old place, index 0,
  // becomes 255, and link 0 is pushed out.
  EXPECT_EQ((std::vector<int>{255, 2, 1, 3}), Slots());
  // Link 4 and slot 5 are both outside their ranges. Such entries are skipped without failing the
  // load, and the 255 of the load before is gone.
  ASSERT_EQ(0, LoadDraw("<Draw Link=\"4\">1</Draw><Draw Link=\"1\">5</Draw>"));
  EXPECT_EQ((std::vector<int>{3, 2, 1, 0}), Slots());

  ASSERT_EQ(0, LoadDraw("<Link Code=\"2\"><Disp>1</Disp><DispMax>g</DispMax><DispMin>j</DispMin></Link>"));
  // DispMax and DispMin were given the wrong way round; the rule orders them, so highest is the
  // later letter.
  EXPECT_EQ('j', draw_.GetLinkRule(2).highest);
  EXPECT_EQ('g', draw_.GetLinkRule(2).lowest);
  EXPECT_EQ(0, draw_.GetLinkRule(3).display);  // no rule: codes 0 and 1 only are shown
  EXPECT_EQ(1, draw_.GetLinkRule(1).display);

  // The unknown type Congestion.4 does not fail the load. A Disp of "00" still counts as
  // displayed, and colour parts may be parted by commas or blanks.
  ASSERT_EQ(0, LoadDraw("<Line Type=\"Congestion.4\"><Disp>1</Disp></Line>"
                        "<Line Type=\"Congestion.1\"><Disp>00</Disp><LineColor>255,128,000</LineColor></Line>"
                        "<Line Type=\"Restriction\"><Disp>1</Disp><LineColor>255 128 000</LineColor></Line>"
                        "<Line Type=\"Congestion.2\"><Disp>0</Disp></Line>"));
  EXPECT_EQ(nullptr, draw_.FindLineStyle(5));
  EXPECT_EQ(1, draw_.FindLineStyle(1)->display);
  EXPECT_EQ(RGB(255, 128, 0), draw_.FindLineStyle(1)->lineColor);
  EXPECT_EQ(RGB(255, 128, 0), draw_.FindLineStyle(4)->lineColor);
  EXPECT_EQ(RGB(25, 0, 0), ParseVicsColor("25"));  // a short text: missing parts are none
  // 999 is 0x3E7, and its low byte 0xE7 is 231.
  EXPECT_EQ(RGB(231, 0, 0), ParseVicsColor("999,0"));  // the low byte of 999
}

TEST_F(VicsDefsTest, BrokenFilesLeaveTheDefaults) {
  struct Case {
    std::string text;
    int expected;
  } cases[] = {
      {"<?xml version=\"1.0\"?><Other><ArrowSize>3</ArrowSize></Other>", kVicsDefBadElement},
      {"<?xml version=\"1.0\"?><QVicsDraw/>", kVicsDefEmpty},
      {"<QVicsDraw><ArrowSize>3", kVicsDefNotLoaded},
      {"<QVicsDraw><ArrowSize>3</ArrowSize><Link><Disp>1</Disp></Link></QVicsDraw>", kVicsDefBadElement},
      {"<QVicsDraw><ArrowSize>3</ArrowSize><Line Type=\"Restriction\"><LineWide>3</LineWide></Line></QVicsDraw>",
       kVicsDefBadElement},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, draw_.Load(Write("bad.xml", c.text).c_str())) << c.text;
    // Most of the texts set ArrowSize to 3 before their fault, so 0 shows that values read ahead
    // of the fault are dropped as well.
    EXPECT_EQ(0, draw_.ArrowSize());
    EXPECT_EQ(1, draw_.Edt());
  }
  EXPECT_EQ(kVicsDefNoPath, draw_.Load(nullptr));
  EXPECT_EQ(kVicsDefBadElement,
            events_.Load(Write("e.xml", "<QVicsEvent><Event><Class><Details Code=\"1\">2</Details></Class></Event></QVicsEvent>").c_str()));
}

TEST_F(VicsDefsTest, CgiParamOfTheDisplayedLineTypes) {
  const std::string bin = box_.Path("Bin");
  ASSERT_TRUE(plat::fs::MakeDirectories(bin));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(plat::fs::Join(bin, "QVicsDraw.xml"),
                                        "<QVicsDraw><Line Type=\"Congestion.1\"><Disp>1</Disp></Line>"
                                        "<Line Type=\"Congestion.2\"><Disp>0</Disp></Line>"
                                        "<Line Type=\"Restriction\"><Disp>1</Disp></Line></QVicsDraw>"));
  CVicsManager manager;
  // No path is given, so the file must be in Bin before this call. There is no event definition
  // file here, and the mask does not need one.
  manager.LoadDefinitions(nullptr);
  // Hex digits 1 and 4, counted from 0 on the right, are set: the codes of Congestion.1 and
  // Restriction. Congestion.2 is hidden and leaves digit 2 at 0.
  EXPECT_EQ(0x10010, manager.GetCgiParam());
}

}  // namespace
