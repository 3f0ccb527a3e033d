// What the place-search pages share to show their view state in their
// controls: texts set only when they changed, a grid list refilled only
// when its lines changed, and the genre trees with a check box per
// sub-genre drawn from their model.
// GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/search/genre_tree.h"
#include "app/search/search_string_history.h"
#include "app/ui/controls/grid_list.h"
#include "app/ui/controls/skin_button.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/controls/splitter_bar.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/control.h"
#include "platform/controls/tree_view.h"

namespace searchpage {

// Sets a control's text when it differs (and repaints it).
void ShowText(plat::ctl::Control& control, const std::string& text);

// A grid list that shows a page's lines. The rows point into this object's
// own copy of the lines, so they stay valid whatever the page does with
// its view between two showings.
class ListShow {
 public:
  void Show(CGridListBox& list, const std::vector<std::string>& lines, int selected);
  void Clear(CGridListBox& list);

 private:
  std::vector<std::string> shown_;
};

// The result area of a page: the caption and count texts, the list and its
// previous, next, clear and show buttons, shown from the page's view (its
// caption, countText, captionShown, countShown, lines, selected and the
// four button states).
struct ResultArea {
  CSkinStatic& caption;
  CSkinStatic& count;
  ListShow& listShow;
  CGridListBox& list;
  CSkinButton& prev;
  CSkinButton& next;
  CSkinButton& clear;
  CSkinButton& show;

  template <class View>
  void Show(const View& view) const {
    ShowText(caption, view.caption);
    caption.Show(view.captionShown);
    ShowText(count, view.countText);
    count.Show(view.countShown);
    listShow.Show(list, view.lines, view.selected);
    prev.Enable(view.prevEnabled);
    next.Enable(view.nextEnabled);
    clear.Enable(view.clearEnabled);
    show.Enable(view.showEnabled);
  }
};

// The check-box cells of the genre trees: the program's small image list
// (empty, checked, empty, greyed).
const plat::draw::Bitmap& CheckBoxStrip();
inline constexpr int kCheckedImage = 2;    // the checked cell (1-based state image)
inline constexpr int kUncheckedImage = 1;  // the empty cell

// A tree view whose check boxes answer the user: a click on an item's check
// box, a double-click on the item away from it and Space on the selected
// item call onToggle (item, double-click).
// The keyword history of a kind in a combo's list, the most used first;
// refilled only when the history's order changed. After a refill the entry
// that was selected stays selected at its new place, else the newest one is
// selected: its text (the combo's new edit text) goes to `text` and the
// answer is true. A list made with selectFirstFill false selects nothing
// at its first fill, which keeps the edit text.
class WordComboShow {
 public:
  explicit WordComboShow(bool selectFirstFill = true) : selectFirstFill_(selectFirstFill) {}
  bool Show(CSearchStringHistory* words, plat::ctl::ComboBox& combo, int kind, std::string* text);

 private:
  std::vector<std::string> shown_;
  bool selectFirstFill_;
  bool filled_ = false;
};

// The keys of a keyword combo: Up or Down opens its closed list and is
// swallowed (true); any other key closes an open list and goes on.
bool ComboKeys(plat::ctl::ComboBox& combo, const plat::ctl::MSG& msg);

// Makes a skinned radio button in the place of a template placeholder
// (which is hidden) with the placeholder's text and the page's font.
bool ReplaceRadio(plat::Window& page, plat::ctl::Control* placeholder, CSkinRadioButton& radio, int id);

// A control's rectangle in its parent's client coordinates.
RECT RectInParent(const plat::Window& parent, const plat::ctl::Control& control);
// The bottom button row of a page: every button takes the first one's size
// and they stand 10 pixels above the bottom edge cy at x = 5, w + 10,
// 2w + 17 and 3w + 22. The top of the row.
int PlaceButtonRow(const plat::Window& page, const std::vector<plat::ctl::Control*>& buttons, int cy);
// An entry with its button: the button keeps to the right edge cx - 5, the
// entry reaches up to 4 pixels before it (and stays at least 20 wide).
void PlaceEntryRow(const plat::Window& page, plat::ctl::Control& entry, plat::ctl::Control& button, int cx);
// Stretches a control to the right edge cx - 4 and down to bottom.
void Stretch(const plat::Window& page, plat::ctl::Control& control, int cx, int bottom);

// The skinned radio buttons that show a page's mode, button i for mode i.
// They follow a change of mode; a user's click waits for its posted notice
// and is not undone meanwhile. Checking a button posts that notice too, so
// only a check away from the mode last shown is the user's.
class ModeRadios {
 public:
  explicit ModeRadios(std::vector<CSkinRadioButton*> buttons) : buttons_(std::move(buttons)) {}
  // Makes every button a partner of the others (a click unchecks them).
  void Link();
  // Checks the button of mode (and unchecks the others) when the mode
  // differs from the one last shown.
  void Show(int mode);
  // The mode of the first checked button; -1 when none is checked.
  int Checked() const;
  // The mode the buttons were last set to (-1 before the first showing).
  int Shown() const { return shown_; }
  // Takes the user's check as the mode shown.
  void TakeCheck(int mode) { shown_ = mode; }

 private:
  std::vector<CSkinRadioButton*> buttons_;
  int shown_ = -1;
};

// The value lists of the around searches: counts for method 0 ("最寄り"),
// metres for method 1 ("周辺").
std::vector<std::string> NearValues(int method);

// The method and value combos of an around search with the unit beside the
// value: the count unit for method 0, the metre unit for method 1.
struct NearCombos {
  plat::ctl::ComboBox& method;
  plat::ctl::ComboBox& value;
  CSkinStatic& countUnit;
  CSkinStatic& metreUnit;

  // The two methods, the first chosen.
  void Fill() const;
  // Shows the chosen method, the value list (refilled only when it
  // changed), the value text and whether both can be changed.
  void Show(int chosen, const std::vector<std::string>& values, const std::string& text, bool enabled) const;
  // A notice of the method combo (fromMethod) or the value combo: a chosen
  // method goes to the page's SetMethod, a chosen or typed value to its
  // SetValue.
  template <class Page>
  void Notify(Page& page, bool fromMethod, int code) const {
    if (fromMethod && code == CBN_SELCHANGE) page.SetMethod(method.GetCurSel());
    if (!fromMethod && code == CBN_SELCHANGE) page.SetValue(value.GetLBText(value.GetCurSel()));
    if (!fromMethod && code == CBN_EDITCHANGE) page.SetValue(value.GetWindowText());
  }
};

// The split layout of the facility, nearby and phone-directory pages: the
// upper pane (one tree, or two in the same place) above a splitter bar, the
// caption and count under the bar, the lower pane (list or tree) below.
// The panes share any change of height half and half, an odd pixel going
// to the lower one; a drag of the bar gives them their share. The controls
// are the page's; the layout only places them.
class SplitLayout {
 public:
  SplitLayout(plat::Window& page, std::vector<plat::ctl::Control*> upper, CSplitterBar& bar, CSkinStatic& caption,
              CSkinStatic& count, plat::ctl::Control& lower)
      : page_(page), upper_(std::move(upper)), bar_(bar), caption_(caption), count_(count), lower_(lower) {}
  SplitLayout(const SplitLayout&) = delete;
  SplitLayout& operator=(const SplitLayout&) = delete;

  // At start-up: the bar keeps the top third of its place and answers drags.
  void Init();
  // A new page width cx; the panes end 6 pixels above buttonTop.
  void Resize(int cx, int buttonTop);
  // Places the panes, the bar and the caption row at the width cx.
  void Place(int cx);

 private:
  plat::Window& page_;
  std::vector<plat::ctl::Control*> upper_;
  CSplitterBar& bar_;
  CSkinStatic& caption_;
  CSkinStatic& count_;
  plat::ctl::Control& lower_;
  SplitPanes panes_;
};

class CCheckTree : public plat::ctl::TreeView {
 public:
  std::function<void(HTREEITEM, bool)> onToggle;

 protected:
  void OnLButtonDown(UINT flags, POINT pt) override;
  void OnLButtonDblClk(UINT flags, POINT pt) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
};

// Draws a genre tree model into a check tree: the items are made again
// when the model's items changed; check and open states follow the model.
class GenreTreeShow {
 public:
  void Show(CCheckTree& tree, const CGenreTree& model);
  // The model item of a tree item; -1 when none.
  int ItemOf(HTREEITEM item) const;
  HTREEITEM HandleOf(int item) const;

 private:
  std::vector<HTREEITEM> handles_;
  std::vector<GenreTreeItem> shown_;
};

// Whether the keyboard focus is on the window or on one of its descendants.
bool HoldsFocus(const plat::Window& window);
// Gives the focus a page asked for (a control id, 0 for none) to that
// control and clears the request. A page that is not shown leaves the
// focus where the user is. With selectRoot a tree also selects its first
// item.
void TakeFocusRequest(plat::Window& page, int& request, bool selectRoot = false);

}  // namespace searchpage
