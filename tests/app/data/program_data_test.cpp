// The program's own data: the product skin loads completely and fits its
// base window, the icons load from the resource table, and the message
// dialog draws them.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/data/detail_templates.h"
#include "app/data/product_skin.h"
#include "app/data/program_canvas.h"
#include "app/data/program_files.h"
#include "app/data/program_icons.h"
#include "app/favorites/dialogs/detail_page.h"
#include "app/search/mapcode_cvt.h"
#include "app/ui/dialogs/message_dlg.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/icon.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/resources.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/ui/ui_test_util.h"

using namespace plat::literals;

namespace {

class ProgramDataTest : public uitest::UiTest {
 protected:
  std::string WriteSkin(std::string_view webPage = {}) {
    const std::string folder = Folder(std::string("Skin/") + pndata::kProductSkinName);
    std::string error;
    EXPECT_TRUE(pndata::WriteProductSkin(folder, &error, webPage)) << error;
    return folder;
  }
  void WriteIcons() {
    std::string error;
    ASSERT_TRUE(pndata::WriteProgramIcons(plat::fs::RootFolder(plat::fs::Root::Program), &error)) << error;
  }
};

bool Inside(const RECT& r, int width, int height) {
  return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height && r.right > r.left && r.bottom > r.top;
}

bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST_F(ProgramDataTest, ProductSkinLoadsWithEveryPictureItNames) {
  CSkinData skin;
  ASSERT_EQ(skin.LoadSkin(WriteSkin().c_str()), 0);
  const RECT frame = skin.GetFrameRect();
  EXPECT_EQ(frame.right - frame.left, skin.sizeX);
  EXPECT_EQ(frame.bottom - frame.top, skin.sizeY);
  EXPECT_EQ(skin.sizeFixed, 0);

  // Every file the definition names is a bitmap that loads.
  std::vector<std::string> files;
  for (const auto& image : skin.bgImages) files.emplace_back(image->image);
  for (const auto& a : skin.accessories) files.push_back(a->image);
  for (const auto& t : skin.dodeZezeImages) files.emplace_back(t->image);
  files.insert(files.end(), {skin.logoImage, skin.zoomUpImage, skin.zoomDownImage, skin.zoomThumbImage,
                             skin.statusOnlineImage, skin.statusOfflineImage, skin.statusAccessImage,
                             skin.switchOnImage, skin.switchOffImage, skin.toolBarImage});
  for (int i = 0; i < 3; ++i) files.emplace_back(skin.GetPreviewButtonFile(i) ? skin.GetPreviewButtonFile(i) : "");
  for (const std::string& file : files) {
    const plat::draw::Size size = skin.GetBitmapFileSize(file.c_str());
    EXPECT_GT(size.cx, 0) << file;
    EXPECT_GT(size.cy, 0) << file;
  }
  EXPECT_EQ(skin.dodeZezeImages.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    tagSSKINTPIMAGE* tab = nullptr;
    EXPECT_EQ(skin.GetDodeZezeImage(i, &tab), 0) << i;
  }
  EXPECT_GT(skin.switchWidth, 0);
  EXPECT_GT(skin.toolBarWidth, 0);

  // Buttons: a four-cell strip of the button's size each, inside the base
  // window (or the tool bar) and clear of each other, one per action.
  auto checkButtons = [&](const auto& list, int width, int height, const char* what) {
    std::vector<RECT> placed;
    std::set<int> actions;
    for (const auto& b : list) {
      const plat::draw::Size strip = skin.GetBitmapFileSize(b->image.c_str());
      EXPECT_EQ(strip.cx, 4 * b->width) << what << " " << b->actionId;
      EXPECT_EQ(strip.cy, b->height) << what << " " << b->actionId;
      const RECT r{b->x, b->y, b->x + b->width, b->y + b->height};
      EXPECT_TRUE(Inside(r, width, height)) << what << " " << b->actionId;
      for (const RECT& other : placed) EXPECT_FALSE(Overlap(r, other)) << what << " " << b->actionId;
      placed.push_back(r);
      EXPECT_TRUE(actions.insert(b->actionId).second) << what << " " << b->actionId;
    }
  };
  checkButtons(skin.buttons, skin.sizeX, skin.sizeY, "frame button");
  checkButtons(skin.toolButtons, skin.toolBarWidth, skin.toolBarHeight, "tool button");
  for (int action : {1, 2, 3, 4, 5, 6, 7, 8, 9, 31, 33, 34, 47, 48, 49, 50, 51, 52, 53, 54}) {
    EXPECT_EQ(skin.HasButtonAction(action), 1) << action;
  }
  std::set<int> tools;
  for (const auto& b : skin.toolButtons) tools.insert(b->actionId);
  EXPECT_EQ(tools, (std::set<int>{11, 12, 14, 22, 23, 32, 33, 36, 42, 43, 44, 45, 46}));

  // The status lamp and the switch sit in the title row, clear of the buttons.
  const RECT lamp{skin.statusX, skin.statusY, skin.statusX + 16, skin.statusY + 16};
  const RECT sw{skin.switchX, skin.switchY, skin.switchX + skin.switchWidth, skin.switchY + skin.switchHeight};
  for (const auto& b : skin.buttons) {
    const RECT r{b->x, b->y, b->x + b->width, b->y + b->height};
    EXPECT_FALSE(Overlap(r, lamp)) << b->actionId;
    EXPECT_FALSE(Overlap(r, sw)) << b->actionId;
  }
  EXPECT_TRUE(Inside(sw, skin.sizeX, skin.sizeY));
}

// The web page and browser palette buttons open the address the skin was
// written with, the markup in it escaped; the add-on page button gets its
// address only while the program runs.
TEST_F(ProgramDataTest, BrowserButtonsOpenTheGivenPage) {
  const std::string page = "http://127.0.0.1:8080/navi/start.html?uid=&lon=&lat=";
  for (const std::string& given : {page, std::string()}) {
    SCOPED_TRACE(given);
    CSkinData skin;
    ASSERT_EQ(skin.LoadSkin(WriteSkin(given).c_str()), 0);
    std::map<int, std::string> addons;
    for (const auto& b : skin.buttons) addons[b->actionId] = b->addon;
    EXPECT_EQ(addons.count(47), 1u);
    EXPECT_EQ(addons[47], given);
    EXPECT_EQ(addons[53], given);
    EXPECT_EQ(addons.count(54), 1u);
    EXPECT_EQ(addons[54], "");
  }
}

// The phone-directory tab faces, in page-kind order 7 to 9, carry the label
// of the page behind each tab; the map colour button names the first layer,
// which the layer switch needs to act.
TEST_F(ProgramDataTest, PhoneTabsNameTheirPagesAndMapColourNamesALayer) {
  const struct {
    int kind;
    const char* label;
  } cases[] = {{7, "業種検索"_sj}, {8, "最寄り検索"_sj}, {9, "TEL検索"_sj}};
  CSkinData skin;
  ASSERT_EQ(skin.LoadSkin(WriteSkin().c_str()), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    tagSSKINTPIMAGE* tab = nullptr;
    ASSERT_EQ(skin.GetDodeZezeImage(c.kind - 7, &tab), 0);
    const plat::draw::Bitmap face = plat::draw::Bitmap::LoadBmp(tab->image);
    ASSERT_GE(face.Width(), tab->drawWidth);
    pndata::Canvas expected(tab->drawWidth, tab->drawHeight, tab->bgColor);
    expected.Text(RECT{0, 0, tab->drawWidth, tab->drawHeight}, c.label, 12, tab->textColor);
    int differing = 0;
    for (int y = 0; y < tab->drawHeight; ++y)
      for (int x = 0; x < tab->drawWidth; ++x) differing += face.GetPixel(x, y) != expected.bitmap().GetPixel(x, y);
    EXPECT_EQ(differing, 0);
  }
  std::map<int, std::string> addons;
  for (const auto& b : skin.buttons) addons[b->actionId] = b->addon;
  EXPECT_EQ(addons[52], "2");
}

TEST_F(ProgramDataTest, ProductFrameIsOpaqueExceptItsRoundedCorners) {
  CSkinData skin;
  ASSERT_EQ(skin.LoadSkin(WriteSkin().c_str()), 0);
  // White pixels are cut out of the window: only the corners' outer pixels may be white.
  for (int part = 0; part < 8; ++part) {
    const plat::draw::Bitmap bmp = plat::draw::Bitmap::LoadBmp(skin.bgImages[part]->image);
    ASSERT_TRUE(bmp) << part;
    int white = 0;
    for (int y = 0; y < bmp.Height(); ++y) {
      for (int x = 0; x < bmp.Width(); ++x) white += bmp.GetPixel(x, y) == RGB(255, 255, 255);
    }
    const bool corner = part == 0 || part == 2 || part == 5 || part == 7;
    if (corner) {
      EXPECT_GT(white, 0) << part;
      EXPECT_LT(white, 12) << part;
    } else {
      EXPECT_EQ(white, 0) << part;
    }
  }
}

TEST_F(ProgramDataTest, IconsLoadFromTheResourceTable) {
  WriteIcons();
  for (int id : {kProgramIconId, pndata::kDialogIconId, kIconHand, kIconQuestion, kIconExclamation, kIconAsterisk}) {
    const HICON icon = plat::dlg::LoadResourceIcon(id);
    ASSERT_NE(icon, 0u) << id;
    int w = 0, h = 0;
    ASSERT_TRUE(plat::ctl::GetIconSize(icon, &w, &h));
    EXPECT_EQ(w, 32) << id;
    EXPECT_EQ(h, 32) << id;
  }
}

// The message dialog draws the icon its type names at the icon place: the
// dialog's pixels there are the icon's own where the icon is opaque.
TEST_F(ProgramDataTest, MessageDialogDrawsTheIconOfItsType) {
  WriteIcons();
  struct Case {
    unsigned type;
    int icon;
  };
  const Case cases[] = {{MB_ICONHAND, kIconHand},
                        {MB_ICONQUESTION, kIconQuestion},
                        {MB_ICONEXCLAMATION, kIconExclamation},
                        {MB_ICONASTERISK, kIconAsterisk}};
  for (const Case& c : cases) {
    const HICON icon = plat::dlg::LoadResourceIcon(c.icon);
    ASSERT_NE(icon, 0u);
    // The icon alone, over two backgrounds: where both agree it is opaque.
    std::unique_ptr<plat::draw::DC> onBlack = plat::draw::DC::CreateImage(32, 32, 96, 96);
    std::unique_ptr<plat::draw::DC> onWhite = plat::draw::DC::CreateImage(32, 32, 96, 96);
    onBlack->FillRect(RECT{0, 0, 32, 32}, plat::draw::Brush::Solid(RGB(0, 0, 0)));
    plat::ctl::DrawIcon(*onBlack, 0, 0, icon);
    plat::ctl::DrawIcon(*onWhite, 0, 0, icon);

    plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) -> int {
      auto& dlg = static_cast<CMessageDlg&>(d);
      const RECT s = dlg.GetDlgItemControl(kMessageIconPlace)->WindowRect();
      const POINT place = dlg.ScreenToClient(POINT{s.left, s.top});
      plat::WindowImage image = uitest::Render(dlg.Handle());
      // The image is the dialog's client area.
      EXPECT_EQ(image.width, dlg.GetClientRect().right);
      int opaque = 0, same = 0;
      for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
          const COLORREF v = onBlack->GetPixel(x, y);
          if (v != onWhite->GetPixel(x, y)) continue;
          ++opaque;
          same += image.Pixel(place.x + x, place.y + y) == v;
        }
      }
      EXPECT_GT(opaque, 200) << c.icon;
      EXPECT_EQ(same, opaque) << c.icon;
      return IDOK;
    });
    CMessageDlg dlg(0);
    dlg.SetMessage("text", MB_OK | c.type);
    dlg.DoModal();
  }
  plat::dlg::SetModalDialogResponder(nullptr);
}

std::size_t CountOf(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// The detail templates installed into the program folder: every page kind
// finds its file there; a page with every value keeps every row of its
// template, a page with one value keeps that one row only, and neither
// leaves a placeholder.
TEST_F(ProgramDataTest, DetailTemplatesInstalledDropTheRowsWithoutValue) {
  std::string error;
  ASSERT_TRUE(pndata::WriteDetailTemplates(plat::fs::RootFolder(plat::fs::Root::Program), &error)) << error;
  DetailPageTexts full;
  full.title = "東京タワー"_sj;
  full.postal = "105-0011";
  full.address = "東京都港区"_sj;
  full.tel = "03-1234-5678";
  full.url = "http://example.jp/";
  full.hours = "9:00-23:00";
  full.holiday = "なし"_sj;
  full.parking = "あり"_sj;
  full.seats = "20";
  full.budget = "1000";
  full.access = "駅から5分"_sj;
  full.comment = "一行目\r\n二行目"_sj;
  full.customer = "taro";
  DetailPageTexts one;
  one.title = "東京タワー"_sj;
  one.tel = "03-1234-5678";
  const struct {
    int kind;
    const char* file;
  } kinds[] = {{kFavouriteDetailPage, "Template.html"},
               {kImportDetailPage, "Import_Template.html"},
               {kPointListDetailPage, "Pointlist_Template.html"}};
  const std::string picture = Folder("pictures") + "/tower.jpg";
  for (const auto& k : kinds) {
    const bool imported = k.kind == kImportDetailPage;
    const std::string genre = imported ? "お店"_sj : "A0400", sub = imported ? "喫茶"_sj : "01";
    const std::string path = DetailTemplatePath(k.kind, genre, sub);
    EXPECT_EQ(plat::fs::BaseName(path), k.file);
    std::string tpl;
    ASSERT_TRUE(plat::fs::ReadFile(path, tpl)) << k.file;
    std::string source;
    ASSERT_TRUE(plat::fs::ReadFile(plat::fs::Join(pndata::DetailTemplateSourceFolder(), k.file), source));
    EXPECT_EQ(tpl, source) << k.file;
    EXPECT_NE(tpl.find("charset=Shift_JIS"), std::string::npos) << k.file;

    std::string output = Folder("pages") + "/full.html";
    ASSERT_TRUE(MakeDetailHtml(genre, sub, output, full, k.kind, imported ? picture : std::string()));
    std::string page;
    ASSERT_TRUE(plat::fs::ReadFile(output, page));
    EXPECT_EQ(page.find("$$"), std::string::npos) << k.file << "\n" << page;
    EXPECT_EQ(CountOf(page, "<tr>"), CountOf(tpl, "<tr>")) << k.file;
    EXPECT_GE(CountOf(page, "<tr>"), 12u) << k.file;
    EXPECT_EQ(CountOf(page, "東京タワー"_sj), 2u) << k.file;  // title and heading
    EXPECT_NE(page.find("<a href=\"http://example.jp/\">"), std::string::npos) << k.file;
    EXPECT_NE(page.find("一行目<BR>二行目"_sj), std::string::npos) << k.file;
    EXPECT_EQ(page.find("tower.jpg") != std::string::npos, imported) << k.file;
    EXPECT_EQ(page.find("喫茶"_sj) != std::string::npos, imported) << k.file;
    EXPECT_TRUE(page.ends_with("</html>\r\n")) << k.file;

    output = Folder("pages") + "/one.html";
    ASSERT_TRUE(MakeDetailHtml(genre, sub, output, one, k.kind));
    ASSERT_TRUE(plat::fs::ReadFile(output, page));
    EXPECT_EQ(page.find("$$"), std::string::npos) << k.file << "\n" << page;
    // The telephone row, and the genre rows of an imported point.
    EXPECT_EQ(CountOf(page, "<tr>"), imported ? 3u : 1u) << k.file << "\n" << page;
    EXPECT_NE(page.find("電話番号"_sj), std::string::npos) << k.file;
    EXPECT_EQ(page.find("住所"_sj), std::string::npos) << k.file;
    EXPECT_TRUE(page.ends_with("</html>\r\n")) << k.file;
  }
}

// The data files of the source tree installed into the program folder:
// the MapCode page's converter finds the test zone table there and turns a
// code of its first zone into a position; the export style sheet is there.
TEST_F(ProgramDataTest, ProgramFilesGiveTheMapCodePageItsZoneTable) {
  const std::string program = plat::fs::RootFolder(plat::fs::Root::Program);
  EXPECT_EQ(CMapCodeCvt().ZoneCount(), 0u);
  std::string error;
  ASSERT_TRUE(pndata::WriteProgramFiles(program, &error)) << error;
  CMapCodeCvt cvt;
  EXPECT_GT(cvt.ZoneCount(), 0u);
  long lon = 0, lat = 0;
  ASSERT_EQ(cvt.MapcodeToPoint("000000", &lon, &lat, 1), 1) << CMapCodeCvt::LastError();
  EXPECT_EQ(lon, 503100L * 1000 + 500);
  EXPECT_EQ(lat, 128400L * 1000 + 500);
  for (const char* name : pndata::kProgramFileNames) {
    std::string installed, source;
    ASSERT_TRUE(plat::fs::ReadFile(plat::fs::Join(program, name), installed)) << name;
    ASSERT_TRUE(plat::fs::ReadFile(plat::fs::Join(pndata::ProgramFileSourceFolder(), name), source)) << name;
    EXPECT_EQ(installed, source) << name;
  }
}

}  // namespace
