// The print panel's window.
#include <algorithm>

#include "app/favorites/imports/file_dialogs.h"
#include "app/tools/tool_windows.h"
#include "app/ui/skin/skin_access.h"
#include "platform/controls/control_messages.h"
#include "platform/controls/input_method.h"
#include "platform/messages/registered_message.h"
#include "platform/print/print.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;
using namespace tool_ids;

namespace {

constexpr COLORREF kEnabledBackground = 0xFFFFFF, kDisabledBackground = 0xC0C0C0;
// Entry m, margins_[m] and static_cast<Margin>(m) must mean the same edge, because the loops below
// use one index for all three.
constexpr int kMarginIds[4] = {kLeft, kRight, kTop, kBottom};  // in CPrintPanel::Margin order
// The template's spacing (dialog units): below the buttons, and between the
// comment and the map colour group.
constexpr int kBottomGapDlu = 16, kCommentGapDlu = 4;

}  // namespace

// The id is registered on the first call and kept in a static. It is a run-time value, so
// WindowProc has to compare it with an if and can't use it as a case label.
unsigned CPrintRichEdit::UpdateMessage() {
  static const unsigned message = plat::RegisterWindowMessage("VORN_UPDATE_RICHEDIT");
  return message;
}

// The change is posted, not sent, so the parent reads the text after the edit has finished its own
// handling. The message doesn't say which edit changed. EN_CHANGE arrives here only once
// OnInitDialog has set ENM_CHANGE.
bool CPrintRichEdit::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_COMMAND && HiWord(wParam) == EN_CHANGE) {
    if (const HWND parent = GetParentWindow(); parent != 0) plat::PostMessage(parent, UpdateMessage(), 0, 0);
    return true;
  }
  return plat::ctl::RichEdit::OnChildNotify(msg, wParam, lParam, result);
}

CPrintPanelWindow::CPrintPanelWindow(CPrintPanel& panel, HWND parent)
    : CSkinDlg(kPrintPanelTemplate, parent), panel_(panel) {}

// Destroys the window while the bound controls, which are members, still exist.
CPrintPanelWindow::~CPrintPanelWindow() { Destroy(); }

// Any id without a case gives print_, which is how IDOK is answered; a new check box needs its own
// case here.
plat::ctl::Button& CPrintPanelWindow::Check(int id) {
  switch (id) {
    case kNoAutoUpdate: return noAuto_;
    case kAdmin: return admin_;
    case kBackground: return background_;
    case kMonochrome: return mono_;
    case kLowResolution: return lowRes_;
    case kResultIcons: return icons_;
    case kPrinterSetup: return setup_;
    case IDCANCEL: return close_;
    default: return print_;
  }
}

// Order matters: the names are stored and the controls bound before the base Create, because
// OnInitDialog fills the lists from colourNames_ and uses the control members. Returns false if
// the window can't be made.
bool CPrintPanelWindow::Create(const RECT& rect, std::vector<std::string> colourNames) {
  RegisterToolTemplates();
  colourNames_ = std::move(colourNames);
  BindControl(kPaperName, &paper_);
  BindControl(kLayout, &layout_);
  for (int m = 0; m < 4; ++m) BindControl(kMarginIds[m], &margins_[m]);
  BindControl(kNoAutoUpdate, &noAuto_);
  BindControl(kApplyTexts, &apply_);
  BindControl(kTitle, &title_);
  BindControl(kTitleFont, &titleFont_);
  BindControl(kComment, &comment_);
  BindControl(kCommentFont, &commentFont_);
  BindControl(kColour, &colour_);
  BindControl(kAdmin, &admin_);
  BindControl(kBackground, &background_);
  BindControl(kMonochrome, &mono_);
  BindControl(kLowResolution, &lowRes_);
  BindControl(kResultIcons, &icons_);
  BindControl(kPrinterSetup, &setup_);
  BindControl(IDOK, &print_);
  BindControl(IDCANCEL, &close_);
  if (!CSkinDlg::Create()) return false;
  // Moved before it is shown, so the panel first appears at its final place and size.
  Move(rect);
  Show(true);
  return true;
}

// The lists are filled before WriteState, which selects entries in them and asks for their count.
// Returning false tells the dialog code not to set the initial focus itself.
bool CPrintPanelWindow::OnInitDialog() {
  for (plat::ctl::Edit& margin : margins_) plat::ctl::SetInputMethodOnFocus(margin.Handle(), false);
  for (const char* name : CPrintPanel::LayoutNames()) layout_.AddString(name);
  // Without names the list still gets one entry, so index 0, WriteState's fallback, exists.
  if (colourNames_.empty()) {
    colour_.AddString("標準"_sj);
  } else {
    for (const std::string& name : colourNames_) colour_.AddString(name);
  }
  // Each edit shows its text in its font (the height as given, in screen pixels).
  title_.SetFont(plat::draw::Font::Create(panel_.TitleFont()));
  comment_.SetFont(plat::draw::Font::Create(panel_.CommentFont()));
  WriteState();
  // Change events are switched on only after WriteState, so filling in the first texts posts no
  // update message.
  title_.SetEventMask(ENM_CHANGE);
  comment_.SetEventMask(ENM_CHANGE);
  Layout();
  return false;
}

// Copies the panel's state into the controls. Setting an edit's text sends EN_CHANGE at once, and
// writing_ makes OnCommand drop it; otherwise each margin written here would go straight back to
// the panel as if typed.
void CPrintPanelWindow::WriteState() {
  writing_ = true;
  paper_.SetWindowText(panel_.PaperName());
  layout_.SetCurSel(panel_.Layout());
  for (int m = 0; m < 4; ++m) margins_[m].SetWindowText(panel_.MarginText(static_cast<CPrintPanel::Margin>(m)));
  // Written only when different: setting the text again would lose the caret position and post
  // another update message. writing_ can't stop that message, since it is handled after this
  // method has returned.
  if (title_.GetWindowText() != panel_.Title()) title_.SetWindowText(panel_.Title());
  if (comment_.GetWindowText() != panel_.Comment()) comment_.SetWindowText(panel_.Comment());
  title_.Enable(panel_.TitleEnabled());
  titleFont_.Enable(panel_.TitleEnabled());
  title_.SetBackgroundColor(panel_.TitleEnabled() ? kEnabledBackground : kDisabledBackground);
  comment_.Enable(panel_.CommentEnabled());
  commentFont_.Enable(panel_.CommentEnabled());
  comment_.SetBackgroundColor(panel_.CommentEnabled() ? kEnabledBackground : kDisabledBackground);
  noAuto_.SetCheck(panel_.NoAutoUpdate() ? BST_CHECKED : BST_UNCHECKED);
  apply_.Enable(panel_.NoAutoUpdate());
  const int flags = panel_.Flags();
  admin_.SetCheck((flags & CPrintPanel::kAdminBoundaries) != 0 ? BST_CHECKED : BST_UNCHECKED);
  background_.SetCheck((flags & CPrintPanel::kBackground) != 0 ? BST_CHECKED : BST_UNCHECKED);
  mono_.SetCheck((flags & CPrintPanel::kMonochrome) != 0 ? BST_CHECKED : BST_UNCHECKED);
  lowRes_.SetCheck((flags & CPrintPanel::kLowResolution) != 0 ? BST_CHECKED : BST_UNCHECKED);
  icons_.SetCheck((flags & CPrintPanel::kResultIcons) != 0 ? BST_CHECKED : BST_UNCHECKED);
  // An index past the end shows entry 0: with 2 colours, a stored 3 selects 0. The panel's own
  // value is left as it is.
  colour_.SetCurSel(panel_.MapColour() < colour_.GetCount() ? panel_.MapColour() : 0);
  print_.Enable(panel_.IsPrinterPresent());
  Invalidate(true);
  writing_ = false;
}

// Every click passes the state of all the boxes, not just the one clicked. With the low-resolution
// box ticked, a click on kAdmin still passes false as the last argument.
void CPrintPanelWindow::ReadOptions(int fromId) {
  const auto on = [](plat::ctl::Button& b) { return b.GetCheck() == BST_CHECKED; };
  // Only the low-resolution box itself adds its bit.
  panel_.SetOptions(on(admin_), on(background_), on(mono_), on(icons_), fromId == kLowResolution && on(lowRes_));
}

// Offers the kept title or comment font in the font dialog; a cancelled dialog changes nothing.
// The chosen font goes both to the panel and to the edit, so the two stay the same.
void CPrintPanelWindow::ChooseFont(bool title) {
  const plat::draw::FontSpec& kept = title ? panel_.TitleFont() : panel_.CommentFont();
  plat::dlg::FontChoice choice;
  choice.face = kept.face;
  choice.height = kept.height;
  choice.weight = kept.weight;
  choice.italic = kept.italic;
  CFontDialogEx dialog(choice, Handle());
  if (dialog.DoModal() != IDOK) return;
  // Starts from the kept font, so whatever the dialog doesn't handle is carried over.
  plat::draw::FontSpec font = kept;
  font.face = dialog.Font().face;
  font.height = dialog.Font().height;
  font.weight = dialog.Font().weight;
  font.italic = dialog.Font().italic;
  if (title) {
    panel_.SetTitleFont(font);
    title_.SetFont(plat::draw::Font::Create(font));
  } else {
    panel_.SetCommentFont(font);
    comment_.SetFont(plat::draw::Font::Create(font));
  }
}

// Passes the user's actions on to the panel. True means handled; ids without a case, IDOK among
// them, go to the base class.
bool CPrintPanelWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LoWord(wParam);
  const UINT code = HiWord(wParam);
  // Notifications caused by the window's own writing are dropped here, before any id is looked at.
  if (writing_) return true;
  for (int m = 0; m < 4; ++m) {
    if (id == kMarginIds[m] && code == EN_CHANGE) {
      panel_.SetMarginText(static_cast<CPrintPanel::Margin>(m), margins_[m].GetWindowText());
      return true;
    }
  }
  switch (id) {
    case kLayout:
      if (code == CBN_SELCHANGE) {
        panel_.SetLayout(layout_.GetCurSel());
        // Everything is written again, so whatever the new layout changed in the panel, such as
        // which texts are enabled, shows at once.
        WriteState();
      }
      return true;
    case kColour:
      // GetCurSel is -1 when nothing is selected, and that must not reach the panel as a colour
      // index.
      if (code == CBN_SELCHANGE && colour_.GetCurSel() >= 0) panel_.SetMapColour(colour_.GetCurSel());
      return true;
    case kAdmin:
    case kBackground:
    case kMonochrome:
    case kLowResolution:
    case kResultIcons:
      if (code == BN_CLICKED) ReadOptions(id);
      return true;
    case kNoAutoUpdate:
      if (code == BN_CLICKED) {
        panel_.SetNoAutoUpdate(noAuto_.GetCheck() == BST_CHECKED);
        apply_.Enable(panel_.NoAutoUpdate());
      }
      return true;
    case kApplyTexts:
      if (code == BN_CLICKED) {
        // Both texts are handed over before the refresh, so the preview is drawn from what the
        // edits show now.
        panel_.SetTitle(title_.GetWindowText());
        panel_.SetComment(comment_.GetWindowText());
        panel_.RefreshPreview();
      }
      return true;
    case kTitleFont:
    case kCommentFont:
      if (code == BN_CLICKED) ChooseFont(id == kTitleFont);
      return true;
    case kPrinterSetup:
      if (code == BN_CLICKED) {
        // The margins go to the panel first, because WriteState below overwrites the edits with
        // the panel's values, even when the setup dialog is cancelled.
        for (int m = 0; m < 4; ++m)
          panel_.SetMarginText(static_cast<CPrintPanel::Margin>(m), margins_[m].GetWindowText());
        // The desktop's print setup: every printer with the PDF file printer,
        // every paper and option.
        if (plat::print::RunPrintSetupDialog(Handle(), "プリンタの設定"_sj)) panel_.PrinterChanged();
        WriteState();
      }
      return true;
    case IDCANCEL:
      // Close can destroy this window, so nothing after it may use a member; the case returns at
      // once.
      if (code == BN_CLICKED) {
        panel_.Close();  // the frame releases its print button, which destroys this window
      }
      return true;
    default: return CSkinDlg::OnCommand(wParam, lParam);
  }
}

// Windows asks for a check box's colours with CTLCOLOR_STATIC, not only CTLCOLOR_BTN, so both are
// accepted. The push buttons aren't in the list and keep the base's painting.
HBRUSH CPrintPanelWindow::OnCtlColor(HDC dc, HWND control, UINT ctlColor) {
  // The six option boxes in the skin's dialog colours; the other controls
  // as the skinned base paints them.
  for (plat::ctl::Button* box : {&noAuto_, &admin_, &background_, &mono_, &lowRes_, &icons_}) {
    if (box->Handle() == control && (ctlColor == CTLCOLOR_STATIC || ctlColor == CTLCOLOR_BTN)) {
      const CSkinData& skin = GetAppSkin();
      return AnswerColors(dc, skin.dialogBG, skin.textDefault, optionBrush_);
    }
  }
  return CSkinDlg::OnCtlColor(dc, control, ctlColor);
}

// Takes over the margins as typed, prints, then reads them back.
void CPrintPanelWindow::OnOK() {
  for (int m = 0; m < 4; ++m) panel_.SetMarginText(static_cast<CPrintPanel::Margin>(m), margins_[m].GetWindowText());
  panel_.Print();
  // The job may have corrected margins (raised to the printer's minimum):
  // the edits show what is in force, so the next print does not repeat the
  // refusal.
  writing_ = true;
  // Only edits whose text differs are rewritten. If "3" was typed and the panel now holds "5",
  // that edit changes and the other three keep their caret.
  for (int m = 0; m < 4; ++m) {
    const std::string& text = panel_.MarginText(static_cast<CPrintPanel::Margin>(m));
    if (margins_[m].GetWindowText() != text) margins_[m].SetWindowText(text);
  }
  writing_ = false;
}

// Handles the posted text change and resizing; everything else goes to the base class.
LRESULT CPrintPanelWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == CPrintRichEdit::UpdateMessage()) {
    // The texts are kept at every change; the preview follows unless the
    // box says not to (the panel decides).
    panel_.SetTitle(title_.GetWindowText());
    panel_.SetComment(comment_.GetWindowText());
    return 0;
  }
  if (msg == WM_SIZE) {
    // The base handles the new size first; the controls are then placed in the resized client
    // area.
    const LRESULT r = CSkinDlg::WindowProc(msg, wParam, lParam);
    Layout();
    return r;
  }
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}

void CPrintPanelWindow::Layout() {
  // The texts and lists stretch to the panel's width; the printer and print
  // buttons keep to the bottom with the check boxes stacked upwards above
  // them and the map colour group above those (the block keeps the
  // template's spacing); the comment takes the height left above the group.
  plat::ctl::Control* group = GetDlgItemControl(kColourGroup);
  // WM_SIZE can arrive before the controls exist; there is nothing to place then.
  if (print_.Handle() == 0 || group == nullptr) return;
  const RECT client = GetClientRect();
  // A control's rectangle in client coordinates, as MoveWindow needs. With the client origin at
  // screen (100, 200), a control at screen left 110 and top 220 gives left 10 and top 20, its size
  // unchanged.
  const auto place = [&](plat::ctl::Control& c) {
    const RECT w = plat::ctl::GetWindowRect(c.Handle());
    const POINT tl = ScreenToClient(POINT{w.left, w.top});
    return RECT{tl.x, tl.y, tl.x + (w.right - w.left), tl.y + (w.bottom - w.top)};
  };
  const int width = client.right;
  for (plat::ctl::Control* c : {static_cast<plat::ctl::Control*>(&title_), static_cast<plat::ctl::Control*>(&comment_),
                                static_cast<plat::ctl::Control*>(&layout_), static_cast<plat::ctl::Control*>(&paper_)}) {
    RECT r = place(*c);
    // Leaves 8 pixels at the right: a width of 200 gives a right edge of 192. If that isn't right
    // of the control's left edge, the old width stays.
    if (width - 8 > r.left) r.right = width - 8;
    c->MoveWindow(r);
  }
  // Here w is a width, not a right edge: at a panel width of 200 the groups become 180 wide and
  // the colour list 165. Zero or less keeps the old width.
  const auto widen = [&](plat::ctl::Control& c, int w) {
    RECT r = place(c);
    if (w > 0) r.right = r.left + w;
    c.MoveWindow(r);
  };
  widen(*group, width - 20);
  if (plat::ctl::Control* margins = GetDlgItemControl(kMarginGroup)) widen(*margins, width - 20);
  widen(colour_, width - 35);

  // The block from the map colour group down to the buttons, moved as one.
  const RECT spacing = MapDialogRect(RECT{0, 0, kBottomGapDlu, kCommentGapDlu});
  const int dy = client.bottom - spacing.left - place(print_).bottom;
  // dy is worked out once, before the loop. Measured again after print_ had moved it would be 0,
  // and close_, which comes later, would stay behind.
  plat::ctl::Control* block[] = {group,   &colour_, &admin_, &lowRes_, &background_, &mono_,
                                 &icons_, &setup_,  &print_, &close_};
  for (plat::ctl::Control* c : block) {
    RECT r = place(*c);
    r.top += dy;
    r.bottom += dy;
    c->MoveWindow(r);
  }
  RECT comment = place(comment_);
  // Read after the block has moved, since the group's new top sets the limit. The max prevents a
  // negative height: with the comment's top at 120, the group's at 100 and a gap of 6, the bottom
  // is 120, not 94.
  comment.bottom = std::max(comment.top, place(*group).top - spacing.bottom);
  comment_.MoveWindow(comment);
}
