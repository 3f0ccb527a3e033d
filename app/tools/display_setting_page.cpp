// The display settings page.
#include <cstdio>

#include "app/common/setting_info.h"
#include "app/mapif/setting_map.h"
#include "app/tools/setting_pages.h"
#include "app/tools/setting_templates.h"
#include "app/ui/skin/skin_access.h"
#include "platform/controls/control_messages.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;
using namespace setting_ids;
namespace df = display_flags;

namespace {

// The check boxes that stand for one ExecMode bit each.
struct FlagBox {
  int id;
  int bit;
};
// The boxes whose click changes ExecMode and nothing else but a dependent titles box. kOneClick,
// kCopyResults, kNews and the two drag buttons are left out because OnCheck gives each of them its
// own handling.
constexpr FlagBox kExecBoxes[] = {
    {kCentreMark, df::kCentreMark},         {kBarScale, df::kBarScale},         {kReadout, df::kReadout},
    {kFavouriteIcons, df::kFavouriteIcons}, {kFavouriteTitles, df::kFavouriteTitles},
    {kImportIcons, df::kImportIcons},       {kImportTitles, df::kImportTitles},
};
// Each id here gets a Button from the constructor, and WindowProc sends its clicks to OnCheck. A
// new check box or radio button has to be added here, otherwise Check answers with its unbound
// fallback and the click goes to the base class.
constexpr int kCheckIds[] = {kCentreMark,  kBarScale,     kReadout,    kOneClick, kFavouriteIcons, kFavouriteTitles,
                             kImportIcons, kImportTitles, kCopyResults, kNews,     kDragToCursor,   kDragGrab};

}  // namespace

// A negative left keeps the child's present left edge; top and height stay as they are in either
// case. The window rectangle is in screen coordinates, so its corner is converted to the page's
// before the move. A width of zero or less leaves the child alone, which covers a page narrower
// than the margins Layout subtracts.
void SetChildWidth(plat::ctl::Control& page, int id, int left, int width) {
  const HWND child = plat::ctl::FindChildById(page, id);
  if (child == 0 || width <= 0) return;
  const RECT r = plat::ctl::GetWindowRect(child);
  const POINT topLeft = page.ScreenToClient(POINT{r.left, r.top});
  plat::ctl::MoveWindow(child, RECT{left < 0 ? topLeft.x : left, topLeft.y, (left < 0 ? topLeft.x : left) + width,
                                    topLeft.y + (r.bottom - r.top)},
                        true);
}

// Splits at the first comma, so later commas stay in the second half: "a,b,c" gives "a" and "b,c".
// Without a comma the whole value is the first half and the second is empty.
std::pair<std::string, std::string> SplitNewsItem(std::string_view value) {
  const std::size_t comma = value.find(',');
  if (comma == std::string_view::npos) return {std::string(value), {}};
  return {std::string(value.substr(0, comma)), std::string(value.substr(comma + 1))};
}

CDisplaySettingPage::CDisplaySettingPage(HWND parent, CSettingHost& host)
    : CSkinDlg(kDisplaySettingTemplate, parent), host_(host) {
  RegisterSettingTemplates();
  for (int id : kCheckIds) {
    // BindControl is given the address of the Button, so each one lives on the heap, where it
    // stays put while checks_ grows.
    checks_.emplace_back(id, std::make_unique<plat::ctl::Button>());
    BindControl(id, checks_.back().second.get());
  }
  BindControl(kMapColourCombo, &colour_);
  BindControl(kSkinCombo, &skin_);
}

// Destroy is called here, while the bound controls are still alive; the members are destroyed
// after this body and before the base class destructor runs.
CDisplaySettingPage::~CDisplaySettingPage() { Destroy(); }

plat::ctl::Button& CDisplaySettingPage::Check(int id) {
  for (auto& [boxId, box] : checks_) {
    if (boxId == id) return *box;
  }
  // An id that is not in checks_ gets one shared button bound to no child of the page, so callers
  // can use the result without a null test. What they set on it is kept between calls.
  static plat::ctl::Button none;
  return none;
}

// Fills the page from three sources: the map's ExecMode for the display boxes, settingFlag in the
// registry for one-click, copy and news, and the host for the drag mode. The lists have to be
// filled before an entry is chosen in them, since filling empties the combo box and its selection.
bool CDisplaySettingPage::OnInitDialog() {
  const int exec = host_.Map().GetExecMode();
  Check(kBarScale).SetCheck((exec & df::kBarScale) != 0);
  Check(kCentreMark).SetCheck((exec & df::kCentreMark) != 0);
  Check(kReadout).SetCheck((exec & df::kReadout) != 0);
  const bool favourites = (exec & df::kFavouriteIcons) != 0, imports = (exec & df::kImportIcons) != 0;
  Check(kFavouriteIcons).SetCheck(favourites);
  // A titles box depends on its icons box: with the icons off it opens cleared and disabled, even
  // when the titles bit is set in ExecMode.
  Check(kFavouriteTitles).SetCheck(favourites && (exec & df::kFavouriteTitles) != 0);
  Check(kFavouriteTitles).Enable(favourites);
  Check(kImportIcons).SetCheck(imports);
  Check(kImportTitles).SetCheck(imports && (exec & df::kImportTitles) != 0);
  Check(kImportTitles).Enable(imports);

  CSettingInfo& settings = host_.Settings();
  skin_.ResetContent();
  // This entry stands for the case where no skin list can be read. FillSkins empties the combo box
  // again when ReadSkinList finds skins, so the entry is not mixed with theirs.
  skin_.AddString("標準"_sj);
  FillSkins(false);
  SelectCurrentSkin();
  // SelectCurrentSkin leaves no selection when the registry's skin is not in the list. The first
  // entry is then chosen only if the ini names no skins, that is, when the list holds just the
  // standard entry.
  if (skin_.GetCurSel() < 0 && settings.AppIni().GetSkinCount() == 0) skin_.SetCurSel(0);

  colour_.ResetContent();
  colour_.AddString("標準"_sj);
  UpdateMapColorList();
  // layerIndex counts the ini's layer files, so it is used only when UpdateMapColorList has filled
  // the combo box from them. Otherwise the standard entry is the sole one and index 0 is chosen.
  if (settings.AppIni().GetLayerFile(0) != nullptr) {
    colour_.SetCurSel(settings.Registry().Values().layerIndex);
  } else {
    colour_.SetCurSel(0);
  }

  const int flags = settings.Registry().Values().settingFlag;
  Check(kOneClick).SetCheck((flags & df::kOneClick) != 0);
  Check(kCopyResults).SetCheck((flags & df::kCopyResults) != 0);
  Check(kNews).SetCheck((flags & df::kNews) != 0);

  // Any mode other than 1 checks kDragToCursor, so exactly one of the two buttons starts checked.
  // The map is then given the host's mode, so that both agree from the start.
  const int drag = host_.DragMode();
  Check(kDragGrab).SetCheck(drag == 1);
  Check(kDragToCursor).SetCheck(drag != 1);
  host_.Map().SetScrollMode(drag);
  return true;
}

// Builds the flags from the boxes as they stand, not from ExecMode. A titles bit is added only
// along with its icons bit: titles checked but icons cleared gives neither. The const_cast is
// needed because Check is not const; the boxes are only read.
int CDisplaySettingPage::GetDisplayFlags() const {
  auto on = [this](int id) { return const_cast<CDisplaySettingPage*>(this)->Check(id).GetCheck() == 1; };
  int flags = 0;
  if (on(kCentreMark)) flags |= df::kCentreMark;
  if (on(kBarScale)) flags |= df::kBarScale;
  if (on(kReadout)) flags |= df::kReadout;
  if (on(kFavouriteIcons)) {
    flags |= df::kFavouriteIcons;
    if (on(kFavouriteTitles)) flags |= df::kFavouriteTitles;
  }
  if (on(kImportIcons)) {
    flags |= df::kImportIcons;
    if (on(kImportTitles)) flags |= df::kImportTitles;
  }
  if (on(kCopyResults)) flags |= df::kCopyResults;
  if (on(kOneClick)) flags |= df::kOneClick;
  if (on(kNews)) flags |= df::kNews;
  return flags;
}

// Runs after the button has changed state, so the check read here is the new one. Apart from the
// drag buttons, which the id alone decides, a box is set or cleared by that check.
void CDisplaySettingPage::OnCheck(int id) {
  CSettingMap& map = host_.Map();
  const bool on = Check(id).GetCheck() == 1;
  for (const FlagBox& box : kExecBoxes) {
    if (box.id != id) continue;
    const int exec = map.GetExecMode();
    // Only the box's own bit changes and the rest of ExecMode is kept: with ExecMode 5 and bit 4,
    // clearing gives 1 and setting gives 5 again.
    map.SetExecMode(on ? (exec | box.bit) : (exec & ~box.bit));
    // Switching the icons off disables the titles box but leaves its check and its ExecMode bit,
    // so the earlier choice is there again when the icons return.
    if (id == kFavouriteIcons) Check(kFavouriteTitles).Enable(on);
    if (id == kImportIcons) Check(kImportTitles).Enable(on);
    host_.RedrawMainWindow();
    return;
  }
  if (id == kCopyResults || id == kNews) {
    const int bit = id == kCopyResults ? df::kCopyResults : df::kNews;
    // These two bits are kept in ExecMode and in settingFlag. Both must change together, because
    // OnInitDialog reads these boxes back from settingFlag.
    const int exec = map.GetExecMode();
    map.SetExecMode(on ? (exec | bit) : (exec & ~bit));
    CRegistryInfo& reg = host_.Settings().Registry();
    const int flags = reg.Values().settingFlag;
    reg.SetSettingFlag(on ? (flags | bit) : (flags & ~bit));
    host_.RedrawMainWindow();
    return;
  }
  if (id == kOneClick) {
    // Only the bar is shown or hidden here; neither ExecMode nor the registry is written. The
    // box's state leaves the page through GetDisplayFlags.
    if (host_.HasOneClickBar()) host_.ShowOneClickBar(on);
    return;
  }
  if (id == kDragToCursor || id == kDragGrab) {
    const int mode = id == kDragGrab ? 1 : 0;
    host_.SetDragMode(mode);
    map.SetScrollMode(mode);
  }
}

// Reads the skin list again and refills the combo box. With keepText the previous choice is found
// again by name, since its index may have changed; if the name is gone, the first entry is chosen.
// Without keepText nothing is selected and the caller has to choose.
void CDisplaySettingPage::FillSkins(bool keepText) {
  CAppIniInfo& ini = host_.Settings().AppIni();
  // Taken before ResetContent, which drops the selection along with the entries.
  const std::string kept = skin_.GetCurSel() >= 0 ? skin_.GetLBText(skin_.GetCurSel()) : std::string();
  // With no skins read, the combo box keeps its entries and its selection.
  if (ini.ReadSkinList() <= 0) return;
  skin_.ResetContent();
  for (int i = 0; ini.GetSkinName(i) != nullptr; ++i) skin_.AddString(*ini.GetSkinName(i));
  if (!keepText) return;
  int found = 0;
  for (int i = 0; i < skin_.GetCount(); ++i) {
    if (skin_.GetLBText(i) == kept) found = i;
  }
  skin_.SetCurSel(found);
}

// Selects the registry's skin by name. When it is not listed, found stays -1 and the combo box
// shows no selection, which OnInitDialog tests for.
void CDisplaySettingPage::SelectCurrentSkin() {
  const std::string current = host_.Settings().Registry().GetSkinName();
  int found = -1;
  for (int i = 0; i < skin_.GetCount(); ++i) {
    if (skin_.GetLBText(i) == current) found = i;
  }
  skin_.SetCurSel(found);
}

// Refills the colours from the ini's layer files and finds the earlier choice again by name. If
// that name is gone, the selection is cleared, unlike FillSkins, which falls back to the first
// entry. With nothing selected before, as on opening, the choice is left to the caller. Without
// layer files the list is not touched.
void CDisplaySettingPage::UpdateMapColorList() {
  CAppIniInfo& ini = host_.Settings().AppIni();
  if (ini.GetLayerFile(0) == nullptr) return;
  const std::string kept = colour_.GetCurSel() >= 0 ? colour_.GetLBText(colour_.GetCurSel()) : std::string();
  colour_.ResetContent();
  int found = -1;
  for (int i = 0; ini.GetLayerFile(i) != nullptr; ++i) {
    colour_.AddString(*ini.GetLayerFile(i));
    if (*ini.GetLayerFile(i) == kept) found = i;
  }
  if (!kept.empty()) colour_.SetCurSel(found);
}

// The registry gets the new name only after ChangeSkin has succeeded, so a skin that fails to load
// is not stored. No selection, or the skin already in use, does nothing.
void CDisplaySettingPage::ApplySkin() {
  const int sel = skin_.GetCurSel();
  if (sel < 0) return;
  const std::string name = skin_.GetLBText(sel);
  CRegistryInfo& reg = host_.Settings().Registry();
  if (name == reg.GetSkinName()) return;
  if (!host_.ChangeSkin(name)) {
    // The skin in use stays: the box names it again.
    SelectCurrentSkin();
    host_.ShowMessageBox("スキンファイルが正常にロードできませんでした。"_sjv, MB_OK);
    return;
  }
  reg.SetSkinName(name);
}

HBRUSH CDisplaySettingPage::OnCtlColor(HDC dc, HWND control, UINT ctlColor) {
  // Check boxes, radio buttons, labels and group captions in the skin's
  // dialog colours.
  if (ctlColor != CTLCOLOR_STATIC && ctlColor != CTLCOLOR_BTN) return CSkinDlg::OnCtlColor(dc, control, ctlColor);
  const CSkinData& skin = GetAppSkin();
  return AnswerColors(dc, skin.dialogBG, skin.textDefault, brush_);
}

// Stretches the groups and combo boxes to the page's width and keeps their left edges: at width
// 315 a group becomes 300 wide and the skin combo box 215. The combo box must be resized first,
// because the apply button is placed 5 to the right of its new edge at an unchanged width.
void CDisplaySettingPage::Layout(int width) {
  for (int group : {kDisplayGroup, kNewsGroup, kClipboardGroup, kMapColourGroup, kSkinGroup, kDragGroup})
    SetChildWidth(*this, group, -1, width - 15);
  SetChildWidth(*this, kMapColourCombo, -1, width - 50);
  SetChildWidth(*this, kSkinCombo, -1, width - 100);
  const RECT skin = ChildRect(kSkinCombo);
  if (skin.right > skin.left) {
    const RECT apply = ChildRect(kApplySkin);
    SetChildWidth(*this, kApplySkin, skin.right + 5, apply.right - apply.left);
  }
}

// The child's rectangle in the page's client coordinates, the ones MoveWindow takes. A missing
// child gives an empty rectangle, which Layout tests for.
RECT CDisplaySettingPage::ChildRect(int id) const {
  const HWND child = GetDlgItem(id);
  if (child == 0) return RECT{0, 0, 0, 0};
  const RECT r = plat::ctl::GetWindowRect(child);
  const POINT a = ScreenToClient(POINT{r.left, r.top}), b = ScreenToClient(POINT{r.right, r.bottom});
  return RECT{a.x, a.y, b.x, b.y};
}

CDisplaySettingPage::MovedControls CDisplaySettingPage::MoveControlsBelow(int line, int dy) {
  MovedControls moved;
  for (HWND child : plat::ctl::ChildControls(*this)) {
    auto* control = plat::ctl::ControlFromHandle(child);
    if (control == nullptr) continue;
    const int id = control->GetDlgCtrlID();
    const RECT r = ChildRect(id);
    if (id == kDisplayGroup && r.top < line && r.bottom >= line) {
      control->MoveWindow(RECT{r.left, r.top, r.right, r.bottom + dy});
      moved.resized.push_back(id);
    } else if (r.top >= line) {
      control->MoveWindow(RECT{r.left, r.top + dy, r.right, r.bottom + dy});
      moved.shifted.push_back(id);
    }
  }
  return moved;
}

// Showing an item again moves back exactly what hiding it moved: a control
// that lay just below the item is above the item's line once moved up.
void CDisplaySettingPage::MoveBack(MovedControls& moved, int dy) {
  for (const int id : moved.shifted) {
    const RECT r = ChildRect(id);
    if (auto* control = GetDlgItemControl(id)) control->MoveWindow(RECT{r.left, r.top + dy, r.right, r.bottom + dy});
  }
  for (const int id : moved.resized) {
    const RECT r = ChildRect(id);
    if (auto* control = GetDlgItemControl(id)) control->MoveWindow(RECT{r.left, r.top, r.right, r.bottom + dy});
  }
  // Emptied so that the same controls cannot be moved back twice.
  moved = {};
}

// Makes room for an item being shown. If hiding it left a record, that record is undone; with no
// record, as when the item was disabled without ShowOptionalItem hiding it, whatever lies below
// line is pushed down by space.
void CDisplaySettingPage::ShowMovingBelow(int item, int line, int space) {
  MovedControls& moved = hidden_[item - 1];
  if (moved.shifted.empty() && moved.resized.empty()) {
    MoveControlsBelow(line, space);
  } else {
    MoveBack(moved, space);
  }
}

// Shows or hides item 1 (the one-click box) or item 2 (the news group with its box) and closes or
// reopens the gap. Whether the item is enabled serves as its shown state, so asking for the
// present state moves nothing. Returns true only when something changed.
bool CDisplaySettingPage::ShowOptionalItem(int item, int show) {
  if (item == 1) {
    plat::ctl::Button& box = Check(kOneClick);
    // The distance from the bottom of the box above to the bottom of this one: bottoms at 60 and
    // 80 give 20. The line passed on is one below the box's top, which keeps the box itself out of
    // the move, so the same space is measured when it is shown again.
    const int space = ChildRect(kOneClick).bottom - ChildRect(kReadout).bottom;
    if (show != 0 && !box.IsEnabled()) {
      box.Enable(true);
      box.ShowWindow(true);
      ShowMovingBelow(1, ChildRect(kOneClick).top + 1, space);
      return true;
    }
    if (show == 0 && box.IsEnabled()) {
      box.SetCheck(0);
      box.Enable(false);
      box.ShowWindow(false);
      hidden_[0] = MoveControlsBelow(ChildRect(kOneClick).top + 1, -space);
      return true;
    }
    return false;
  }
  if (item == 2) {
    const auto [caption, text] = SplitNewsItem(host_.Settings().AppIni().Values().bpAutoRun);
    auto* group = GetDlgItemControl(kNewsGroup);
    plat::ctl::Button& box = Check(kNews);
    if (group == nullptr) return false;
    // The caption and text are set on each call, even when the item's visibility does not change.
    group->SetWindowText(caption);
    box.SetWindowText(text);
    const RECT g = ChildRect(kNewsGroup);
    // The group's height plus a gap of 4: a group from 100 to 140 gives 44.
    const int space = g.bottom - g.top + 4;
    if (show != 0 && !group->IsEnabled()) {
      group->Enable(true);
      group->ShowWindow(true);
      box.SetCheck(1);
      box.Enable(true);
      box.ShowWindow(true);
      ShowMovingBelow(2, g.bottom, space);
      return true;
    }
    if (show == 0 && group->IsEnabled()) {
      group->Enable(false);
      group->ShowWindow(false);
      // Cleared on hiding, so that GetDisplayFlags does not report news for a box the user cannot
      // see; showing the item checks it again.
      box.SetCheck(0);
      box.Enable(false);
      box.ShowWindow(false);
      hidden_[1] = MoveControlsBelow(g.bottom, -space);
      return true;
    }
  }
  return false;
}

LRESULT CDisplaySettingPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SIZE) {
    // The base class handles the new size first, then the children are fitted to it.
    const LRESULT r = CSkinDlg::WindowProc(msg, wParam, lParam);
    Layout(GetXLParam(lParam));
    return r;
  }
  if (msg == WM_COMMAND) {
    const int id = LoWord(wParam), code = HiWord(wParam);
    if (id == kApplySkin && code == BN_CLICKED) {
      ApplySkin();
      return 0;
    }
    if (id == kMapColourCombo && code == CBN_SELCHANGE) {
      if (colour_.GetCurSel() >= 0) host_.SelectLayer(colour_.GetCurSel());
      return 0;
    }
    if (id == kSkinCombo && code == CBN_DROPDOWN) {
      // The list is read again each time it is opened, so it shows the skins present at that
      // moment while keeping the current choice.
      FillSkins(true);
      return 0;
    }
    if (code == BN_CLICKED) {
      for (int check : kCheckIds) {
        if (check == id) {
          OnCheck(id);
          return 0;
        }
      }
    }
  }
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}
