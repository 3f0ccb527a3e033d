// The gallery's pages of the lists, tabs, icon tree, link rich edit and
// folder browser.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/service/mybox_records.h"
#include "app/ui/controls/grid_list.h"
#include "app/ui/controls/icon_painter.h"
#include "app/ui/controls/icon_tree.h"
#include "app/ui/controls/link_rich_edit.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/controls/skin_tab_ctrl.h"
#include "app/ui/dialogs/folder_browse_dlg.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "app/ui/skin/skin_access.h"
#include "platform/dialog/dialog_template.h"
#include "platform/dialog/folder_browser.h"
#include "platform/draw/dc.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "platform/window/window_image.h"
#include "tests/app/ui/gallery/gallery.h"

using namespace plat::literals;

namespace {

constexpr unsigned kListsTemplate = 9111;  // 480 x 300 pixels, caption and modal frame

// A page that builds a CSkinDlg from kListsTemplate calls this first, so the number is registered
// by the time the dialog is created.
void RegisterListsTemplate() {
  plat::dlg::DialogTemplate t;
  t.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME;
  // The template is measured in dialog units: 320 x 200 units become 480 x 300 pixels, 1.5 pixels
  // to a unit both ways. The controls are placed with At() in pixels.
  t.cx = 320;
  t.cy = 200;
  t.caption = "Gallery";
  plat::dlg::RegisterDialogTemplate(kListsTemplate, t);
}

// Stand-in pictures for the gallery: a genre icon is a coloured disc with a
// white centre, a folder a small drawn folder (open: with a lighter flap).
class GalleryPainter : public CIconPainter {
 public:
  // x and y are the centre of the icon. The radius follows the horizontal scale only: sx = 1 gives
  // r = 7, sx = 2 gives r = 14. Returning 1 reports the icon as drawn.
  int DrawIcon(HDC dc, int x, int y, unsigned code, double sx, double) override {
    const int r = static_cast<int>(7 * sx);
    const COLORREF colors[] = {RGB(200, 60, 60), RGB(60, 140, 60), RGB(60, 90, 200), RGB(210, 150, 40)};
    dc->SelectPen(plat::draw::Pen::Create(PS_SOLID, 1, RGB(40, 40, 40)));
    // The low 16 bits choose the colour, modulo four: icon 1 is green, and icon 4 wraps round to
    // index 0, the red one.
    dc->SelectBrush(plat::draw::Brush::Solid(colors[(code & 0xFFFF) % 4]));
    // The right and bottom edges of a GDI shape are exclusive, so the + 1 keeps the disc
    // symmetric: with r = 7 it spans x - 7 to x + 7.
    dc->Ellipse(x - r, y - r, x + r + 1, y + r + 1);
    dc->FillRect(RECT{x - 1, y - 1, x + 2, y + 2}, plat::draw::Brush::Solid(RGB(255, 255, 255)));
    return 1;
  }
  // Here x and y are the top left corner, unlike in DrawIcon. The sheet number is ignored; cell 2
  // is the open folder and any other cell is drawn closed.
  int DrawSprite(HDC dc, int, int cell, int x, int y) override {
    dc->SelectPen(plat::draw::Pen::Create(PS_SOLID, 1, RGB(120, 90, 20)));
    dc->SelectBrush(plat::draw::Brush::Solid(RGB(240, 200, 90)));
    dc->Rectangle(x + 1, y + 4, x + 15, y + 14);
    dc->Rectangle(x + 1, y + 2, x + 7, y + 5);
    if (cell == 2) {
      dc->SelectBrush(plat::draw::Brush::Solid(RGB(255, 235, 160)));
      POINT flap[] = {{x + 3, y + 7}, {x + 16, y + 7}, {x + 14, y + 14}, {x + 1, y + 14}};
      dc->Polygon(flap, 4);
    }
    return 1;
  }
  int GetGenreIconNo(const char*) override { return 1; }
};

}  // namespace

bool ListsAndTabsPage(const std::string& out) {
  RegisterListsTemplate();
  // The dialog is declared before the control objects, so they are destroyed first, while their
  // parent window still exists.
  CSkinDlg dlg(kListsTemplate, 0);
  dlg.SetSkinStyle(GetAppSkin().dialogBG, "リストとタブ"_sj, 0, 1, nullptr);
  if (!dlg.Create()) return false;
  const HWND h = dlg.Handle();
  GalleryPainter painter;
  SetIconPainter(&painter);

  // Grid list: one- and two-line rows, the second selected.
  static const std::string rows[] = {std::string("東京駅"_sj), std::string("東京タワー"_sj) + "\r\n" + "港区芝公園4-2-8"_sj,
                                     std::string("上野動物園"_sj) + "\r\n" + "台東区上野公園"_sj, "Shinjuku"};
  CGridListBox grid;
  if (!grid.Create(WS_VISIBLE | LBS_OWNERDRAWVARIABLE, At(8, 8, 220, 130), h, 300)) return false;
  // An owner-drawn list box without LBS_HASSTRINGS stores the pointer, not the text. The rows are
  // static, so the pointers stay valid however late the list draws them.
  for (const std::string& r : rows) grid.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r.c_str()));
  grid.SetCurSel(1);
  grid.SetFocus();

  // Grid list in picture mode.
  static char history[3][kGridPictureOffset + 4];
  const char* names[3] = {"施設 東京"_sj, "郵便番号 100-0005"_sj, "駅 新宿"_sj};
  CGridListBox pictures;
  // Set before Create and before the first row is added, because a list with variable row heights
  // asks for a row's height while adding it.
  pictures.pictureMode = 1;
  if (!pictures.Create(WS_VISIBLE | LBS_OWNERDRAWVARIABLE, At(8, 146, 220, 90), h, 301)) return false;
  for (int i = 0; i < 3; ++i) {
    // The buffer is static and keeps its bytes between calls, so it is cleared before the shorter
    // text goes in.
    std::memset(history[i], 0, sizeof history[i]);
    std::strcpy(history[i], names[i]);
    const std::int32_t n = i * 2;
    // The number sits at a fixed offset behind the text, in the four extra bytes of the buffer;
    // the rows carry 0, 2 and 4. memcpy makes no demand on the alignment of that offset.
    std::memcpy(history[i] + kGridPictureOffset, &n, sizeof n);
    pictures.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(history[i]));
  }

  // Report list: kind label and three attributes, one empty; the second row selected.
  static tagSMYBOXDATA records[3] = {};
  // Commas part the four columns. The first row has nothing between its second and third comma,
  // the second row ends in a comma and so has an empty last field, and the third row is full.
  const char* comments[3] = {"開始地点,通路,,屋根"_sj, "経由地点,横断歩道,地下,"_sj, "目的地点,通路,階段,屋根"_sj};
  CReportListCtrl report;
  if (!report.Create(WS_VISIBLE | LVS_OWNERDRAWFIXED, At(236, 8, 236, 90), h, 302)) return false;
  // A report list takes its row height from the small image list, so the images are set before any
  // row is inserted.
  report.SetImageList(report.RowHeightImages(), LVSIL_SMALL);
  // The four columns take 96 + 50 + 40 + 40 = 226 of the list's 236 pixels.
  report.InsertColumn(0, "地点"_sj, LVCFMT_LEFT, 96);
  report.InsertColumn(1, "通路"_sj, LVCFMT_LEFT, 50);
  report.InsertColumn(2, "構造"_sj, LVCFMT_LEFT, 40);
  report.InsertColumn(3, "屋根"_sj, LVCFMT_LEFT, 40);
  for (int i = 0; i < 3; ++i) {
    std::strcpy(records[i].cmt, comments[i]);
    std::strcpy(records[i].mkid, "2019");
    std::snprintf(records[i].gnrcd, sizeof records[i].gnrcd, "%d", i + 1);
    // InsertItem runs first and gives the index for SetItemData. The item text stays empty and the
    // row's content travels as a pointer to its record, which is static and so outlives the list.
    report.SetItemData(report.InsertItem(i, ""), reinterpret_cast<LPARAM>(&records[i]));
  }
  report.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  CReportListCtrl empty;
  if (!empty.Create(WS_VISIBLE | LVS_OWNERDRAWFIXED | LVS_NOCOLUMNHEADER, At(236, 102, 236, 20), h, 303)) return false;
  empty.SetImageList(empty.RowHeightImages(), LVSIL_SMALL);
  // One column as wide as the list, for a single blank row that gets no record.
  empty.InsertColumn(0, "", LVCFMT_LEFT, 236);
  empty.InsertItem(0, "");

  // Tabs with pages; the third tab disabled.
  CSkinTabCtrl tabs;
  if (!tabs.Create(WS_VISIBLE, At(236, 130, 236, 106), h, 304)) return false;
  CTabPageSwitcher switcher;
  switcher.SetTabCtrl(&tabs);
  CSkinStatic page1, page2;
  // The pages are children of the dialog, not of the tab control, and start at a nominal 10 x 10;
  // LayoutPages runs once both are attached.
  if (!page1.CreateEx(0, "設定のページ"_sj, WS_CHILD | WS_VISIBLE | SS_CENTER, At(0, 0, 10, 10), h, 305)) return false;
  if (!page2.CreateEx(0, "お気に入り"_sj, WS_CHILD | WS_VISIBLE | SS_CENTER, At(0, 0, 10, 10), h, 306)) return false;
  page1.fontHeight = page2.fontHeight = 14;
  switcher.AddPage("地図"_sj, &page1);
  switcher.AddPage("検索"_sj, &page2);
  // Index 2 follows the two pages, 0 and 1. No page window is attached for this label.
  tabs.InsertItem(2, "履歴"_sj);
  tabs.AddItem("履歴"_sj, 0);
  // Tab 0 is made current before the pages are laid out and shown, so both steps work with a
  // selection.
  tabs.SetCurSel(0);
  switcher.LayoutPages();
  switcher.ShowPages(SW_SHOW);

  // The image is taken from the frame window, so the caption is in it, and while the painter is
  // still registered.
  const bool ok = SaveImage(dlg.FrameHandle(), out, "lists_and_tabs.png");
  SetIconPainter(nullptr);
  return ok;
}

bool IconTreePage(const std::string& out) {
  RegisterListsTemplate();
  CSkinDlg dlg(kListsTemplate, 0);
  dlg.SetSkinStyle(GetAppSkin().dialogBG, "アイコンツリー"_sj, 0, 1, nullptr);
  if (!dlg.Create()) return false;
  GalleryPainter painter;
  SetIconPainter(&painter);
  CIconTree organiser, genres;
  organiser.SetStyle(0x8 | 0x4 | 0x1);
  if (!organiser.Create(WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS, At(8, 8, 228, 230), dlg.Handle(), 310)) return false;
  // The state image index goes into bits 12 to 15 of the item state: 1 becomes 0x1000 and 2
  // becomes 0x2000. In this tree a folder carries one of them and a plain item has state 0.
  const UINT closed = IndexToStateImageMask(1), open = IndexToStateImageMask(2);
  // TVI_LAST appends, so siblings appear in the order of the calls, and a parent has to be added
  // before its children. The 0 after the icon number means that no downloaded icon is set.
  auto add = [](CIconTree& t, const char* text, UINT state, HTREEITEM parent, int icon) {
    const HTREEITEM item = t.InsertIconItem(TVIF_TEXT | TVIF_STATE, text, 0, 0, state, TVIS_STATEIMAGEMASK, nullptr, parent, TVI_LAST);
    t.SetItemIcon(item, icon, 0, 16, 16);
    return item;
  };
  const HTREEITEM home = add(organiser, "お気に入り"_sj, open, TVI_ROOT, 0);
  const HTREEITEM food = add(organiser, "    ラーメン屋"_sj, 0, home, 1);
  add(organiser, "    喫茶店"_sj, 0, home, 2);
  const HTREEITEM trips = add(organiser, "旅行"_sj, open, home, 0);
  add(organiser, "    京都駅"_sj, 0, trips, 3);
  add(organiser, "    金閣寺"_sj, 0, trips, 4);
  add(organiser, "仕事"_sj, closed, TVI_ROOT, 0);
  add(organiser, "仕事2"_sj, closed, TVI_ROOT, 0);
  // The open state given above only chooses the picture; the branch itself opens here, which needs
  // the children to be in place.
  organiser.Expand(home, TVE_EXPAND);
  organiser.Expand(trips, TVE_EXPAND);
  organiser.SelectItem(food);
  organiser.SetFocus();

  genres.SetStyle(0x1);
  if (!genres.Create(WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, At(244, 8, 228, 230), dlg.Handle(), 311)) return false;
  const HTREEITEM eat = add(genres, "    飲食"_sj, 0, TVI_ROOT, 1);
  add(genres, "    和食"_sj, 0, eat, 2);
  add(genres, "    中華"_sj, 0, eat, 3);
  const HTREEITEM shop = add(genres, "    買い物"_sj, 0, TVI_ROOT, 4);
  add(genres, "    書店"_sj, 0, shop, 1);
  genres.Expand(eat, TVE_EXPAND);
  // Gives the item the drop highlight without a drag. Its child stays hidden, since this branch is
  // not expanded.
  genres.SelectDropTarget(shop);

  const bool ok = SaveImage(dlg.FrameHandle(), out, "icon_tree.png");
  SetIconPainter(nullptr);
  return ok;
}

bool LinkEditPage(const std::string& out) {
  RegisterListsTemplate();
  CSkinDlg dlg(kListsTemplate, 0);
  dlg.SetSkinStyle(GetAppSkin().dialogBG, "メモ"_sj, 0, 1, nullptr);
  if (!dlg.Create()) return false;
  CLinkRichEdit edit;
  if (!edit.Create(WS_VISIBLE, At(8, 8, 464, 228), dlg.Handle(), 320)) return false;
  // A rich edit reports changes only when the mask asks for them, so the mask comes before the
  // text.
  edit.SetEventMask(ENM_CHANGE);
  edit.SetWindowText(std::string("集合場所の地図は http://map.example.jp/spot?id=42 です。\r\n"_sj) +
                     "問い合わせ： info@example.jp まで。\r\n"_sj + "予備 https://example.jp/a http://example.jp/b\r\n"_sj +
                     "普通の文章には何も付きません。"_sj);
  return SaveImage(dlg.FrameHandle(), out, "link_rich_edit.png");
}

bool FolderBrowserPage(const std::string& out) {
  const std::string start = plat::fs::Join(out, "browse/cache");
  plat::fs::MakeDirectories(start);
  plat::fs::MakeDirectories(plat::fs::Join(out, "browse/logs"));
  // Stays false when the responder is never called, so a browser that does not open fails the
  // page.
  bool ok = false;
  // Runs while DoModal below is waiting. The image has to be saved before Cancel, which ends the
  // dialog.
  plat::dlg::SetFolderBrowserResponder([&](plat::dlg::FolderBrowserWindow& b) {
    b.Select(start);
    ok = SaveImage(b.Handle(), out, "folder_browser.png");
    b.Cancel();
  });
  CFolderBrowseDlg dlg(start.c_str(), 0, nullptr);
  dlg.DoModal();
  // The responder refers to locals of this function, so it must not stay registered after the
  // return.
  plat::dlg::SetFolderBrowserResponder(nullptr);
  return ok;
}
