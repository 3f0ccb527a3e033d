// The icon selection window.
#include "app/favorites/dialogs/icon_select_dlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/favorites/store/local_contents.h"
#include "app/favorites/dialogs/mybox_regist_dlg.h"
#include "mapctrl/overlays/icons/genre_icon_set.h"
#include "platform/controls/control_messages.h"
#include "platform/controls/system_metrics.h"
#include "platform/draw/objects.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"

using namespace plat::literals;

namespace {

// Lets the user pick an icon from a grid and passes the choice on through the host. SelectIcon,
// SetTarget or BeginPlace first say what the icon is for; a click then sets the cell and icon and
// informs the register dialog and the map, while change mode adds a button that writes the icon to
// a store. The combo box's kind and cell_ together name an icon, so cell_ has no meaning once the
// kind changes. The edit state and the palette flag live in the host and are settled when a change
// ends or the window is closed.
constexpr int kNoIconFrom = 2000;        // codes from here on count as no icon
constexpr int kNewFavouriteState = 0x21; // registering a new favourite
// The favourite-edit state's bits (the map view's favourite modes): a
// point being moved takes the next click on the map.
constexpr int kRegistering = 0x01, kChanging = 0x02, kMoving = 0x04;
constexpr int kIconPlaceCursor = 4;
constexpr int kRegistTool = 31, kFavouritesTool = 9;

void FillBox(plat::draw::DC& dc, int left, int top, int right, int bottom, COLORREF color) {
  dc.FillRect(RECT{left, top, right, bottom}, plat::draw::Brush::Solid(color));
}

}  // namespace

CIconSelectDlg::CIconSelectDlg(HWND parent, CIconSelectHost& host) : CSkinDlg(kIconSelectTemplate, parent), host_(host) {
  RegisterRegistDialogTemplates();
  BindControl(kIconKindLabel, &kindLabel_);
  BindControl(kIconKindCombo, &kinds_);
  BindControl(kIconPrompt, &prompt_);
  BindControl(kIconChange, &change_);
  BindControl(IDCANCEL, &cancel_);
  BindControl(kIconHiddenClose, &hiddenClose_);
}

CIconSelectDlg::~CIconSelectDlg() { DestroyWindow(); }

// The position is saved first because it can no longer be read once the window is gone. Returns
// false when there is no window.
bool CIconSelectDlg::DestroyWindow() {
  if (Handle() == 0) return false;
  SaveWindowPos();
  return CSkinDlg::DestroyWindow();
}

bool CIconSelectDlg::OnInitDialog() {
  hiddenClose_.ShowWindow(false);
  change_.ShowWindow(false);
  // The saved position when the window placed there meets the work area.
  const POINT saved = host_.SavedPosition();
  const RECT now = WindowRect();
  const RECT placed{saved.x, saved.y, saved.x + (now.right - now.left), saved.y + (now.bottom - now.top)};
  const RECT work = plat::ctl::GetWorkArea(saved);
  const bool meets = placed.left < work.right && placed.right > work.left && placed.top < work.bottom &&
                     placed.bottom > work.top;
  // A saved position that would put the window wholly outside the work area is dropped for the
  // top-left corner, with the size kept.
  MoveWindow(meets ? placed : RECT{0, 0, placed.right - placed.left, placed.bottom - placed.top});
  const RECT client = GetClientRect();
  // Called directly so that the grid and buttons fit the client area even if the move changed no
  // size.
  OnSize(0, client.right, client.bottom);
  FillKindCombo();
  return false;
}

fav::IconGrid CIconSelectDlg::Grid() const {
  fav::IconGrid grid;
  grid.area = grid_;
  // The host's Icons is not a const method, hence the cast; nothing is changed through it.
  const CGenreIconSet* icons = const_cast<CIconSelectHost&>(host_).Icons();
  if (icons != nullptr) {
    grid.iconWidth = icons->CellWidth();
    grid.iconHeight = icons->CellHeight();
    // With no kind chosen the count is 0, so CellAt finds no cell and nothing is drawn.
    grid.count = Kind() >= 0 ? icons->GetIconCount(Kind()) : 0;
  }
  return grid;
}

void CIconSelectDlg::FillKindCombo() {
  kinds_.ResetContent();
  const CGenreIconSet* icons = host_.Icons();
  if (icons == nullptr) return;
  for (int i = 0; i < icons->GetGenreCount(); ++i) kinds_.AddString(icons->GetGenreName(i));
  int kind = 0, position = 0;
  // FindIcon returns 0 when it finds the icon. With no icon, or one the set does not know, the
  // first kind is shown.
  if (icon_ < 0 || icons->FindIcon(icon_, &kind, &position) != 0) kind = 0;
  kinds_.SetCurSel(kinds_.GetCount() > 0 ? kind : -1);
  Invalidate();
}

void CIconSelectDlg::ClearKindCombo() { kinds_.ResetContent(); }

void CIconSelectDlg::SaveWindowPos() {
  if (Handle() == 0) return;
  const RECT r = WindowRect();
  host_.SavePosition(POINT{r.left, r.top});
}

// Sets up the dialog for a favourite: target 0 is a new one, any other value an existing one. The
// position is reset at the end, so SetPosition has to be called after this, not before.
void CIconSelectDlg::SelectIcon(bool changeMode, int target, int icon) {
  changeMode_ = changeMode;
  if (icon >= kNoIconFrom) icon = -1;
  change_.ShowWindow(changeMode);
  cancel_.ShowWindow(changeMode || target == 0);
  // The old frame must be invalidated while cell_ and the kind still describe it.
  InvalidateCell(cell_);
  if (icon < 0) {
    icon_ = startIcon_ = 0;
    cell_ = -1;
    target_ = 0;
  } else {
    target_ = target;
    startIcon_ = icon_ = icon;
    int kind = -1, position = -1;
    const CGenreIconSet* icons = host_.Icons();
    // An icon the set does not know frames no cell: the cell of the
    // point chosen before is not this point's.
    cell_ = -1;
    if (icons != nullptr && icons->FindIcon(icon, &kind, &position) == 0) {
      kinds_.SetCurSel(kind);
      cell_ = position;
    }
    Invalidate();
  }
  // The callers give the position afterwards.
  lon_ = lat_ = -1;
}

// An imported point is named by its text id, so target 1 merely says "not new" here. OnChangeIcon
// looks at the id before the number and so never uses this 1 as a store number. A null id leaves
// everything as it was.
void CIconSelectDlg::SetTarget(bool changeMode, const char* pointId, int icon) {
  if (pointId == nullptr) return;
  targetId_ = pointId;
  SelectIcon(changeMode, 1, icon);
}

// Starts placing with the first icon of the first kind and shows it at the given position at once.
// Ending it with false clears the flag and leaves the icon, cell and position alone.
void CIconSelectDlg::BeginPlace(bool placing, std::int32_t lon, std::int32_t lat) {
  placing_ = placing;
  if (!placing) return;
  const CGenreIconSet* icons = host_.Icons();
  const int code = icons != nullptr ? icons->GetIconCode(0, 0) : -1;
  // This repaints the old cell and the second call the new one, since the frame moves to cell 0.
  InvalidateCell(cell_);
  icon_ = startIcon_ = code;
  if (kinds_.GetCount() > 0) kinds_.SetCurSel(0);
  cell_ = 0;
  InvalidateCell(cell_);
  target_ = 0;
  host_.SetRegistIcon(code);
  lon_ = lon;
  lat_ = lat;
  host_.SetTempIcon(code, lon, lat);
  cancel_.ShowWindow(false);
}

void CIconSelectDlg::RepaintSelection() { InvalidateCell(cell_); }

// Covers exactly the red bars OnPaint draws; the two must change together or parts of an old frame
// stay on screen. A cell of 10, 60, 42, 92 gives 7, 57, 46, 95.
RECT CIconSelectDlg::FrameOf(const RECT& cell) const {
  return RECT{cell.left - 3, cell.top - 3, cell.right + 4, cell.bottom + 3};
}

void CIconSelectDlg::InvalidateCell(int cell) {
  if (cell < 0 || Handle() == 0) return;
  const RECT frame = FrameOf(Grid().CellRect(cell));
  InvalidateRect(&frame, true);
}

void CIconSelectDlg::OnSelChangeKind() {
  // The index belonged to the previous kind. The icon itself is kept, so OnPaint can frame it
  // again when its own kind comes back.
  cell_ = -1;
  Invalidate();
}

void CIconSelectDlg::OnPaint(plat::PaintContext& pc) {
  CSkinDlg::OnPaint(pc);
  plat::draw::DC& dc = *pc.dc;
  const RECT& g = grid_;
  FillBox(dc, g.left, g.top, g.right, g.bottom, RGB(255, 255, 255));
  // A two-pixel sunken border.
  FillBox(dc, g.left - 2, g.top - 2, g.right + 2, g.top - 1, RGB(132, 132, 132));
  FillBox(dc, g.left - 2, g.top - 2, g.left - 1, g.bottom + 2, RGB(132, 132, 132));
  FillBox(dc, g.left - 1, g.top - 1, g.right + 1, g.top, RGB(66, 66, 66));
  FillBox(dc, g.left - 1, g.top - 1, g.left, g.bottom + 1, RGB(66, 66, 66));
  FillBox(dc, g.left - 2, g.bottom + 1, g.right + 2, g.bottom + 2, RGB(255, 255, 255));
  FillBox(dc, g.right + 1, g.top - 2, g.right + 2, g.bottom + 2, RGB(255, 255, 255));
  FillBox(dc, g.left - 1, g.bottom, g.right + 1, g.bottom + 1, RGB(214, 214, 206));
  FillBox(dc, g.right, g.top - 1, g.right + 1, g.bottom + 1, RGB(214, 214, 206));
  const CGenreIconSet* icons = host_.Icons();
  if (icons == nullptr || Kind() < 0) return;
  const fav::IconGrid grid = Grid();
  for (int n = 0; n < grid.count; ++n) {
    const RECT c = grid.CellRect(n);
    icons->DrawGenreIcon(dc, (c.left + c.right) / 2, (c.top + c.bottom) / 2, Kind(), n, 1.0, 1.0);
  }
  // Without a chosen cell the frame falls back to the current icon, provided it belongs to the
  // kind on show.
  int framed = cell_;
  if (framed < 0 && icon_ >= 0 && icon_ < kNoIconFrom) {
    int kind = -1, position = -1;
    if (icons->FindIcon(icon_, &kind, &position) == 0 && kind == Kind()) framed = position;
  }
  // A cell beyond the kind's icons gets no frame.
  if (framed < 0 || framed >= grid.count) return;
  const RECT c = grid.CellRect(framed);
  const COLORREF red = RGB(255, 0, 0);
  FillBox(dc, c.left - 3, c.top - 3, c.right + 4, c.top, red);
  FillBox(dc, c.left - 3, c.bottom, c.right + 4, c.bottom + 3, red);
  FillBox(dc, c.left - 3, c.top - 3, c.left, c.bottom + 3, red);
  FillBox(dc, c.right + 1, c.top - 3, c.right + 4, c.bottom + 3, red);
}

// Chooses the icon under the point and tells the host what the next map click should do. A new
// favourite will be placed and an existing one moved; in change mode for an existing point, or
// while placing, just the temporary icon changes.
void CIconSelectDlg::ClickAt(POINT pt) {
  InvalidateCell(cell_);
  const fav::IconGrid grid = Grid();
  cell_ = grid.CellAt(pt);
  // A click beside the icons withdraws the choice: the register dialog gets no icon, the cursor
  // goes back to mode 0 and the temporary icon is removed.
  if (cell_ < 0) {
    icon_ = -1;
    host_.SetRegistIcon(-1);
    host_.SetCursorMode(0);
    host_.SetTempIcon(0, 0, 0);
    return;
  }
  InvalidateCell(cell_);
  // Set before the cases below because the move case builds on it.
  host_.SetEditState(kNewFavouriteState);
  const CGenreIconSet* icons = host_.Icons();
  icon_ = icons != nullptr ? icons->GetIconCode(Kind(), cell_) : -1;
  host_.SetRegistIcon(icon_);
  // The position counts as unknown when both values are -1.
  const bool known = lon_ != -1 || lat_ != -1;
  // The cursor mode sits in the low 16 bits and the icon code above them: icon 5 gives 5 * 65536 +
  // 4 = 327684.
  const int placeCursor = kIconPlaceCursor | (icon_ << 16);
  if (target_ == 0 && !placing_) {
    // The next click on the map places the new favourite.
    host_.SetCursorMode(placeCursor);
    host_.SetShowRegist(true);
    if (known) host_.SetTempIcon(icon_, lon_, lat_);
    host_.FocusMap();
  } else if (target_ != 0 && !changeMode_) {
    // A point being edited: the next click on the map moves it.
    host_.SetEditState((host_.EditState() & ~(kRegistering | kChanging)) | kMoving);
    host_.SetShowRegist(true);
    host_.SetTempIcon(icon_, lon_, lat_);
    host_.SetCursorMode(placeCursor);
  } else {
    host_.SetTempIcon(icon_, lon_, lat_);
  }
}

void CIconSelectDlg::OnLButtonUp(UINT flags, POINT pt) {
  CSkinDlg::OnLButtonUp(flags, pt);
  ClickAt(pt);
}

void CIconSelectDlg::OnLButtonDblClk(UINT flags, POINT pt) {
  CSkinDlg::OnLButtonDblClk(flags, pt);
  // The first click's release has already chosen the cell, so a double click in change mode
  // applies it directly.
  if (changeMode_) OnChangeIcon();
}

// Writes the chosen icon to its owner: a text id means an imported point, otherwise target_ is the
// number of a stored favourite. Without a chosen cell it shows a message and stays in change mode.
void CIconSelectDlg::OnChangeIcon() {
  if (cell_ < 0) {
    host_.ShowMessage("アイコンが選択されていません。"_sjv, MB_OK);
    return;
  }
  const CGenreIconSet* icons = host_.Icons();
  icon_ = icons != nullptr ? icons->GetIconCode(Kind(), cell_) : -1;
  if (!targetId_.empty()) {
    // Zero means success. The map and the palette's rows are refreshed just then; a failure shows
    // the code in hexadecimal.
    const long code = host_.ChangeImportIcon(targetId_, icon_);
    if (code != 0) {
      char text[160];
      std::snprintf(text, sizeof text, "インポートデータのアイコン変更に失敗しました。\r\n{%x]"_sj,
                    static_cast<unsigned>(code));
      host_.ShowMessage(text, MB_OK);
    } else {
      host_.RedrawMap();
      host_.RefreshEditedImport(targetId_);
    }
    // Cleared after failure too, so that the next change is not taken for this imported point.
    targetId_.clear();
    host_.SetEditState(0);
  } else if (CLocalContents* store = host_.Store()) {
    // Zero-initialised, so the fields not set here reach the store as zeros.
    tagSMYBOXUPD upd{};
    upd.dtno = target_;
    plat::text::CopyToField(upd.mkid, sizeof upd.mkid, std::to_string(icon_));
    store->ChangeObjectIcon(upd);
  }
  EndChange();
}

// Leaves change mode and returns to where the edit began: the palette with its search repeated, or
// the end of the register tool. The palette flag is cleared last because the branch reads it.
void CIconSelectDlg::EndChange() {
  changeMode_ = false;
  host_.EndRegistMode();
  if (host_.StartedFromPalette()) {
    host_.RefreshCurrentSearch();
    host_.RunToolButton(kFavouritesTool, 5);
  } else {
    host_.RunToolButton(kRegistTool, 0);
  }
  host_.ClearPaletteFlag();
}

// Abandons the edit without writing an icon to a store. The palette flag is read before it is
// cleared, and the edit state goes back to 0 at the end.
void CIconSelectDlg::OnCloseButton() {
  SaveWindowPos();
  changeMode_ = false;
  placing_ = false;
  if (host_.StartedFromPalette()) {
    host_.RefreshCurrentSearch();
    host_.RunToolButton(kFavouritesTool, 5);
  } else {
    host_.PostCloseRegist();
  }
  host_.EndRegistMode();
  host_.ClearPaletteFlag();
  host_.SetEditState(0);
}

bool CIconSelectDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LoWord(wParam);
  const UINT code = HiWord(wParam);
  if (id == kIconKindCombo && code == CBN_SELCHANGE) {
    OnSelChangeKind();
    return true;
  }
  if (code == BN_CLICKED && id == kIconChange) {
    OnChangeIcon();
    return true;
  }
  // The hidden button closes the window in the same way as the visible cancel button.
  if (code == BN_CLICKED && (id == IDCANCEL || id == kIconHiddenClose)) {
    OnCloseButton();
    return true;
  }
  return CSkinDlg::OnCommand(wParam, lParam);
}

void CIconSelectDlg::OnSize(UINT type, int cx, int cy) {
  CSkinDlg::OnSize(type, cx, cy);
  // The lower limits keep the rectangle from turning inside out in a tiny window. A client area of
  // 300 x 200 gives 10, 50, 290, 170.
  grid_ = RECT{10, 50, std::max(10, cx - 10), std::max(50, cy - 30)};
  // A size message can come before the controls exist; the grid is already set by then.
  if (cancel_.Handle() == 0) return;
  const RECT c = cancel_.WindowRect();
  const int w = c.right - c.left, h = c.bottom - c.top;
  cancel_.MoveWindow(RECT{cx - 5 - w, cy - 5 - h, cx - 5, cy - 5});
  const RECT g = change_.WindowRect();
  const int gw = g.right - g.left;
  // The change button ends 5 pixels left of the cancel button and takes its height. With cx 300
  // and widths 50 and 60, cancel spans 245 to 295 and change 180 to 240.
  change_.MoveWindow(RECT{cx - 10 - w - gw, cy - 5 - h, cx - 10 - w, cy - 5});
  Invalidate();
}
