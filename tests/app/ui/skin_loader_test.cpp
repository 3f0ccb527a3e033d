// Loading skin definitions: frame parts, values, lists, result codes and
// the reload that keeps the skin whole.
#include <cstring>

#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/ui/ui_test_util.h"

using namespace plat::literals;

namespace uitest {
namespace {

// Writes small skin folders to disk, loads them with LoadSkin and compares the skin's fields,
// lists and result codes with what the XML said. MakeSkin puts the frame images first, because a
// load without all eight is refused, and each test adds the elements it is about. Bitmaps that
// loading has to find are written after MakeSkin and before LoadSkin. Tests that load twice into
// the same skin_ check what passes from one load to the next: lists are replaced, values the new
// skin does not name stay, and a failed load leaves the skin as it was.
#define EXPECT_RECT(r, l, t, rr, b) EXPECT_TRUE(Same((r), RECT{(l), (t), (rr), (b)})) << (r).left << "," << (r).top << "," << (r).right << "," << (r).bottom

class SkinLoaderTest : public UiTest {
 protected:
  // A skin folder with the eight frame images and `body` after them.
  std::string MakeSkin(const std::string& name, std::u8string_view body, int frames = 8) {
    // A frames value below 8 makes a skin that LoadSkin refuses on purpose. The folder is returned
    // without a trailing separator, which callers add themselves where they need one.
    const std::string folder = Folder(name);
    std::u8string xml = FrameImages(folder, frames);
    xml += body;
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(WriteSkinXml(folder, xml));
    return folder;
  }
};

TEST_F(SkinLoaderTest, EightFrameImagesGiveThePartsOfTheTableWithOrWithoutTrailingSeparator) {
  const std::string folder = MakeSkin("a", u8"");
  ASSERT_EQ(skin_.LoadSkin(folder.c_str()), 0);
  // The separator is added by the load, so paths can be made by simply appending a file name. The
  // second load further down passes a folder that already ends in one and must not get another.
  EXPECT_EQ(skin_.skinFolder, folder + "\\");
  // Sizes (w x h): 10x20, 30x22, 12x24, 9x40, 11x41, 10x8, 31x7, 12x6.
  EXPECT_RECT(skin_.GetFramePartRect(0), 0, 0, 10, 20);
  EXPECT_RECT(skin_.GetFramePartRect(1), 10, 0, 40, 22);
  EXPECT_RECT(skin_.GetFramePartRect(2), 40, 0, 52, 24);
  EXPECT_RECT(skin_.GetFramePartRect(3), 0, 20, 9, 60);
  // Part 4 starts at x = 40, the right edge of part 1, and at y = 20, level with part 3. It does
  // not start below part 2, whose bottom is 24.
  EXPECT_RECT(skin_.GetFramePartRect(4), 40, 20, 51, 61);
  EXPECT_RECT(skin_.GetFramePartRect(5), 0, 60, 10, 68);
  EXPECT_RECT(skin_.GetFramePartRect(6), 10, 60, 41, 67);
  // Part 7 takes its left from the right edge of part 6 (41) and its top from the bottom of part 4
  // (61); 12 x 6 then ends at 53, 67.
  EXPECT_RECT(skin_.GetFramePartRect(7), 41, 61, 53, 67);
  // The frame ends at the lower right corner of part 7. It is no union of the parts: part 5
  // reaches down to 68.
  EXPECT_RECT(skin_.GetFrameRect(), 0, 0, 53, 67);
  // The inner area lies between the edge parts: right of part 3 (9), below part 1 (22), left of
  // part 4 (40) and above part 6 (60).
  EXPECT_RECT(skin_.GetFrameClientRect(), 9, 22, 40, 60);
  const char* path = nullptr;
  ASSERT_EQ(skin_.GetBGImageFile(3, &path), 0);
  EXPECT_EQ(std::string(path), folder + "\\frame3.bmp");

  CSkinData other;
  ASSERT_EQ(other.LoadSkin((folder + "\\").c_str()), 0);
  EXPECT_EQ(other.skinFolder, skin_.skinFolder);
  EXPECT_RECT(other.GetFrameRect(), 0, 0, 53, 67);
}

TEST_F(SkinLoaderTest, ResultCodesOfFailingLoads) {
  EXPECT_EQ(skin_.LoadSkin(nullptr), 4);
  // Too few frame images have two codes: seven give 5, none at all gives 4, the same number as a
  // null folder.
  EXPECT_EQ(skin_.LoadSkin(MakeSkin("seven", u8"", 7).c_str()), 5);
  EXPECT_EQ(skin_.LoadSkin(MakeSkin("none", u8"<Vn_Frame/>", 0).c_str()), 4);
  EXPECT_EQ(skin_.LoadSkin(Folder("missing").c_str()), kSkinXmlLoadFailed);

  const std::string broken = Folder("broken");
  // Vn_Frame is never closed, so the file exists but does not parse. The code is the same as for a
  // folder that is not there.
  ASSERT_TRUE(plat::fs::WriteFileAtomic(broken + "/Vn-XML.xml", "<Vn_Skin><Vn_Frame></Vn_Skin>"));
  EXPECT_EQ(skin_.LoadSkin(broken.c_str()), kSkinXmlLoadFailed);

  const std::string empty = Folder("empty");
  ASSERT_TRUE(plat::fs::WriteFileAtomic(empty + "/Vn-XML.xml", "<Vn_Skin></Vn_Skin>"));
  EXPECT_EQ(skin_.LoadSkin(empty.c_str()), kSkinNoNodes);

  // A frame image that is not a bitmap, and one whose entry is empty.
  const std::string bad = MakeSkin("bad", u8"");
  // Overwrites the good image MakeSkin wrote. All eight entries are still listed, so the count is
  // right and the load fails on the contents of this file.
  ASSERT_TRUE(plat::fs::WriteFileAtomic(bad + "/frame5.bmp", "not a bitmap"));
  EXPECT_EQ(skin_.LoadSkin(bad.c_str()), 6);
  const std::string blank = Folder("blank");
  ASSERT_TRUE(WriteSkinXml(blank, u8"<Vn_BGImageList><Vn_BGImage></Vn_BGImage></Vn_BGImageList>"));
  EXPECT_EQ(skin_.LoadSkin(blank.c_str()), kSkinEmptyFramePath);
}

TEST_F(SkinLoaderTest, ColoursAndIntegersReadAsTheValueTypesSay) {
  // The text is red, green, blue, while a COLORREF has red in its lowest byte, so FF8000 becomes
  // 0x0080FF. Each pair is read up to its first character that is no hex digit: G0 gives 0 and 1G
  // gives 1. Missing digits count as nothing, so F alone is 0x0F and the other two parts are 0.
  struct Case {
    const char* text;
    COLORREF color;
  } colors[] = {
      {"FF8000", 0x0080FF}, {"0a0B0c", 0x0C0B0A}, {"G01234", RGB(0, 0x12, 0x34)},
      {"1G2345", RGB(1, 0x23, 0x45)}, {"FF80", RGB(0xFF, 0x80, 0)}, {"F", RGB(0xF, 0, 0)}, {"", 0},
  };
  for (const Case& c : colors) EXPECT_EQ(ReadSkinColor(c.text), c.color) << c.text;
  // Leading blanks and a sign are accepted and reading stops at the first other character, so 12 3
  // is 12. Text without a number gives 0, and a number too large for an int is held at the largest
  // int.
  struct IntCase {
    const char* text;
    int value;
  } ints[] = {{"  42", 42}, {"-7x", -7}, {"+3", 3}, {"abc", 0}, {"", 0}, {"12 3", 12}, {"99999999999", 2147483647}};
  for (const IntCase& c : ints) EXPECT_EQ(ReadSkinInt(c.text), c.value) << c.text;
}

TEST_F(SkinLoaderTest, ValuesOfEveryGroupAreStored) {
  // The enclosing element decides where a value goes. Vn_3DColor inside Vn_DialogBG sets the
  // dialog's edge colours and inside Vn_ボタン the button's; Vn_TextColor likewise means the button's
  // text there and the general text when it stands alone.
  const std::string folder = MakeSkin("values", u8"<!-- comments and unknown elements are skipped --> "
      u8"<Vn_Unknown><Vn_SizeX>5</Vn_SizeX></Vn_Unknown> "
      u8"<Vn_DialogBG><Vn_ダイアログ背景>FF8000</Vn_ダイアログ背景> "
      u8"<Vn_3DColor><Vn_HILIGHT>010203</Vn_HILIGHT><Vn_LIGHT>040506</Vn_LIGHT> "
      u8"<Vn_SHADOW>070809</Vn_SHADOW><Vn_DKSHADOW>0A0B0C</Vn_DKSHADOW></Vn_3DColor></Vn_DialogBG> "
      u8"<Vn_ボタン><Vn_ボタン標準色>111111</Vn_ボタン標準色><Vn_ボタン選択色>222222</Vn_ボタン選択色> "
      u8"<Vn_ボタン使用不可色>333333</Vn_ボタン使用不可色> "
      u8"<Vn_TextColor><Vn_テキストデフォルト>444444</Vn_テキストデフォルト><Vn_テキスト選択>555555</Vn_テキスト選択> "
      u8"<Vn_テキスト使用不可>666666</Vn_テキスト使用不可></Vn_TextColor> "
      u8"<Vn_3DColor><Vn_HILIGHT>777777</Vn_HILIGHT><Vn_DKSHADOW>888888</Vn_DKSHADOW></Vn_3DColor></Vn_ボタン> "
      u8"<Vn_TextColor><Vn_テキストデフォルト>AA0000</Vn_テキストデフォルト><Vn_テキスト使用不可>00AA00</Vn_テキスト使用不可></Vn_TextColor> "
      u8"<Vn_アイコン><Vn_アイコン表示位置><Vn_アイコンX座標>3</Vn_アイコンX座標><Vn_アイコンY座標>4</Vn_アイコンY座標></Vn_アイコン表示位置> "
      u8"<Vn_アイコンサイズ><Vn_アイコン幅>5</Vn_アイコン幅><Vn_アイコン高さ>6</Vn_アイコン高さ></Vn_アイコンサイズ> "
      u8"<Vn_アイコン画像ファイル>logo.bmp</Vn_アイコン画像ファイル></Vn_アイコン> "
      u8"<Vn_地図><Vn_地図表示位置><Vn_地図X座標>7</Vn_地図X座標><Vn_地図Y座標>8</Vn_地図Y座標></Vn_地図表示位置> "
      u8"<Vn_地図囲み線色>00FF00</Vn_地図囲み線色></Vn_地図> "
      u8"<Vn_ZoomWindow><Vn_縮尺上ボタン>up.bmp</Vn_縮尺上ボタン><Vn_縮尺つまみ>thumb.bmp</Vn_縮尺つまみ> "
      u8"<Vn_縮尺バー背景色>0000FF</Vn_縮尺バー背景色></Vn_ZoomWindow> "
      u8"<Vn_AccessoryList><Vn_Accessory><Vn_アクセサリ表示位置><Vn_アクセサリX座標>9</Vn_アクセサリX座標> "
      u8"<Vn_アクセサリY座標>10</Vn_アクセサリY座標></Vn_アクセサリ表示位置><Vn_アクセサリFIX>3</Vn_アクセサリFIX> "
      u8"<Vn_アクセサリ画像ファイル>acc.bmp</Vn_アクセサリ画像ファイル></Vn_Accessory><Vn_Other/><Vn_Accessory/></Vn_AccessoryList> "
      u8"<Vn_Communication> "
      u8"<Vn_Com_Status><Vn_ComBmp表示位置><Vn_ComBmpX座標>11</Vn_ComBmpX座標><Vn_ComBmpY座標>12</Vn_ComBmpY座標></Vn_ComBmp表示位置> "
      u8"<Vn_OnLineBmpファイル>on.bmp</Vn_OnLineBmpファイル><Vn_ComBmpFIX>2</Vn_ComBmpFIX></Vn_Com_Status> "
      u8"<Vn_Com_Button><Vn_OnButtonBmpファイル>switch.bmp</Vn_OnButtonBmpファイル> "
      u8"<Vn_OffButtonBmpファイル>nofile.bmp</Vn_OffButtonBmpファイル><Vn_ComBmpStatus>1</Vn_ComBmpStatus></Vn_Com_Button> "
      u8"</Vn_Communication> "
      u8"<Vn_Frame><Vn_SizeFix>1</Vn_SizeFix><Vn_SizeX>640</Vn_SizeX><Vn_SizeY>480</Vn_SizeY><Vn_SizeX>800</Vn_SizeX></Vn_Frame> "
      u8"<Vn_Preview><Vn_ボタン幅>20</Vn_ボタン幅><Vn_ButtonBack>back.bmp</Vn_ButtonBack><Vn_ButtonPrint></Vn_ButtonPrint></Vn_Preview> "
      u8"<Vn_DodeZezeList><Vn_DodeZezeImage><Vn_TP画像ファイル>tp.bmp</Vn_TP画像ファイル><Vn_TP描画幅>40</Vn_TP描画幅> "
      u8"<Vn_TP背景色>102030</Vn_TP背景色><Vn_TPテキスト>405060</Vn_TPテキスト></Vn_DodeZezeImage> "
      u8"<Vn_DodeZezeImage><Vn_TP背景色>102030</Vn_TP背景色></Vn_DodeZezeImage></Vn_DodeZezeList>");
  // Has to exist before the load, which takes the switch size from it. The other images named
  // above are not written, and their paths are stored all the same.
  ASSERT_TRUE(WriteSolidBmp(folder + "/switch.bmp", 37, 19, RGB(1, 2, 3)));
  ASSERT_EQ(skin_.LoadSkin(folder.c_str()), 0);
  const std::string f = folder + "\\";
  EXPECT_EQ(skin_.dialogBG, 0x0080FFu);
  EXPECT_EQ(skin_.dialogHilight, RGB(1, 2, 3));
  EXPECT_EQ(skin_.dialogDkShadow, RGB(0x0A, 0x0B, 0x0C));
  EXPECT_EQ(skin_.buttonFace, RGB(0x11, 0x11, 0x11));
  EXPECT_EQ(skin_.buttonDisabled, RGB(0x33, 0x33, 0x33));
  EXPECT_EQ(skin_.buttonTextSelected, RGB(0x55, 0x55, 0x55));
  EXPECT_EQ(skin_.buttonHilight, RGB(0x77, 0x77, 0x77));
  EXPECT_EQ(skin_.buttonDkShadow, RGB(0x88, 0x88, 0x88));
  EXPECT_EQ(skin_.textDefault, RGB(0xAA, 0, 0));
  EXPECT_EQ(skin_.textDisabled, RGB(0, 0xAA, 0));
  // Only the button's own text colours name a selected colour. It must not spill over into the
  // general one, which keeps its 0.
  EXPECT_EQ(skin_.textSelected, 0u);
  EXPECT_EQ(skin_.logoX, 3);
  EXPECT_EQ(skin_.logoHeight, 6);
  EXPECT_EQ(skin_.logoImage, f + "logo.bmp");
  EXPECT_EQ(skin_.mapY, 8);
  EXPECT_EQ(skin_.mapFrameColor, RGB(0, 0xFF, 0));
  EXPECT_EQ(skin_.zoomUpImage, f + "up.bmp");
  EXPECT_EQ(skin_.zoomThumbImage, f + "thumb.bmp");
  EXPECT_EQ(skin_.zoomBG, RGB(0, 0, 0xFF));
  // The list has three children, but Vn_Other between the two accessories adds no entry.
  ASSERT_EQ(skin_.accessories.size(), 2u);  // an entry without children is appended too
  EXPECT_EQ(skin_.accessories[0]->x, 9);
  // The FIX number is split into bits: 1 stands for X and 2 for Y. So 3 sets both here, and the 2
  // of the status image below sets just Y.
  EXPECT_EQ(skin_.accessories[0]->fixX, 1);
  EXPECT_EQ(skin_.accessories[0]->fixY, 1);
  EXPECT_EQ(skin_.accessories[1]->image, "");
  EXPECT_EQ(skin_.statusX, 11);
  EXPECT_EQ(skin_.statusOnlineImage, f + "on.bmp");
  EXPECT_EQ(skin_.statusFixX, 0);
  EXPECT_EQ(skin_.statusFixY, 1);
  EXPECT_EQ(skin_.switchWidth, 37);  // measured from the online-state bitmap
  EXPECT_EQ(skin_.switchHeight, 19);
  EXPECT_EQ(skin_.switchOffImage, f + "nofile.bmp");  // a missing image is no failure
  EXPECT_EQ(skin_.switchSplit, 1);
  EXPECT_EQ(skin_.sizeFixed, 1);
  EXPECT_EQ(skin_.sizeX, 800);  // the later value wins
  EXPECT_EQ(skin_.sizeY, 480);
  EXPECT_EQ(skin_.previewButtonWidth, 20);
  EXPECT_STREQ(skin_.GetPreviewButtonFile(0), (f + "back.bmp").c_str());
  EXPECT_EQ(skin_.GetPreviewButtonFile(2), nullptr);  // empty text: no path
  EXPECT_EQ(skin_.GetPreviewButtonFile(3), nullptr);
  ASSERT_EQ(skin_.dodeZezeImages.size(), 2u);
  tagSSKINTPIMAGE* tp = nullptr;
  ASSERT_EQ(skin_.GetDodeZezeImage(0, &tp), 0);
  EXPECT_STREQ(tp->image, (f + "tp.bmp").c_str());
  EXPECT_EQ(tp->drawWidth, 40);
  EXPECT_EQ(tp->textColor, RGB(0x40, 0x50, 0x60));
  EXPECT_EQ(skin_.GetDodeZezeImage(1, &tp), 5);  // text colour not set
  EXPECT_EQ(skin_.GetDodeZezeImage(2, &tp), 5);
  // A negative index gives 4, while an index past the end of a filled list gives 5, the same as an
  // entry that lacks a colour.
  EXPECT_EQ(skin_.GetDodeZezeImage(-1, &tp), 4);
}

TEST_F(SkinLoaderTest, ButtonAddonsAndTipsDependOnTheActionReadBeforeThem) {
  // The elements of a button are read in order, so an addon or tip is judged by the action known
  // at that moment. A tip that comes before its action is lost, as early in the sixth button
  // shows, while late after it is kept.
  const std::string folder = MakeSkin("buttons", u8"<Vn_BmpBtnList> "
      u8"<Vn_BmpButton><Vn_ボタンAction>47</Vn_ボタンAction><Vn_ボタンAddon>file://a.htm</Vn_ボタンAddon><Vn_ボタンTip>T1</Vn_ボタンTip></Vn_BmpButton> "
      u8"<Vn_BmpButton><Vn_ボタンAction>47</Vn_ボタンAction><Vn_ボタンAddon>FILE://a.htm</Vn_ボタンAddon></Vn_BmpButton> "
      u8"<Vn_BmpButton><Vn_ボタンAction>53</Vn_ボタンAction><Vn_ボタンAddon>http://x/</Vn_ボタンAddon></Vn_BmpButton> "
      u8"<Vn_BmpButton><Vn_ボタンAction>48</Vn_ボタンAction><Vn_ボタンAddon>http://x/</Vn_ボタンAddon><Vn_ボタンTip>T</Vn_ボタンTip></Vn_BmpButton> "
      u8"<Vn_BmpButton><Vn_ボタンAction>52</Vn_ボタンAction><Vn_ボタンAddon>any text</Vn_ボタンAddon></Vn_BmpButton> "
      u8"<Vn_BmpButton><Vn_ボタンTip>early</Vn_ボタンTip><Vn_ボタンAction>54</Vn_ボタンAction><Vn_ボタンTip>late</Vn_ボタンTip></Vn_BmpButton> "
      u8"<Vn_BmpButton><Vn_ボタン表示位置><Vn_ボタンX座標>5</Vn_ボタンX座標><Vn_ボタンY座標>6</Vn_ボタンY座標></Vn_ボタン表示位置> "
      u8"<Vn_ボタンサイズ><Vn_ボタン幅>7</Vn_ボタン幅><Vn_ボタン高さ>8</Vn_ボタン高さ></Vn_ボタンサイズ> "
      u8"<Vn_ボタンFIX>2</Vn_ボタンFIX><Vn_ボタン画像ファイル>b.bmp</Vn_ボタン画像ファイル></Vn_BmpButton> "
      u8"</Vn_BmpBtnList>");
  ASSERT_EQ(skin_.LoadSkin(folder.c_str()), 0);
  // A refused addon or tip costs only that text; the button itself is still appended.
  ASSERT_EQ(skin_.buttons.size(), 7u);
  const struct {
    const char* addon;
    const char* tip;
  } expected[] = {{"file://a.htm", "T1"}, {"", ""}, {"http://x/", ""}, {"", ""}, {"any text", ""}, {"", "late"}, {"", ""}};
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(skin_.buttons[i]->addon, expected[i].addon) << i;
    EXPECT_EQ(skin_.buttons[i]->tip, expected[i].tip) << i;
  }
  const tagSSKINBUTTON& b = *skin_.buttons[6];
  EXPECT_EQ(b.x, 5);
  EXPECT_EQ(b.height, 8);
  // FIX 2 has only the Y bit set, so this button moves with the bottom edge and not with the right
  // one.
  EXPECT_EQ(b.fixX, 0);
  EXPECT_EQ(b.fixY, 1);
  EXPECT_EQ(b.state, 0);
  EXPECT_EQ(b.image, folder + "\\b.bmp");
}

TEST_F(SkinLoaderTest, ToolButtonsCutTheirCodesAndTips) {
  const std::string folder = MakeSkin("tools", u8"<Vn_ToolBtnList><Vn_ToolButton> "
      u8"<Vn_Toolボタン位置><Vn_ToolボタンX座標>1</Vn_ToolボタンX座標><Vn_ToolボタンY座標>2</Vn_ToolボタンY座標></Vn_Toolボタン位置> "
      u8"<Vn_Toolボタンサイズ><Vn_Toolボタン幅>30</Vn_Toolボタン幅><Vn_Toolボタン高さ>20</Vn_Toolボタン高さ></Vn_Toolボタンサイズ> "
      u8"<Vn_ToolボタンFIX>1</Vn_ToolボタンFIX><Vn_ToolボタンAction>12</Vn_ToolボタンAction> "
      u8"<Vn_ToolボタンGenre>123456</Vn_ToolボタンGenre><Vn_ToolボタンSubGenre>AB</Vn_ToolボタンSubGenre> "
      u8"<Vn_ToolボタンTip>12345678901234567890123456789012345678901234567890XYZ</Vn_ToolボタンTip> "
      u8"<Vn_ボタンAddon>http://x/</Vn_ボタンAddon></Vn_ToolButton></Vn_ToolBtnList>");
  ASSERT_EQ(skin_.LoadSkin(folder.c_str()), 0);
  tagSSKINTOOLBUTTON* t = nullptr;
  ASSERT_EQ(skin_.GetToolButton(0, &t), 0);
  EXPECT_EQ(t->x, 1);
  EXPECT_EQ(t->width, 30);
  EXPECT_EQ(t->fixX, 1);
  EXPECT_EQ(t->actionId, 12);
  // Genre codes are cut to five characters, so the 6 is lost; the shorter AB is stored whole.
  EXPECT_STREQ(t->genre, "12345");
  EXPECT_STREQ(t->subGenre, "AB");
  // The tip in the XML has 53 characters, and the closing XYZ is cut off.
  EXPECT_EQ(std::strlen(t->toolTip), 50u);
  EXPECT_EQ(t->addon, "");
  // The index equal to the count gives 4 here, unlike the accessory and Vn_DodeZezeList entries,
  // where it gives 5.
  EXPECT_EQ(skin_.GetToolButton(1, &t), 4);
  EXPECT_EQ(skin_.GetToolButton(-1, &t), 4);
}

TEST_F(SkinLoaderTest, ToolBarBackgroundIsDroppedWhenItsFileIsMissing) {
  const std::u8string toolbar = u8"<Vn_ToolBar><Vn_BGImage>bar.bmp</Vn_BGImage> "
      u8"<Vn_ToolBarサイズ><Vn_ToolBar幅>120</Vn_ToolBar幅><Vn_ToolBar高さ>40</Vn_ToolBar高さ></Vn_ToolBarサイズ></Vn_ToolBar>";
  const std::string missing = MakeSkin("nobar", toolbar);
  ASSERT_EQ(skin_.LoadSkin(missing.c_str()), 0);
  EXPECT_STREQ(skin_.toolBarImage, "");
  // The XML does give 120 x 40, but the size is dropped together with the image. The load still
  // succeeds, so a toolbar without its picture is not an error.
  EXPECT_EQ(skin_.toolBarWidth, 0);
  EXPECT_EQ(skin_.toolBarHeight, 0);

  const std::string present = MakeSkin("bar", toolbar);
  ASSERT_TRUE(WriteSolidBmp(present + "/bar.bmp", 4, 4, RGB(0, 0, 0)));
  ASSERT_EQ(skin_.LoadSkin(present.c_str()), 0);
  EXPECT_STREQ(skin_.toolBarImage, (present + "\\bar.bmp").c_str());
  // The width comes from the XML and is not measured: the bitmap is only 4 x 4.
  EXPECT_EQ(skin_.toolBarWidth, 120);
}

TEST_F(SkinLoaderTest, ReloadKeepsUnnamedValuesAndHeldRecordsAndFailsWithoutHarm) {
  const std::string first = MakeSkin("first", u8"<Vn_アイコン><Vn_アイコン画像ファイル>logo.bmp</Vn_アイコン画像ファイル> "
      u8"<Vn_アイコン表示位置><Vn_アイコンX座標>31</Vn_アイコンX座標></Vn_アイコン表示位置></Vn_アイコン> "
      u8"<Vn_BmpBtnList><Vn_BmpButton><Vn_ボタンAction>9</Vn_ボタンAction></Vn_BmpButton></Vn_BmpBtnList> "
      u8"<Vn_DialogBG><Vn_ダイアログ背景>123456</Vn_ダイアログ背景></Vn_DialogBG>");
  ASSERT_EQ(skin_.LoadSkin(first.c_str()), 0);
  // A plain pointer to a record the skin owns. It is read again after the next load, so a reload
  // must not free the records of the old list.
  tagSSKINBUTTON* held = nullptr;
  ASSERT_EQ(skin_.GetButton(0, &held), 0);

  const std::string second = MakeSkin("second", u8"<Vn_BmpBtnList><Vn_BmpButton><Vn_ボタンAction>10</Vn_ボタンAction> "
      u8"</Vn_BmpButton></Vn_BmpBtnList>");
  ASSERT_EQ(skin_.LoadSkin(second.c_str()), 0);
  EXPECT_EQ(skin_.logoX, 31);  // the second skin names no logo
  // The path still leads into the first folder, because a kept value is not moved over to the new
  // one.
  EXPECT_EQ(skin_.logoImage, first + "\\logo.bmp");
  // The button list is replaced and not extended, so the first skin's action is gone.
  EXPECT_EQ(skin_.HasButtonAction(9), 0);
  EXPECT_EQ(skin_.HasButtonAction(10), 1);
  EXPECT_EQ(held->actionId, 9);  // the record the window held is still there

  // A failing load changes nothing: lists, paths and values stay.
  const std::string broken = MakeSkin("broken", u8"<Vn_DialogBG><Vn_ダイアログ背景>FFFFFF</Vn_ダイアログ背景></Vn_DialogBG>", 7);
  ASSERT_EQ(skin_.LoadSkin(broken.c_str()), 5);
  EXPECT_EQ(skin_.skinFolder, second + "\\");
  // This colour comes from the first skin; it outlived the second, which names none, and the
  // failed third.
  EXPECT_EQ(skin_.dialogBG, RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(skin_.HasButtonAction(10), 1);
  EXPECT_EQ(skin_.frameParts.size(), 8u);
}

}  // namespace
}  // namespace uitest
