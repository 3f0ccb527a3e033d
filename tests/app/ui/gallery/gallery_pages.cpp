// The gallery's pages.
#include <cstdio>
#include <memory>
#include <vector>

#include "app/ui/controls/skin_button.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/dialogs/stack_dlg.h"
#include "app/ui/dialogs/window_shape.h"
#include "app/ui/skin/skin_access.h"
#include "platform/controls/button.h"
#include "platform/controls/static_control.h"
#include "platform/dialog/dialog_template.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/input.h"
#include "platform/window/message_loop.h"
#include "platform/window/window_image.h"
#include "tests/app/ui/gallery/gallery.h"

using namespace plat::literals;

namespace {

constexpr unsigned kDialogTemplate = 9101;  // 480 x 300 pixels, caption and modal frame
constexpr unsigned kPageTemplate = 9102;    // 300 x 90 pixels, a child page

// Registers both templates whichever page calls it; it has to run before a dialog is built from
// either number.
void RegisterTemplates() {
  plat::dlg::DialogTemplate t;
  t.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME;
  t.cx = 320;
  t.cy = 200;
  t.caption = "Gallery";
  plat::dlg::RegisterDialogTemplate(kDialogTemplate, t);
  plat::dlg::DialogTemplate page;
  page.style = WS_CHILD | WS_VISIBLE;
  // At 1.5 pixels to a dialog unit, 200 x 60 units give the 300 x 90 pixels of the page.
  page.cx = 200;
  page.cy = 60;
  plat::dlg::RegisterDialogTemplate(kPageTemplate, page);
}

constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;

// Keeps the controls of a page alive until it is saved.
struct Controls {
  // Owns the controls. Declared after the dialog in each page, a Controls object goes first on
  // return, so the child windows are destroyed before their parent.
  std::vector<std::unique_ptr<plat::ctl::Control>> all;
  // Creates a T as a visible child and returns a plain pointer that stays owned by the list. When
  // the window cannot be created the object is destroyed at once, nothing is stored and the result
  // is nullptr.
  template <typename T>
  T* Add(HWND parent, const RECT& r, const char* text, std::uint32_t style = 0, int id = 0) {
    auto c = std::make_unique<T>();
    T* p = c.get();
    if (!p->CreateEx(0, text, kChild | style, r, parent, id)) return nullptr;
    all.push_back(std::move(c));
    return p;
  }
};

// Passes on the nullptr of a failed Add, so a caller that needs the label has to test for it.
CSkinStatic* Label(Controls& c, HWND parent, const RECT& r, const char* text, int scheme = 0) {
  CSkinStatic* s = c.Add<CSkinStatic>(parent, r, text, SS_CENTER);
  if (s != nullptr) s->colorScheme = scheme;
  return s;
}

}  // namespace

bool SkinnedDialogPage(const std::string& out, int colorScheme, const char* file) {
  RegisterTemplates();
  CSkinDlg dlg(kDialogTemplate, 0);
  // Set before Create, so the dialog has its scheme from the start.
  dlg.colorScheme = colorScheme;
  dlg.SetSkinStyle(GetAppSkin().dialogBG, "スキン ダイアログ"_sj, 0, 1, nullptr);
  if (!dlg.Create()) return false;
  const HWND h = dlg.Handle();
  // The name is appended without a separator, so skinFolder has to end in one.
  const std::string strip = GetAppSkin().skinFolder + "button.bmp";
  Controls c;

  // Bitmap buttons with a strip, one per cell: normal, hover, pressed, disabled.
  const char* cellNames[] = {"normal", "hover", "pressed", "disabled"};
  std::vector<CSkinButton*> bitmapButtons;
  for (int i = 0; i < 4; ++i) {
    // A step of 74 leaves 10 pixels between buttons 64 wide: they start at 10, 84, 158 and 232.
    // The caption below starts at y = 36, two pixels under the button's end at 34.
    CSkinButton* b = c.Add<CSkinButton>(h, At(10 + 74 * i, 10, 64, 24), "", BS_OWNERDRAW, 100 + i);
    if (b == nullptr) return false;
    b->SetImageFile(strip.c_str());
    bitmapButtons.push_back(b);
    // The result is not tested: a missing caption does not fail the page, a missing button does.
    Label(c, h, At(10 + 74 * i, 36, 64, 13), cellNames[i], colorScheme);
  }
  bitmapButtons[1]->SendMessage(WM_MOUSEMOVE, 0, MakeLParam(5, 5));
  bitmapButtons[1]->SendMessage(WM_MOUSEMOVE, 0, MakeLParam(5, 5));
  bitmapButtons[2]->SendMessage(WM_MOUSEMOVE, 0, MakeLParam(5, 5));
  // No button-up follows, as it would end the pressed look.
  bitmapButtons[2]->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
  bitmapButtons[3]->Enable(false);
  // A button captures the mouse when it is pressed, and without a button-up it would keep it; the
  // capture is given back here.
  plat::ReleaseCapture();

  // Flat buttons in the skin's button colours: normal, focused, toggled on, disabled.
  const char* flatNames[] = {"OK", "Focus", "Toggle", "Disabled"};
  std::vector<CSkinButton*> flat;
  for (int i = 0; i < 4; ++i) {
    CSkinButton* b = c.Add<CSkinButton>(h, At(10 + 74 * i, 60, 64, 24), flatNames[i], BS_OWNERDRAW, 110 + i);
    if (b == nullptr) return false;
    flat.push_back(b);
  }
  // Sending the message directly gives the button its focused look without moving the real
  // keyboard focus.
  flat[1]->SendMessage(WM_SETFOCUS, 0, 0);
  flat[2]->toggleMode = 1;
  flat[2]->toggleOn = 1;
  flat[3]->Enable(false);

  // Radio buttons in a group box: checked, unchecked, disabled and checked.
  c.Add<CSkinGroupBox>(h, At(10, 96, 200, 100), "グループ"_sj, BS_GROUPBOX);
  const char* radioNames[] = {"選択中"_sj, "未選択"_sj, "使用不可"_sj};
  std::vector<CSkinRadioButton*> radios;
  for (int i = 0; i < 3; ++i) {
    // The rows start at y = 118, 142 and 166, so the last one ends at 186, inside the group box
    // that ends at 196.
    CSkinRadioButton* r = c.Add<CSkinRadioButton>(h, At(20, 118 + 24 * i, 180, 20), radioNames[i], BS_OWNERDRAW, 120 + i);
    if (r == nullptr) return false;
    r->colorScheme = colorScheme;
    radios.push_back(r);
  }
  // The first two buttons name each other as partners before either is checked. The third has no
  // partner, so it can be checked at the same time as the first.
  radios[0]->SetPartner(0, radios[1]);
  radios[1]->SetPartner(0, radios[0]);
  radios[0]->SetCheckState(1);
  radios[2]->SetCheckState(1);
  radios[2]->Enable(false);
  c.Add<CSkinGroupBox>(h, At(10, 204, 200, 80), "", BS_GROUPBOX);

  // Statics: the dialog scheme, schemes 4, 5, 6, and a separator.
  const int schemes[] = {colorScheme, 4, 5, 6};
  const char* staticNames[] = {"スキン静的テキスト"_sj, "scheme 4", "scheme 5", "scheme 6"};
  for (int i = 0; i < 4; ++i) {
    CSkinStatic* s = c.Add<CSkinStatic>(h, At(240, 100 + 26 * i, 220, 20), staticNames[i]);
    if (s == nullptr) return false;
    s->colorScheme = schemes[i];
    s->fontHeight = 14;
    s->topOffset = 3;
  }
  // Stands in the gap between the left column, which ends at x = 210, and the statics, which start
  // at x = 240.
  CSkinStatic* separator = c.Add<CSkinStatic>(h, At(226, 96, 4, 190), "");
  if (separator == nullptr) return false;
  separator->separatorMode = 1;
  // Keeps the default font height and offset, unlike the four statics above.
  CSkinStatic* big = c.Add<CSkinStatic>(h, At(240, 210, 220, 30), "ペルマロNAVI"_sj, SS_RIGHT);
  if (big == nullptr) return false;
  return SaveImage(dlg.FrameHandle(), out, file);
}

bool StandardControlsPage(const std::string& out) {
  RegisterTemplates();
  CSkinDlg dlg(kDialogTemplate, 0);
  // Background and fourth argument are 0 here, where the skinned page passes the skin's colour and
  // 1.
  dlg.SetSkinStyle(0, "標準のフレーム"_sj, 0, 0, nullptr);
  if (!dlg.Create()) return false;
  const HWND h = dlg.Handle();
  Controls c;
  // Results are tested in this page only where the pointer is used. A control that cannot be
  // created is missing from the image, but the page still saves it.
  c.Add<plat::ctl::Button>(h, At(10, 10, 90, 26), "Push", BS_PUSHBUTTON | WS_TABSTOP, 1);
  c.Add<plat::ctl::Button>(h, At(110, 10, 90, 26), "Default", BS_DEFPUSHBUTTON | WS_TABSTOP, 2);
  plat::ctl::Button* pushed = c.Add<plat::ctl::Button>(h, At(210, 10, 90, 26), "Pushed", BS_PUSHBUTTON, 3);
  // Draws the button as pushed without a click, so no command is sent to the parent.
  if (pushed != nullptr) pushed->SendMessage(BM_SETSTATE, 1, 0);
  c.Add<plat::ctl::Button>(h, At(10, 50, 200, 110), "Group box", BS_GROUPBOX, 4);
  plat::ctl::Button* check = c.Add<plat::ctl::Button>(h, At(20, 70, 180, 20), "Check box", BS_AUTOCHECKBOX, 5);
  if (check != nullptr) check->SetCheck(BST_CHECKED);
  // WS_GROUP starts the radio group here, and the next radio button, created without it, belongs
  // to the same group.
  plat::ctl::Button* radio = c.Add<plat::ctl::Button>(h, At(20, 95, 180, 20), "Radio on", BS_AUTORADIOBUTTON | WS_GROUP, 6);
  if (radio != nullptr) radio->SetCheck(BST_CHECKED);
  c.Add<plat::ctl::Button>(h, At(20, 120, 180, 20), "Radio off", BS_AUTORADIOBUTTON, 7);
  plat::ctl::Button* off = c.Add<plat::ctl::Button>(h, At(310, 10, 90, 26), "Disabled", BS_PUSHBUTTON, 8);
  if (off != nullptr) off->Enable(false);
  c.Add<plat::ctl::Static>(h, At(230, 60, 230, 20), "静的テキスト (left)"_sj, SS_LEFT);
  c.Add<plat::ctl::Static>(h, At(230, 85, 230, 20), "centre", SS_CENTER);
  c.Add<plat::ctl::Static>(h, At(230, 110, 230, 20), "right", SS_RIGHT);
  c.Add<plat::ctl::Static>(h, At(230, 140, 230, 2), "", SS_ETCHEDHORZ);
  return SaveImage(dlg.FrameHandle(), out, "standard_controls.png");
}

namespace {

// Shows the tool-bar background inside its region, magenta outside it.
class ShapeWindow : public plat::ctl::Control {
 public:
  CToolBarShape shape;
  // Filled by ToolBarShapePage before the window is shown. While it is empty OnPaint covers the
  // whole client area in magenta.
  plat::draw::Region region;

 protected:
  // Paints the full background rectangle first and then overwrites, pixel by pixel, whatever lies
  // outside the region, so the image shows exactly where the shape cuts. A region that could not
  // be made gives an all-magenta image.
  void OnPaint(plat::PaintContext& pc) override {
    const RECT r = GetClientRect();
    shape.DrawBackground(pc.dc, 0, 0, r.right, r.bottom);
    for (int y = 0; y < r.bottom; ++y) {
      for (int x = 0; x < r.right; ++x) {
        if (!region || !region.Contains(x, y)) pc.dc->SetPixel(x, y, RGB(255, 0, 255));
      }
    }
  }
};

}  // namespace

bool ToolBarShapePage(const std::string& out) {
  ShapeWindow window;
  const POINT size{GetAppSkin().toolBarWidth, GetAppSkin().toolBarHeight};
  // Created without WS_VISIBLE: the shape, size and region are set on the hidden window, and
  // ShowWindow comes last, so the first visible paint already has them.
  if (!window.CreateEx(0, "", WS_POPUP | WS_CAPTION, At(0, 0, size.x, size.y), 0, 0)) return false;
  window.shape.SetOwner(&window);
  // The region is kept in the window for OnPaint and is also handed to SetWindowRgn below; both
  // have to be the same one for the magenta test to mean anything.
  window.region = window.shape.ApplyShape(RGB(255, 255, 255), nullptr);
  window.MoveWindow(At(0, 0, size.x, size.y), true);
  window.SetWindowRgn(window.region, true);
  window.ShowWindow(true);
  return SaveImage(window.Handle(), out, "toolbar_shape.png");
}

bool StackDialogPage(const std::string& out) {
  RegisterTemplates();
  plat::ctl::Control parent;
  if (!parent.CreateEx(0, "", WS_POPUP | WS_VISIBLE, At(0, 0, 320, 260), 0, 0)) return false;
  CStackDlg dlg(kPageTemplate, parent.Handle());
  if (!dlg.Create()) return false;
  Controls c;
  Label(c, dlg.Handle(), At(10, 10, 280, 20), "スタック ダイアログ"_sj, 5);
  // The panes are children of the parent, beside the dialog rather than inside it. They start at y
  // = 200 and y = 0, out of their stacking order.
  CSkinStatic* first = Label(c, parent.Handle(), At(10, 200, 300, 40), "pane 1 (40)", 4);
  CSkinStatic* second = Label(c, parent.Handle(), At(10, 0, 300, 60), "pane 2 (60)", 6);
  if (first == nullptr || second == nullptr) return false;
  first->fontHeight = second->fontHeight = 16;
  first->topOffset = second->topOffset = 4;
  // The panes are added before the dialog is moved and resized, so both steps already know them.
  // The order of the calls is the order of the panes.
  dlg.AddPane(first);
  dlg.AddPane(second);
  dlg.MoveWindow(At(10, 10, 300, 90), true);
  // Takes the dialog from 90 to 120 pixels. With panes of 40 and 60 that makes 220, so a stack
  // without gaps from y = 10 ends at 230, inside the parent's 260.
  dlg.AnimateHeight(120, 10);
  return SaveImage(parent.Handle(), out, "stack_dialog.png");
}
