/*
 * Brings the state of the search pages into their controls and lays those controls out. The Show
 * methods compare the wanted state with the control's content or with a remembered copy, and
 * rewrite what differs, so they can be called after any change of the page. That copy must stay in
 * step with the control, which is why a refill and its update go together. Input comes back
 * through ComboKeys, ModeRadios::Checked and the onToggle callback of CCheckTree. The layout
 * helpers measure where a control stands now with RectInParent and move it from there; for a
 * SplitLayout, Init comes first, then Resize, which ends in Place.
 */
#include "app/search/page_controls.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "app/ui/controls/small_images.h"
#include "platform/draw/dc.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/input.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;

namespace searchpage {

RECT RectInParent(const plat::Window& parent, const plat::ctl::Control& control);

// The comparison is with the control's own text, not a remembered one, so a text set from
// elsewhere is replaced too, and repeating the same text causes no repaint.
void ShowText(plat::ctl::Control& control, const std::string& text) {
  if (control.Handle() == 0 || control.GetWindowText() == text) return;
  control.SetWindowText(text);
  control.Invalidate(true);
}

void ListShow::Show(CGridListBox& list, const std::vector<std::string>& lines, int selected) {
  if (list.Handle() == 0) return;
  // The count test catches a list that was emptied or filled elsewhere while the remembered lines
  // stayed the same.
  if (lines != shown_ || list.GetCount() != static_cast<int>(shown_.size())) {
    // The old rows must go before shown_ is assigned, because the assignment can free the strings
    // they point to.
    list.ResetContent();
    shown_ = lines;
    for (const std::string& line : shown_)
      list.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
  // The count is read after the refill. An index outside the list means no selection: 5 in a list
  // of 3 lines becomes -1.
  const int want = selected >= 0 && selected < list.GetCount() ? selected : -1;
  if (list.GetCurSel() != want) list.SetCurSel(want);
}

void ListShow::Clear(CGridListBox& list) {
  if (list.Handle() != 0) list.ResetContent();
  // Forgetting the lines makes the next Show refill the list even when it gets the same lines
  // again.
  shown_.clear();
}

bool WordComboShow::Show(CSearchStringHistory* words, plat::ctl::ComboBox& combo, int kind, std::string* text) {
  if (words == nullptr || combo.Handle() == 0) return false;
  // The entry shown as selected before, found again by its word.
  const int cur = combo.GetCurSel();
  // The word is copied out of the combo because the history may have changed its order since the
  // last filling, so the index alone no longer finds the entry. When the word is gone from the
  // history, previous stays null.
  const std::string previousText = cur >= 0 ? combo.GetLBText(cur) : std::string();
  const tagSSEARCHSTRING* previous = nullptr;
  for (int i = 0; cur >= 0 && i < words->GetCount(kind); ++i)
    if (words->GetAt(kind, i)->text == previousText) previous = words->GetAt(kind, i);
  const SearchWordChoice choice = words->OrderForList(kind, previous);
  std::vector<std::string> texts;
  for (const tagSSEARCHSTRING* entry : choice.items) texts.emplace_back(entry->text);
  // The first call fills the list, empty or not.
  const bool select = filled_ || selectFirstFill_;
  filled_ = true;
  if (texts == shown_ && combo.GetCount() == static_cast<int>(texts.size())) return false;
  // Refilling can change the edit text, so what the user typed is kept here and put back below
  // when no entry gets selected.
  const std::string typed = combo.GetWindowText();
  combo.ResetContent();
  for (const std::string& t : texts) combo.AddString(t);
  shown_ = std::move(texts);
  if (select && choice.selected >= 0) {
    combo.SetCurSel(choice.selected);
    // The word is read from shown_, since texts has been moved from.
    if (text != nullptr) *text = shown_[static_cast<std::size_t>(choice.selected)];
    return true;
  }
  if (combo.GetWindowText() != typed) combo.SetWindowText(typed);
  return false;
}

// In an open list the arrows and Return pass through without closing it, so the list itself can
// move and accept the selection. Only messages addressed to the combo's own window are looked at.
bool ComboKeys(plat::ctl::ComboBox& combo, const plat::ctl::MSG& msg) {
  if (msg.message != WM_KEYDOWN || msg.hwnd != combo.Handle()) return false;
  const bool arrow = msg.wParam == VK_UP || msg.wParam == VK_DOWN;
  if (combo.GetDroppedState()) {
    if (!arrow && msg.wParam != VK_RETURN) combo.ShowDropDown(false);
    return false;
  }
  if (!arrow) return false;
  combo.ShowDropDown(true);
  return true;
}

bool ReplaceRadio(plat::Window& page, plat::ctl::Control* placeholder, CSkinRadioButton& radio, int id) {
  if (placeholder == nullptr || placeholder->Handle() == 0) return false;
  const RECT r = RectInParent(page, *placeholder);
  placeholder->Show(false);
  // The group's first button is its tab stop, as the template says.
  const std::uint32_t keys = placeholder->GetStyle() & (WS_GROUP | WS_TABSTOP);
  if (!radio.CreateEx(0, placeholder->GetWindowText(), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | keys, r, page.Handle(), id))
    return false;
  // A newly made child window does not inherit the font of its neighbours, so it is handed over.
  radio.SetFont(placeholder->GetFont(), false);
  return true;
}

// Only the top left corner is converted; the size is added back. With the client area starting at
// screen point (100, 200), a control at (110, 220, 160, 240) gives (10, 20, 60, 40).
RECT RectInParent(const plat::Window& parent, const plat::ctl::Control& control) {
  const RECT r = control.GetWindowRect();
  const POINT p = parent.ScreenToClient(POINT{r.left, r.top});
  return RECT{p.x, p.y, p.x + RectWidth(r), p.y + RectHeight(r)};
}

void ModeRadios::Link() {
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    // Partner slots are numbered without a gap for the button itself: of three buttons, button 1
    // gets button 0 in slot 0 and button 2 in slot 1.
    int slot = 0;
    for (std::size_t j = 0; j < buttons_.size(); ++j)
      if (j != i) buttons_[i]->SetPartner(slot++, buttons_[j]);
  }
}

void ModeRadios::Show(int mode) {
  // Before the buttons exist shown_ is left alone, so the first call after their creation still
  // sets them. The first button stands for the whole group in this test.
  if (buttons_.empty() || buttons_.front()->Handle() == 0 || shown_ == mode) return;
  for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->SetCheckState(mode == static_cast<int>(i) ? 1 : 0);
  shown_ = mode;
}

int ModeRadios::Checked() const {
  for (std::size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i]->GetCheckState() == 1) return static_cast<int>(i);
  return -1;
}

std::vector<std::string> NearValues(int method) {
  if (method == 0) return {"1", "2", "3", "4", "5", "10", "20"};
  return {"100", "200", "300", "500", "1000", "1500", "2000", "5000"};
}

// The position in the list is the method number used by Show, Notify and NearValues, so the order
// of these two entries matters.
void NearCombos::Fill() const {
  method.AddString("最寄り"_sj);
  method.AddString("周辺"_sj);
  method.SetCurSel(0);
}

void NearCombos::Show(int chosen, const std::vector<std::string>& values, const std::string& text, bool enabled) const {
  if (method.GetCurSel() != chosen) method.SetCurSel(chosen);
  // Equal counts are required first, which keeps the index given to GetLBText inside the list; the
  // loop ends at the first difference.
  bool sameValues = value.GetCount() == static_cast<int>(values.size());
  for (std::size_t i = 0; sameValues && i < values.size(); ++i)
    sameValues = value.GetLBText(static_cast<int>(i)) == values[i];
  if (!sameValues) {
    value.ResetContent();
    for (const std::string& v : values) value.AddString(v);
  }
  // Set after a possible refill, which can disturb the edit text. Skipping an equal text leaves
  // the caret alone while the user types.
  if (value.GetWindowText() != text) value.SetWindowText(text);
  method.Enable(enabled);
  value.Enable(enabled);
  countUnit.Show(chosen == 0);
  metreUnit.Show(chosen == 1);
}

// Call once, before the first Resize: another call would thin the bar again, and Resize measures
// the height left here. A bar 9 pixels high becomes 3, and one of 2 pixels becomes 1 rather than
// 0.
void SplitLayout::Init() {
  const RECT bar = RectInParent(page_, bar_);
  bar_.Move(RECT{bar.left, bar.top, bar.right, bar.top + std::max(1, static_cast<int>(RectHeight(bar)) / 3)});
  // The callback keeps a pointer to this layout, which must therefore live as long as the bar can
  // report moves. The upper height is the bar's top less the pane's: 170 with a pane at 50 gives
  // 120.
  bar_.onMoved = [this](int top) {
    panes_.SetUpper(top - static_cast<int>(RectInParent(page_, *upper_.back()).top));
    Place(static_cast<int>(page_.GetClientRect().right));
    page_.Invalidate(true);
  };
}

void SplitLayout::Resize(int cx, int buttonTop) {
  const RECT tree = RectInParent(page_, *upper_.back());
  // The 4 is the two gaps of 2 pixels that Place leaves under the bar and under the caption. With
  // a bar of 3, a caption of 15, the pane at 50 and buttonTop at 400, the panes share 400 - 6 - 50
  // - 22 = 322 pixels.
  const int below = RectHeight(RectInParent(page_, bar_)) + RectHeight(RectInParent(page_, caption_)) + 4;
  panes_.Resize(std::max(0, static_cast<int>(buttonTop - 6 - tree.top) - below));
  Place(cx);
}

// Heights and left edges are taken from the controls as they stand, so all are measured before the
// first move. The top of the last upper pane is the fixed point; everything below is stacked from
// it. upper_ must not be empty.
void SplitLayout::Place(int cx) {
  const RECT tree = RectInParent(page_, *upper_.back());
  const RECT bar = RectInParent(page_, bar_);
  const RECT cap = RectInParent(page_, caption_);
  const RECT cnt = RectInParent(page_, count_);
  const int right = cx - 4;
  for (plat::ctl::Control* pane : upper_) pane->Move(RECT{tree.left, tree.top, right, tree.top + panes_.upper});
  int y = tree.top + panes_.upper;
  bar_.Move(RECT{0, y, cx, y + RectHeight(bar)});
  y += RectHeight(bar) + 2;
  caption_.Move(RECT{cap.left, y, cap.right, y + RectHeight(cap)});
  count_.Move(RECT{cnt.left, y, cnt.right, y + RectHeight(cnt)});
  y += RectHeight(cap) + 2;
  lower_.Move(RECT{tree.left, y, right, y + panes_.Lower()});
  // From 10 pixels below the top of the upper pane to where the lower one keeps 10.
  bar_.SetLimits(tree.top + SplitPanes::kMinPane, tree.top + panes_.room - SplitPanes::kMinPane);
}

// The button goes first because the entry ends at its new left edge. With cx = 300 and a button 60
// wide, the button spans 235 to 295 and the entry ends at 231.
void PlaceEntryRow(const plat::Window& page, plat::ctl::Control& entry, plat::ctl::Control& button, int cx) {
  const RECT b = RectInParent(page, button);
  const int buttonLeft = cx - 5 - RectWidth(b);
  button.Move(RECT{buttonLeft, b.top, cx - 5, b.bottom});
  const RECT e = RectInParent(page, entry);
  entry.Move(RECT{e.left, e.top, buttonLeft - 4 > e.left + 20 ? buttonLeft - 4 : e.left + 20, e.bottom});
}

// Without a first button the answer is cy, so the caller may use the full height. A null or
// uncreated later button leaves its place empty, and buttons after the fourth are not moved. For w
// = 70, h = 20 and cy = 400 the top is 370 and the places are 5, 80, 157 and 232.
int PlaceButtonRow(const plat::Window& page, const std::vector<plat::ctl::Control*>& buttons, int cy) {
  if (buttons.empty() || buttons.front()->Handle() == 0) return cy;
  const RECT first = RectInParent(page, *buttons.front());
  const int w = RectWidth(first), h = RectHeight(first);
  const int top = cy - 10 - h;
  const int xs[4] = {5, w + 10, 2 * w + 17, 3 * w + 22};
  for (std::size_t i = 0; i < buttons.size() && i < 4; ++i)
    if (buttons[i] != nullptr && buttons[i]->Handle() != 0) buttons[i]->Move(RECT{xs[i], top, xs[i] + w, top + h});
  return top;
}

void Stretch(const plat::Window& page, plat::ctl::Control& control, int cx, int bottom) {
  if (control.Handle() == 0) return;
  const RECT r = RectInParent(page, control);
  // A narrow page never turns the rectangle inside out: at left 4, cx = 200 gives 196, but cx = 12
  // gives 14 instead of 8. The height is held to 10 in the same way.
  const int right = cx - 4 > r.left + 10 ? cx - 4 : r.left + 10;
  control.Move(RECT{r.left, r.top, right, bottom > r.top + 10 ? bottom : r.top + 10});
}

const plat::draw::Bitmap& CheckBoxStrip() { return SmallImages(); }

void CCheckTree::OnLButtonDown(UINT flags, POINT pt) {
  UINT where = 0;
  // The hit test comes before the base class handles the click, which may scroll or open the tree
  // and so put another item under the point.
  const HTREEITEM item = HitTest(pt, &where);
  TreeView::OnLButtonDown(flags, pt);
  if (item != 0 && where == TVHT_ONITEMSTATEICON && onToggle) onToggle(item, false);
}

void CCheckTree::OnLButtonDblClk(UINT flags, POINT pt) {
  UINT where = 0;
  const HTREEITEM item = HitTest(pt, &where);
  TreeView::OnLButtonDblClk(flags, pt);
  // The check box is left out because the first press has already reported it through
  // OnLButtonDown; the expand button is left to the tree.
  if (item != 0 && where != TVHT_ONITEMSTATEICON && where != TVHT_ONITEMBUTTON && onToggle) onToggle(item, true);
}

void CCheckTree::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  // Space is not passed on, even without a selection, so the tree cannot act on it as well; the
  // check state comes from the model.
  if (vk == VK_SPACE) {
    if (GetSelectedItem() != 0 && onToggle) onToggle(GetSelectedItem(), false);
    return;
  }
  TreeView::OnKeyDown(vk, repeat, flags);
}

namespace {
// Leaves checked and expanded out on purpose of the comparison: they are updated in place, so a
// toggle does not rebuild the tree.
bool SameShape(const std::vector<GenreTreeItem>& a, const std::vector<GenreTreeItem>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].text != b[i].text || a[i].heading != b[i].heading || a[i].parent != b[i].parent) return false;
  return true;
}
}  // namespace

void GenreTreeShow::Show(CCheckTree& tree, const CGenreTree& model) {
  if (tree.Handle() == 0) return;
  const std::vector<GenreTreeItem>& items = model.Items();
  if (!SameShape(items, shown_) || tree.GetCount() != static_cast<int>(handles_.size())) {
    tree.DeleteAllItems();
    handles_.clear();
    for (const GenreTreeItem& item : items) {
      // handles_ runs parallel to the model's items, so a parent must come before its children.
      // Item 3 with parent 1 goes under handles_[1]; with parent 5, not inserted yet, it goes to
      // the root.
      const HTREEITEM parent =
          item.heading || item.parent < 0 || item.parent >= static_cast<int>(handles_.size())
              ? TVI_ROOT
              : handles_[static_cast<std::size_t>(item.parent)];
      handles_.push_back(tree.InsertItem(item.text, parent));
    }
    // With nothing remembered, the loop below applies the open state of all headings. That has to
    // wait until their children are inserted, as an item without children cannot be expanded.
    shown_.clear();
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    const HTREEITEM h = handles_[i];
    if (!items[i].heading) {
      const UINT image = items[i].checked ? kCheckedImage : kUncheckedImage;
      // The state image number sits in bits 12 to 15, so the checked image 2 is 0x2000. The tree's
      // own state is compared, while a heading is compared with the last model shown, so a branch
      // opened by hand stays as it is until the model's flag changes.
      if (tree.GetItemState(h, TVIS_STATEIMAGEMASK) != (image << 12)) tree.SetItemState(h, image << 12, TVIS_STATEIMAGEMASK);
    } else if (i >= shown_.size() || shown_[i].expanded != items[i].expanded) {
      tree.Expand(h, items[i].expanded ? TVE_EXPAND : TVE_COLLAPSE);
    }
  }
  shown_ = items;
}

int GenreTreeShow::ItemOf(HTREEITEM item) const {
  for (std::size_t i = 0; i < handles_.size(); ++i)
    if (handles_[i] == item) return static_cast<int>(i);
  return -1;
}

HTREEITEM GenreTreeShow::HandleOf(int item) const {
  return item >= 0 && item < static_cast<int>(handles_.size()) ? handles_[static_cast<std::size_t>(item)] : 0;
}

// Walks from the focused window up through its parents; with no focused window the answer is
// false.
bool HoldsFocus(const plat::Window& window) {
  for (HWND at = plat::GetFocus(); at != 0; at = plat::ctl::GetParent(at))
    if (at == window.Handle()) return true;
  return false;
}

void TakeFocusRequest(plat::Window& page, int& request, bool selectRoot) {
  // The request is cleared before any test, so one made for a hidden page or an unknown id is
  // dropped and cannot take the focus later.
  const int id = std::exchange(request, 0);
  if (id == 0 || !page.IsVisible()) return;
  plat::ctl::Control* control = plat::ctl::ControlFromHandle(plat::ctl::FindChildById(page, id));
  if (control == nullptr) return;
  if (auto* tree = dynamic_cast<plat::ctl::TreeView*>(control); tree != nullptr && selectRoot)
    if (const HTREEITEM root = tree->GetChildItem(TVI_ROOT); root != 0) tree->SelectItem(root);
  control->SetFocus();
}

}  // namespace searchpage
