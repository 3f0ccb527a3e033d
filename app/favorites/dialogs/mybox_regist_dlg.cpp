// The favourite register and edit panel.
#include "app/favorites/dialogs/mybox_regist_dlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "app/favorites/dialogs/detail_page.h"
#include "app/favorites/rules/favorite_text.h"
#include "app/favorites/store/local_contents.h"
#include "app/service/mybox_facility.h"
#include "platform/controls/control_messages.h"
#include "platform/controls/input_method.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/cursor.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;

namespace {

constexpr int kStoring = 0x08;  // the favourite-edit state's bit while the store works
// Numbers for the host's tool buttons; the first is also compared with the host's tool mode.
constexpr int kRegistAction = 31, kFavouritesAction = 9;
// The folder requests below compare the service's result code with this text.
constexpr char kSuccess[] = "03000000";

// Indexed by field number, in step with edits_ and texts_. Adding or reordering a field means
// changing this table in the same way.
constexpr int kLabelIds[fav::kFieldCount] = {1080, 1081, 1127, 1128, 1126, 1413, 1125, 1353, 1354, 1414, 1310, 1355, 1056};

// The three text pieces form one format string whose %d takes the limit. A result longer than the
// buffer would be cut to 255 bytes and still end in a zero.
std::string LimitText(int max) {
  const std::string format = std::string("お気に入りのデータが %d件登録されました。\r\n"_sj) +
                             "新規登録モードを終了します。\r\n"_sj +
                             "新規お気に入りを登録したい場合には、既存のデータを整理して下さい。"_sj;
  char text[256];
  std::snprintf(text, sizeof text, format.c_str(), max);
  return text;
}

}  // namespace

// A field number out of range gets the first label's id: -1 and kFieldCount both give 1080.
int FieldLabelId(int field) { return kLabelIds[field >= 0 && field < fav::kFieldCount ? field : 0]; }

// Ties each control id to its member. Label and edit of a field share one index, which the later
// loops over all fields rely on.
CMyBoxRegistDlg::CMyBoxRegistDlg(HWND parent, CMyBoxRegistHost& host)
    : CSkinDlg(kMyBoxRegistTemplate, parent), host_(host) {
  RegisterRegistDialogTemplates();
  BindControl(kRegistGenreLabel, &genreLabel_);
  BindControl(kRegistGenreCombo, &genre_);
  BindControl(kRegistSubGenreLabel, &subLabel_);
  BindControl(kRegistSubGenreCombo, &subGenre_);
  BindControl(kRegistGenreNameLabel, &genreNameLabel_);
  BindControl(kRegistGenreNameEdit, &genreNameEdit_);
  BindControl(kRegistSubNameLabel, &subNameLabel_);
  BindControl(kRegistSubNameEdit, &subNameEdit_);
  for (int f = 0; f < fav::kFieldCount; ++f) {
    BindControl(kLabelIds[f], &labels_[static_cast<std::size_t>(f)]);
    BindControl(fav::RuleOf(f).editId, &edits_[static_cast<std::size_t>(f)]);
  }
  BindControl(kRegistPreview, &preview_);
  BindControl(kRegistClear, &clear_);
  BindControl(kRegistCancel, &cancel_);
  BindControl(kRegistDelete, &delete_);
  BindControl(kRegistButton, &regist_);
  BindControl(kRegistClose, &close_);
}

// Takes down the folder choice's window as well as this one, through the override below.
CMyBoxRegistDlg::~CMyBoxRegistDlg() { DestroyWindow(); }

// The folder choice's object lives as long as this one: it keeps the
// folder chosen last from one register mode to the next, and its own OK may
// end the register mode, which closes this window with it.
bool CMyBoxRegistDlg::DestroyWindow() {
  if (folderDlg_ != nullptr) folderDlg_->DestroyWindow();
  // Closing twice is allowed: the destructor comes here again after the window has already gone.
  if (Handle() == 0) return false;
  return CSkinDlg::DestroyWindow();
}

// Sets up the folder choice, measures the template's spacing and does the first layout. It runs
// for each new window, while the folder choice object may already exist from an earlier one.
bool CMyBoxRegistDlg::OnInitDialog() {
  plat::ctl::SetInputMethodOnFocus(edits_[fav::kTitle].Handle(), true);
  CFolderChoiceHost& self = *this;
  if (folderDlg_ == nullptr) {
    folderDlg_ = std::make_unique<CMyBoxFolderDlg>(Handle(), self);
    // The caption is given before the window is made, which takes it then.
    folderDlg_->SetSkinStyle(0, "お気に入りの登録"_sj, 0, 1, nullptr);
  } else {
    folderDlg_->SetParentWindow(Handle());
  }
  // The folder choice stays hidden until CheckAndRegist needs it for a new favourite.
  if (folderDlg_->Create()) folderDlg_->ShowWindow(false);
  // -1 means no genre was chosen before, so the next selection converts no texts.
  genreIndex_ = -1;
  ShowNameEdits(false);
  // Nothing is held yet (edit mode -1): a new favourite starts here, with
  // nothing stored to delete until a favourite is opened.
  delete_.Enable(false);
  const auto top = [this](plat::ctl::Control& c) { return ScreenToClient(POINT{c.WindowRect().left, c.WindowRect().top}).y; };
  // The distances are taken from the template's own positions before OnSize moves anything. With
  // the postal code box at 120 and the telephone box at 144, the row pitch is 24; a label at 123
  // beside the first gives an offset of 3.
  rowPitch_ = top(edits_[fav::kTel]) - top(edits_[fav::kPostNo]);
  labelOffset_ = top(labels_[fav::kPostNo]) - top(edits_[fav::kPostNo]);
  // Distance from the bottom of the preview button to the top of the button row, kept by
  // LayoutRows at each height.
  buttonGap_ = top(regist_) - (top(preview_) + (preview_.WindowRect().bottom - preview_.WindowRect().top));
  const RECT client = GetClientRect();
  OnSize(0, client.right, client.bottom);
  return false;
}

// Genre lists, or the name edits of an imported point being edited.
void CMyBoxRegistDlg::ShowNameEdits(bool names) {
  // The lists and the name edits get opposite values, so one set replaces the other in the panel.
  genreLabel_.ShowWindow(!names);
  genre_.ShowWindow(!names);
  subLabel_.ShowWindow(!names);
  subGenre_.ShowWindow(!names);
  genreNameLabel_.ShowWindow(names);
  genreNameEdit_.ShowWindow(names);
  subNameLabel_.ShowWindow(names);
  subNameEdit_.ShowWindow(names);
}

// Bit f of the mask stands for field f, so a mask of 5 shows fields 0 and 2. An imported point
// (edit mode 2) shows all fields whatever the genre, which is why its caller can pass an empty
// one.
void CMyBoxRegistDlg::ShowGenreFields(std::string_view genre) {
  const unsigned shown = editMode_ == 2 ? ~0u : fav::ShownFields(genre);
  for (int f = 0; f < fav::kFieldCount; ++f) {
    const bool show = (shown & (1u << f)) != 0;
    labels_[static_cast<std::size_t>(f)].ShowWindow(show);
    edits_[static_cast<std::size_t>(f)].ShowWindow(show);
  }
  edits_[fav::kTitle].Enable(editMode_ == 2 || fav::TitleEditable(genre));
  // The grouping of the rows depends on the edit mode, so the rows are placed again here.
  Relayout();
}

// Overwrites the held texts with what the boxes show. Texts set in the members must reach the
// boxes through ShowTexts before this runs, or they are lost.
void CMyBoxRegistDlg::ReadBoxes() {
  for (int f = 0; f < fav::kFieldCount; ++f) texts_[static_cast<std::size_t>(f)] = edits_[static_cast<std::size_t>(f)].GetWindowText();
  genreName_ = genreNameEdit_.GetWindowText();
  subGenreName_ = subNameEdit_.GetWindowText();
}

// Hidden, disabled or missing boxes are passed over, so the focus stays where it is.
void CMyBoxRegistDlg::GoToField(int field) {
  plat::ctl::Edit& box = edits_[static_cast<std::size_t>(field)];
  if (box.Handle() == 0 || !box.IsVisible() || !box.IsEnabled()) return;
  GotoDlgCtrl(box.Handle());  // with its whole text selected
  box.SendMessage(EM_SCROLLCARET, 0, 0);
}

// The counterpart of ReadBoxes: the held texts replace what the boxes show.
void CMyBoxRegistDlg::ShowTexts() {
  for (int f = 0; f < fav::kFieldCount; ++f) edits_[static_cast<std::size_t>(f)].SetWindowText(texts_[static_cast<std::size_t>(f)]);
  genreNameEdit_.SetWindowText(genreName_);
  subNameEdit_.SetWindowText(subGenreName_);
}

// Null for an index outside the list, including the -1 of an empty selection. The record belongs
// to the host's genre list, and the combo holds just its address, so the combos must be refilled
// when that list is replaced.
const tagSMYBOXGENRE* CMyBoxRegistDlg::GenreAt(int index) const {
  if (index < 0 || index >= genre_.GetCount()) return nullptr;
  return reinterpret_cast<const tagSMYBOXGENRE*>(genre_.GetItemData(index));
}

// Null without a selection. Like the genres, the record belongs to the host's genre list.
const tagSMYBOXSUBGENRE* CMyBoxRegistDlg::SelectedSubGenre() const {
  const int sel = subGenre_.GetCurSel();
  if (sel < 0) return nullptr;
  return reinterpret_cast<const tagSMYBOXSUBGENRE*>(subGenre_.GetItemData(sel));
}

// Returns false while no genres are loaded and leaves a filled combo as it is. Two genres are
// skipped, so a combo index may differ from the index in the genre list; the record is therefore
// reached through the item data.
bool CMyBoxRegistDlg::FillGenreCombo() {
  CGenreList& genres = host_.Genres();
  if (genres.GetGenreCount(false) == 0) return false;
  if (genre_.GetCount() > 0) return true;
  for (int i = 0; i < genres.GetGenreCount(false); ++i) {
    const tagSMYBOXGENRE* g = genres.GetGenre(i, false);
    const std::string_view code = fav::FieldView(g->gnrcd);
    if (code == fav::kGenreRoute || code == fav::kGenreOwnPosition) continue;
    const int at = genre_.AddString(fav::FieldView(g->name));
    genre_.SetItemData(at, reinterpret_cast<std::uintptr_t>(g));
  }
  // The first genre's sub-genres are listed although no genre is selected yet.
  if (const tagSMYBOXGENRE* first = GenreAt(0)) FillSubGenreCombo(*first);
  return true;
}

// Appends to the sub-genre list, so the caller empties it first. A genre code that is not five
// bytes long adds nothing.
void CMyBoxRegistDlg::FillSubGenreCombo(const tagSMYBOXGENRE& genre) {
  if (fav::FieldView(genre.gnrcd).size() != 5) return;
  CGenreList& genres = host_.Genres();
  // Has to come before GetSubGenre, which takes an index but no genre.
  const int count = genres.FindGenre(genre.gnrcd, false);
  for (int i = 0; i < count; ++i) {
    const tagSSUBGENREITEM* sub = genres.GetSubGenre(i, false);
    if (sub == nullptr) break;
    const int at = subGenre_.AddString(fav::FieldView(sub->rec.name));
    subGenre_.SetItemData(at, reinterpret_cast<std::uintptr_t>(&sub->rec));
  }
}

// The index is reset along with the lists, since it would otherwise point at an entry that is
// gone.
void CMyBoxRegistDlg::ClearGenreCombos() {
  genre_.ResetContent();
  subGenre_.ResetContent();
  genreIndex_ = -1;
}

// The selection is remembered by name, because refilling replaces the entries and may shift their
// indexes. If the name is no longer listed, no genre is selected.
void CMyBoxRegistDlg::RefillGenreCombos() {
  const int genreSel = genre_.GetCurSel(), subSel = subGenre_.GetCurSel();
  const std::string genre = genreSel >= 0 ? genre_.GetLBText(genreSel) : std::string();
  const std::string sub = subSel >= 0 ? subGenre_.GetLBText(subSel) : std::string();
  genre_.ResetContent();
  subGenre_.ResetContent();
  FillGenreCombo();
  if (!genre.empty()) SelectGenreByName(genre, sub);
}

// Setting a combo's selection from code sends no change notification, so the handler is called
// directly. It refills the sub-genres and selects the first, hence the wanted one is set after it.
void CMyBoxRegistDlg::SelectGenre(int genre, int subGenre) {
  genre_.SetCurSel(genre);
  OnSelChangeGenre();
  subGenre_.SetCurSel(subGenre);
}

// Takes the first genre with exactly this name and returns false if there is none. An unknown
// sub-genre leaves the first one selected.
bool CMyBoxRegistDlg::SelectGenreByName(std::string_view genre, std::string_view subGenre) {
  for (int i = 0; i < genre_.GetCount(); ++i) {
    if (genre_.GetLBText(i) != genre) continue;
    SelectGenre(i, 0);
    for (int s = 0; s < subGenre_.GetCount(); ++s) {
      if (subGenre_.GetLBText(s) == subGenre) subGenre_.SetCurSel(s);
    }
    return true;
  }
  return false;
}

// Follows a new genre: sub-genres, visible fields, then the move of the typed texts from the old
// genre's fields to the new one's. genreIndex_ holds the genre before the change and is updated
// once the change is accepted.
void CMyBoxRegistDlg::OnSelChangeGenre() {
  subGenre_.ResetContent();
  const int sel = genre_.GetCurSel();
  const tagSMYBOXGENRE* chosen = GenreAt(sel);
  if (chosen == nullptr) return;
  FillSubGenreCombo(*chosen);
  ShowGenreFields(fav::FieldView(chosen->gnrcd));
  subGenre_.SetCurSel(0);
  const tagSMYBOXGENRE* before = GenreAt(genreIndex_);
  // With no earlier genre there is nothing to convert, so the texts in the members and boxes stay
  // untouched.
  if (before == nullptr) {
    genreIndex_ = sel;
    return;
  }
  ReadBoxes();
  // Converted in a copy, so a failed change leaves the held texts whole.
  fav::FieldTexts converted = texts_;
  if (fav::ChangeGenre(converted, fav::FieldView(before->gnrcd), fav::FieldView(chosen->gnrcd))) {
    texts_ = converted;
    genreIndex_ = sel;
    ShowTexts();
    return;
  }
  host_.ShowMessage("ジャンル変更に失敗しました。"_sjv, MB_OK);
  const int previous = genreIndex_;
  // The old genre is selected again through this same handler. With the index at -1 that call
  // takes the short way above and does not try another conversion.
  genreIndex_ = -1;
  SelectGenre(previous, 0);
}

void CMyBoxRegistDlg::EnableGenreCombo() {
  genre_.Enable(true);
  delete_.Enable(false);
}

// Prepares an empty new favourite in edit mode 0. Position and icon are not cleared here; a caller
// that brings its own position sets it afterwards.
void CMyBoxRegistDlg::ResetInput() {
  ShowNameEdits(false);
  lastUpdate_.clear();
  detail_ = tagSMYBOXDETAIL{};
  folderId_.clear();
  // A new favourite is no imported point (registering one sets its id after).
  pointId_.clear();
  // Set before Relayout, which groups the rows by edit mode.
  editMode_ = 0;
  Relayout();
  regist_.SetWindowText("登録"_sj);
  // A new favourite has nothing stored to delete.
  delete_.Enable(false);
  for (std::string& t : texts_) t.clear();
  genreName_.clear();
  subGenreName_.clear();
  ShowTexts();
}

// Returns to edit mode -1, in which CheckAndRegist asks for a click on the map instead of storing.
void CMyBoxRegistDlg::ClearEditData() {
  detail_ = tagSMYBOXDETAIL{};
  lastUpdate_.clear();
  lon_ = lat_ = 0;
  iconId_.clear();
  folderId_.clear();
  editMode_ = -1;
}

void CMyBoxRegistDlg::ShowLimitMessage() { host_.ShowMessage(LimitText(host_.MaxMyBox()), MB_OK); }

// Starts a new favourite from a proposed point. If the store has no room, the limit message is
// shown and the panel keeps its contents.
void CMyBoxRegistDlg::SetNewData(const tagSMYBOXADD& add) {
  CLocalContents* store = host_.Store();
  if (store == nullptr || !store->CanAdd()) {
    ShowLimitMessage();
    return;
  }
  // Index 0 gives the later genre selection an earlier genre to convert from, so the handler takes
  // its full path and reads the boxes.
  genreIndex_ = 0;
  ResetInput();
  // ResetInput empties the texts, so the proposal is filled in after it.
  lon_ = add.lon;
  lat_ = add.lat;
  texts_[fav::kAddress] = std::string(fav::FieldView(add.adr));
  texts_[fav::kTitle] = std::string(fav::FieldView(add.title));
  texts_[fav::kPostNo] = std::string(fav::FieldView(add.postno));
  texts_[fav::kTel] = std::string(fav::FieldView(add.tel));
  texts_[fav::kUrl] = std::string(fav::FieldView(add.url));
  folderId_.clear();
  // The boxes show the proposal before the genre selection reads them back.
  ShowTexts();
  if (!host_.Genres().IsLoaded()) host_.LoadFavoriteGenres();
  FillGenreCombo();
  SelectGenre(0, 0);
  delete_.Enable(false);
  ShowTexts();
}

// Opens a stored favourite in edit mode 1. The whole record is kept in detail_, which later
// supplies the data number and the old icon for the update.
void CMyBoxRegistDlg::SetEditData(const tagSMYBOXDETAIL& detail, bool showPreview) {
  if (!host_.Genres().IsLoaded()) host_.LoadFavoriteGenres();
  ShowNameEdits(false);
  editMode_ = 1;
  detail_ = detail;
  // A stored favourite: no imported point the delete or the register
  // step could take it for.
  pointId_.clear();
  lon_ = detail.lon;
  lat_ = detail.lat;
  texts_[fav::kTitle] = std::string(fav::FieldView(detail.title));
  // Unlike the other texts, the comment is converted for the edit box.
  texts_[fav::kComment] = fav::CommentForEdit(fav::FieldView(detail.cmt));
  texts_[fav::kPostNo] = std::string(fav::FieldView(detail.postno));
  texts_[fav::kTel] = std::string(fav::FieldView(detail.tel));
  texts_[fav::kAddress] = std::string(fav::FieldView(detail.adr));
  texts_[fav::kUrl] = std::string(fav::FieldView(detail.url));
  texts_[fav::kHours] = std::string(fav::FieldView(detail.ptm));
  texts_[fav::kClosed] = std::string(fav::FieldView(detail.cl));
  texts_[fav::kParking] = std::string(fav::FieldView(detail.pkg));
  texts_[fav::kAccess] = std::string(fav::FieldView(detail.acs));
  texts_[fav::kCustomer] = std::string(fav::FieldView(detail.cstm));
  texts_[fav::kBudget] = std::string(fav::FieldView(detail.price));
  texts_[fav::kSeats] = std::string(fav::FieldView(detail.snum));
  folderId_ = std::string(fav::FieldView(detail.fid));
  lastUpdate_ = std::string(fav::FieldView(detail.lstupdt));
  iconId_ = std::string(fav::FieldView(detail.mkid));
  FillGenreCombo();
  int genre = -1;
  for (int i = 0; i < genre_.GetCount() && genre < 0; ++i) {
    // The first genre with the record's code wins and ends the loop; the message below covers a
    // code that is not in the combo, after which the first genre is used.
    if (fav::FieldView(GenreAt(i)->gnrcd) == fav::FieldView(detail.gnrcd)) genre = i;
  }
  if (genre < 0) {
    host_.ShowMessage("指定されたデータは該当するジャンルがありませんでした。"_sjv, MB_OK);
    genre = 0;
  }
  // The texts are the record's: nothing is moved by this selection.
  genreIndex_ = -1;
  genre_.SetCurSel(genre);
  OnSelChangeGenre();
  // A sub-genre code that is not listed falls back to the first entry.
  int sub = 0;
  for (int i = 0; i < subGenre_.GetCount(); ++i) {
    const auto* s = reinterpret_cast<const tagSMYBOXSUBGENRE*>(subGenre_.GetItemData(i));
    if (fav::FieldView(s->subgnr) == fav::FieldView(detail.subgnr)) sub = i;
  }
  subGenre_.SetCurSel(sub);
  ShowTexts();
  regist_.SetWindowText("更新"_sj);
  delete_.Enable(true);
  if (showPreview) OnDetailPreview();
}

// Mode 1 edits the imported point itself, with free genre names and all fields shown. The other
// case starts a new favourite that takes its texts from the point.
void CMyBoxRegistDlg::SetImportData(const tagSREGPOINTDATA& point, int mode) {
  if (mode == 1) {
    ShowNameEdits(true);
    // ShowGenreFields decides by the edit mode, so it is set before that call.
    editMode_ = 2;
    ShowGenreFields({});
    regist_.SetWindowText("更新"_sj);
    // Kept as the base of the later update and preview, which fill the boxes' texts into copies of
    // it.
    point_ = point;
    genreName_ = std::string(fav::FieldView(point.genre));
    subGenreName_ = std::string(fav::FieldView(point.subGenre));
  } else {
    ShowNameEdits(false);
    genreIndex_ = 0;
    editMode_ = 0;
    ResetInput();
    folderId_.clear();
    if (!host_.Genres().IsLoaded()) host_.LoadFavoriteGenres();
    FillGenreCombo();
    // Imported points name their genre in words, so it is looked up by name; an unknown one
    // becomes the first genre.
    if (!SelectGenreByName(fav::FieldView(point.genre), fav::FieldView(point.subGenre))) SelectGenre(0, 0);
    host_.SetImportRegistration(true);
    delete_.Enable(false);
  }
  // The texts are set after the genre selection, which reads the boxes back into the same members.
  lon_ = point.lon;
  lat_ = point.lat;
  texts_[fav::kTitle] = std::string(fav::FieldView(point.name));
  texts_[fav::kComment] = std::string(fav::FieldView(point.comment));
  texts_[fav::kPostNo] = std::string(fav::FieldView(point.postalCode));
  texts_[fav::kTel] = std::string(fav::FieldView(point.phone));
  texts_[fav::kAddress] = std::string(fav::FieldView(point.address));
  texts_[fav::kUrl] = std::string(fav::FieldView(point.url));
  texts_[fav::kHours] = std::string(fav::FieldView(point.businessHours));
  texts_[fav::kClosed] = std::string(fav::FieldView(point.holidays));
  texts_[fav::kParking] = std::string(fav::FieldView(point.parking));
  texts_[fav::kAccess] = std::string(fav::FieldView(point.access));
  texts_[fav::kCustomer] = std::string(fav::FieldView(point.customers));
  texts_[fav::kBudget] = std::string(fav::FieldView(point.budget));
  texts_[fav::kSeats] = std::string(fav::FieldView(point.seats));
  // An icon number of 150 is kept as "150", while 0 or 2000 becomes "-1".
  iconId_ = point.iconId != 0 && point.iconId < 2000 ? std::to_string(point.iconId) : "-1";
  // Set after ResetInput, which clears it. While it is filled, OnDelete removes the imported point
  // and not a favourite.
  pointId_ = std::string(fav::FieldView(point.pointId));
  ShowTexts();
}

void CMyBoxRegistDlg::SetIconId(int icon) {
  iconId_ = std::to_string(icon);
  if (editMode_ == 0) genreIndex_ = 0;
}

// An imported point has no folder and skips the favourites' checks, so it is updated directly.
void CMyBoxRegistDlg::OnRegistButton() {
  if (editMode_ == 2) {
    UpdateImportData(false);
  } else {
    CheckAndRegist(false);
  }
}

// Checks title, position and lengths in that order, stopping at the first failure with a message.
// A new favourite then opens the folder choice, whose OK leads to EndFolderChoice; an existing one
// goes there directly.
void CMyBoxRegistDlg::CheckAndRegist(bool positionOnly) {
  if (folderDlg_ == nullptr) return;
  std::string title = edits_[fav::kTitle].GetWindowText();
  const tagSMYBOXGENRE* genre = GenreAt(genre_.GetCurSel());
  const bool memo = genre != nullptr && fav::FieldView(genre->gnrcd) == fav::kGenreMemo;
  const fav::TitleCheck check = fav::CheckTitle(title, iconId_);
  if (check != fav::kTitleOk) {
    host_.ShowMessage(fav::TitleCheckMessage(check, memo), MB_OK);
    // The box the message names gets the keys (a memo's title comes from
    // its comment); one of blanks only is emptied first.
    const int field = memo ? fav::kComment : fav::kTitle;
    if (check == fav::kTitleBlank) edits_[static_cast<std::size_t>(field)].SetWindowText("");
    // A missing icon has no box to go to, so the focus stays.
    if (check != fav::kNoIcon) GoToField(field);
    return;
  }
  // A new favourite goes where the user clicked the map: without a click
  // (the panel holds no point, or none since the register mode began) there
  // is nothing to store, and the service refuses a point at 0, 0.
  if (!positionOnly && editMode_ != 1 && (editMode_ == -1 || lon_ == 0 || lat_ == 0)) {
    host_.ShowMessage("登録する地点を地図上でクリックしてください。"_sjv, MB_OK);
    return;
  }
  // Given even when the folder choice is not shown, because EndFolderChoice reads the folder back
  // from it. An empty id stands for the root folder.
  folderDlg_->chosenId = folderId_.empty() ? std::string(kRootFolderId) : folderId_;
  if (positionOnly) {
    // Only the position changes: the title stays as shown, the other
    // texts as last checked.
    folderDlg_->title = title;
    EndFolderChoice(0);
    return;
  }
  ReadBoxes();
  int failed = 0;
  // Besides checking, this fills detail_ with the texts, from which the stored record is built. On
  // failure it names the field at fault.
  if (!fav::CheckLengths(texts_, detail_, &failed)) {
    host_.ShowMessage(fav::LimitMessage(failed), MB_OK);
    GoToField(failed);
    return;
  }
  // An existing favourite keeps its folder, so no choice is offered.
  if (editMode_ == 1) {
    folderDlg_->title = title;
    EndFolderChoice(0);
    return;
  }
  folderDlg_->ShowForTitle(title);
  folderDlg_->ShowWindow(true);
  host_.SetFolderChoiceOpen(true);
  // The folder choice is an ordinary window made to act as a modal one: main window and register
  // button are off until EndFolderChoice switches them on again.
  host_.EnableMainWindow(false);
  regist_.Enable(false);
  folderDlg_->Enable(true);
}

// Takes the folder choice's result; -1 means it was cancelled. The return value 0 says that the
// choice was accepted, not that the store took the favourite.
int CMyBoxRegistDlg::EndFolderChoice(int result) {
  // Done before any way out, so neither a cancel nor a missing genre leaves the main window
  // disabled.
  host_.EnableMainWindow(true);
  regist_.Enable(true);
  if (result == -1) return -1;
  folderId_ = folderDlg_->chosenId;
  if (genre_.GetCurSel() < 0) {
    host_.ShowMessage("ジャンルが選択されていません。"_sjv, MB_OK);
    genre_.SetFocus();
    return -1;
  }
  // RegistMyBox reads the title from the box, so the folder choice's title is put there first.
  edits_[fav::kTitle].SetWindowText(folderDlg_->title);
  host_.ClearMapCursor();
  RegistMyBox();
  return 0;
}

// Builds the record from detail_, the title box and the panel's position, icon and folder, then
// adds or updates it in the local store. Without a selected sub-genre or a store nothing happens.
void CMyBoxRegistDlg::RegistMyBox() {
  const tagSMYBOXSUBGENRE* sub = SelectedSubGenre();
  CLocalContents* store = host_.Store();
  if (sub == nullptr || store == nullptr) return;
  // Looks at the comment as last checked, not at the box itself.
  if (fav::FieldView(sub->gnrcd) == fav::kGenreMemo && fav::FieldView(detail_.cmt).empty()) {
    host_.ShowMessage("「メモ」ジャンルのデータはコメントが必須です。"_sjv, MB_OK);
    GoToField(fav::kComment);
    return;
  }
  const std::string title = fav::RemoveAngles(edits_[fav::kTitle].GetWindowText());
  fav::Placement place;
  place.gnrcd = fav::FieldView(sub->gnrcd);
  place.subgnr = fav::FieldView(sub->subgnr);
  place.lon = lon_;
  place.lat = lat_;
  place.mkid = iconId_;
  place.fid = folderId_;
  if (editMode_ == 0) {
    tagSMYBOXADD add{};
    fav::FillAddRecord(detail_, title, place, add);
    // The bit is set before the store begins and taken back below if it refuses. Other bits stay:
    // 0x01 becomes 0x09 and then 0x01 again.
    host_.SetEditState(host_.EditState() | kStoring);
    if (store->AddObject(add) == 0) {
      host_.SetEditState(host_.EditState() & ~kStoring);
      // A store that could not read its file has told the user why.
      if (store->IsLoaded()) host_.ShowMessage("必須パラメータが設定されていません。"_sjv, MB_OK);
      return;
    }
    // Remembered after the store has accepted the favourite, so a refused one does not change it.
    host_.SetLastIcon(std::atoi(iconId_.c_str()));
    return;
  }
  // Of the remaining modes just an existing favourite is updated; with nothing held, or an
  // imported point, nothing is stored here.
  if (editMode_ != 1) return;
  tagSMYBOXUPD upd{};
  // Takes the old icon from detail_ beside the new one in place, together with the data number and
  // update stamp the record was opened with.
  fav::FillUpdateRecord(detail_, title, place, detail_.dtno, lastUpdate_, fav::FieldView(detail_.mkid), upd);
  host_.SetEditState(host_.EditState() | kStoring);
  const HCURSOR previous = plat::SetCursor(plat::LoadStandardCursor(IDC_WAIT));
  const int stored = store->UpdateObject(upd, 0);
  plat::SetCursor(previous);
  if (stored == 0) {
    host_.SetEditState(host_.EditState() & ~kStoring);
    if (store->IsLoaded()) host_.ShowMessage("必須パラメータが設定されていません。"_sjv, MB_OK);
  }
  if (host_.StartedFromPalette()) {
    // The panel was opened from the favourites palette, so its search is run again before the
    // palette returns.
    host_.RefreshCurrentSearch();
    host_.RunToolButton(kFavouritesAction, 5);
  } else if (host_.ToolMode() == kRegistAction) {
    host_.PostCloseRegist();
  }
  host_.ClearPaletteFlag();
}

// Writes the edited imported point and returns 0, or the host's error code with the panel left
// open as it was.
int CMyBoxRegistDlg::UpdateImportData(bool positionOnly) {
  ReadBoxes();
  // The changes go into a copy; point_ takes them over once the host has accepted them, so a
  // failed update can be repeated from the old state.
  tagSREGPOINTDATA point = point_;
  fav::FillImportRecord(texts_, fav::ImportTexts{genreName_, subGenreName_}, lon_, lat_, iconId_, positionOnly, point);
  const long code = host_.UpdateImportPoint(point);
  if (code != 0) return static_cast<int>(code);
  point_ = point;
  host_.RefreshEditedImport(std::exchange(pointId_, {}));  // the edit is done: the register mode ends with it
  host_.ClearMapCursor();
  AfterChangeOrClose();
  host_.RedrawMap();
  return 0;
}

// The register mode ends: the favourites palette again when the change
// came from there, else the register mode's window closes.
void CMyBoxRegistDlg::AfterChangeOrClose() {
  // The search is refreshed before the palette comes back.
  if (host_.StartedFromPalette()) {
    host_.RefreshCurrentSearch();
    host_.RunToolButton(kFavouritesAction, 5);
  } else {
    host_.PostCloseRegist();
  }
  host_.ClearPaletteFlag();
  // Clears the whole state, including the bit set while the store works.
  host_.SetEditState(0);
}

// The point id decides what is deleted: an imported point if it is filled, otherwise the favourite
// in detail_. Refusing the question leaves the panel unchanged.
void CMyBoxRegistDlg::OnDelete() {
  if (!pointId_.empty()) {
    if (host_.ShowMessage("インポートデータを削除してもよろしいですか？"_sjv, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
      return;
    host_.DeleteImportPoint(pointId_);
  } else {
    if (host_.ShowMessage("お気に入りデータを削除してもよろしいですか？"_sjv, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
      return;
    CLocalContents* store = host_.Store();
    if (store == nullptr) return;
    host_.SetEditState(host_.EditState() | kStoring);
    // The store takes a count and an array, so the single number is passed by address with a count
    // of 1.
    const std::int32_t dtno = detail_.dtno;
    store->DeleteObjectsByDtno(1, &dtno);
  }
  host_.PostCloseRegist();
  detail_ = tagSMYBOXDETAIL{};
  folderId_.clear();
  iconId_.clear();
  SelectGenre(0, 0);
  // The texts are emptied after SelectGenre because the genre change may read the old ones back
  // from the boxes.
  for (std::string& t : texts_) t.clear();
  genreName_.clear();
  subGenreName_.clear();
  ShowTexts();
  pointId_.clear();
}

// Serves both the close and the cancel button. Unlike AfterChangeOrClose, it also ends the
// register mode explicitly.
void CMyBoxRegistDlg::OnCloseButton() {
  if (host_.StartedFromPalette()) {
    host_.RefreshCurrentSearch();
    host_.RunToolButton(kFavouritesAction, 5);
  } else {
    host_.PostCloseRegist();
  }
  host_.EndRegistMode();
  host_.ClearPaletteFlag();
  host_.SetEditState(0);
  // Dropped so that a later delete does not act on the point that was just closed.
  pointId_.clear();
}

// Resets the edit state and leaves window and texts alone; the panel's own cancel button is routed
// to OnCloseButton.
void CMyBoxRegistDlg::OnCancel() { host_.SetEditState(0); }

// Empties the field texts; genre, position, icon, folder and edit mode stay, so an edited
// favourite remains the same one.
void CMyBoxRegistDlg::OnClear() {
  for (std::string& t : texts_) t.clear();
  ShowTexts();
}

// A memo's title is made from its comment at each change. Imported points are left out, since
// their title is a field of its own.
void CMyBoxRegistDlg::OnChangeComment() {
  if (editMode_ == 2) return;
  const tagSMYBOXGENRE* genre = GenreAt(genre_.GetCurSel());
  if (genre == nullptr || fav::FieldView(genre->gnrcd) != fav::kGenreMemo) return;
  edits_[fav::kTitle].SetWindowText(fav::MemoTitle(edits_[fav::kComment].GetWindowText()));
}

// Shows the boxes' present texts without storing them. A favourite has to pass the same length
// check as when it is registered.
void CMyBoxRegistDlg::OnDetailPreview() {
  ReadBoxes();
  // An imported point's preview shows its texts as 更新 stores them (with
  // "<" and ">"), cut to what the page shows: the favourites' limits do
  // not apply to it.
  if (editMode_ == 2) {
    // Filled in a copy, so looking at a preview does not alter the point being edited.
    tagSREGPOINTDATA preview = point_;
    fav::FillImportPreview(texts_, fav::ImportTexts{genreName_, subGenreName_}, lon_, lat_, iconId_, preview);
    host_.ShowImportDetail(preview);
    return;
  }
  int failed = 0;
  if (!fav::CheckLengths(texts_, detail_, &failed)) {
    host_.ShowMessage(fav::LimitMessage(failed), MB_OK);
    GoToField(failed);
    return;
  }
  // The genre codes come from the lists and not from the text boxes, so they are copied into
  // detail_ separately. Without a selection the old codes stay.
  if (const tagSMYBOXSUBGENRE* sub = SelectedSubGenre()) {
    fav::CopyTextBytes(detail_.gnrcd, sizeof detail_.gnrcd - 1, fav::FieldView(sub->gnrcd));
    fav::CopyTextBytes(detail_.subgnr, sizeof detail_.subgnr - 1, fav::FieldView(sub->subgnr));
  }
  DetailPageTexts page;
  page.title = std::string(fav::FieldView(detail_.title));
  page.postal = fav::FieldView(detail_.postno);
  page.address = fav::FieldView(detail_.adr);
  page.tel = fav::FieldView(detail_.tel);
  page.url = fav::FieldView(detail_.url);
  page.hours = fav::FieldView(detail_.ptm);
  page.holiday = fav::FieldView(detail_.cl);
  page.parking = fav::FieldView(detail_.pkg);
  page.seats = fav::FieldView(detail_.snum);
  page.budget = fav::FieldView(detail_.price);
  page.access = fav::FieldView(detail_.acs);
  page.comment = fav::FieldView(detail_.cmt);
  page.customer = fav::FieldView(detail_.cstm);
  // Without a page (no template) the preview window reports that it could not open it.
  std::string path;
  MakeDetailHtml(fav::FieldView(detail_.gnrcd), fav::FieldView(detail_.subgnr), path, page, kFavouriteDetailPage);
  host_.ShowDetailPage(path);
}

// Clears the panel if the favourite it shows was deleted. A null list clears it without a check.
void CMyBoxRegistDlg::OnDataDeleted(const char* dtno) {
  if (dtno != nullptr) {
    // A list of data numbers: the panel clears itself when it shows one of them.
    bool shown = false;
    for (const char* p = dtno; *p != '\0';) {
      char* end = nullptr;
      const long n = std::strtol(p, &end, 10);
      // No digits were read, so the rest of the list is ignored; without this the loop would not
      // move on.
      if (end == p) break;
      // For "12,34" with 34 shown, the first pass reads 12 and steps over the comma, the second
      // finds the match. Data number 0 means that no favourite is held.
      shown = shown || (n == detail_.dtno && detail_.dtno != 0);
      p = *end == ',' ? end + 1 : end;
    }
    if (!shown) return;
  }
  for (std::string& t : texts_) t.clear();
  ShowTexts();
  EnableGenreCombo();
  ClearEditData();
}

// Decides after a registration whether another can follow: with room left the register mode starts
// again, otherwise the limit is shown and the panel closes.
void CMyBoxRegistDlg::CheckMultiRegist() {
  CLocalContents* store = host_.Store();
  if (store != nullptr && store->CanAdd()) {
    host_.RestartRegistMode();
    return;
  }
  ShowLimitMessage();
  host_.PostCloseRegist();
}

// Deletes the held imported point without a question. The id is cleared afterwards, so a second
// call does nothing.
void CMyBoxRegistDlg::FinishImportDelete() {
  if (pointId_.empty()) return;
  host_.DeleteImportPoint(pointId_);
  pointId_.clear();
  host_.RedrawMap();
  if (host_.StartedFromPalette()) {
    host_.RefreshCurrentSearch();
    host_.RunToolButton(kFavouritesAction, 5);
  }
}

// Folder services for the folder choice dialog.

bool CMyBoxRegistDlg::WaitForFolderRequest() {
  // Callers have checked that the service object exists; it is used here without a test.
  CMyBoxFacility* client = host_.MyBox();
  const HCURSOR previous = plat::SetCursor(plat::LoadStandardCursor(IDC_WAIT));
  const bool ended = client->WaitForWorker(folderWaitMs, true);
  plat::SetCursor(previous);
  // A request that outlasts the wait is stopped, and the false result tells the caller that no
  // answer is to be expected.
  if (!ended) client->StopRequest(1000);
  return ended;
}

// True means that the request was started, not that the folder exists. Empty names or parent ids
// are refused before anything is sent.
bool CMyBoxRegistDlg::AddFolder(std::string_view name, std::string_view parentId) {
  CMyBoxFacility* client = host_.MyBox();
  if (client == nullptr || name.empty() || parentId.empty()) return false;
  tagSMYFOLDERADD add{};
  fav::CopyTextBytes(add.title, 200, name);
  fav::CopyTextBytes(add.pfid, 18, parentId);
  if (client->AddMyFolder(add) != 1) return false;
  if (!WaitForFolderRequest()) {
    // The stopped request posts no answer: the folder dialog is told here.
    if (folderDlg_ != nullptr) folderDlg_->OnAddMyFolder(true);
    return true;
  }
  // The folder is added locally just when the service reports success and the folder choice is
  // still there and enabled.
  if (client->GetResultCode() != kSuccess || folderDlg_ == nullptr || !folderDlg_->IsEnabled()) return true;
  const std::string id = client->GetMemberString();
  folderDlg_->selectNextId = id;
  // Uses the title from the request, so the local store holds the name as it was cut for the
  // service.
  if (CLocalContents* store = host_.Store()) store->AddFolder(fav::FieldView(add.title), parentId, id);
  return true;
}

// True when the check was started, ended in time and was answered with success; any other outcome
// counts as no.
bool CMyBoxRegistDlg::CheckFolderCount() {
  CMyBoxFacility* client = host_.MyBox();
  if (client == nullptr || client->CheckMyFolderNum() != 1) return false;
  return WaitForFolderRequest() && client->GetResultCode() == kSuccess;
}

void CMyBoxRegistDlg::StopFolderRequest() {
  if (CMyBoxFacility* client = host_.MyBox()) client->StopRequest(1000);
}

// Fills the folder choice from the local store, without a service request. The id must be 18 bytes
// long; a folder without children still returns true.
bool CMyBoxRegistDlg::LoadChildFolders(std::string_view folderId) {
  CLocalContents* store = host_.Store();
  if (folderId.size() != 18 || store == nullptr || folderDlg_ == nullptr) return false;
  store->SearchFolder(folderId);
  const int count = store->ResultCount();
  for (int i = 0; i < count; ++i) {
    tagSMYFOLDER record{};
    if (store->GetFolderResult(i, &record) == 0) break;
    // Records are still read, but not shown, while the folder choice is disabled.
    if (folderDlg_->IsEnabled()) folderDlg_->AddFolderNode(record);
  }
  return true;
}

// Commands and keys.

bool CMyBoxRegistDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LoWord(wParam);
  const UINT code = HiWord(wParam);
  if (id == kRegistGenreCombo && code == CBN_SELCHANGE) {
    OnSelChangeGenre();
    return true;
  }
  // Typing in the comment box keeps a memo's title up to date.
  if (id == fav::RuleOf(fav::kComment).editId && code == EN_CHANGE) {
    OnChangeComment();
    return true;
  }
  if (code != BN_CLICKED) return CSkinDlg::OnCommand(wParam, lParam);
  switch (id) {
    case kRegistButton: OnRegistButton(); return true;
    case kRegistDelete: OnDelete(); return true;
    case kRegistClose:
    case kRegistCancel: OnCloseButton(); return true;
    case kRegistClear: OnClear(); return true;
    case kRegistPreview: OnDetailPreview(); return true;
    default: return CSkinDlg::OnCommand(wParam, lParam);
  }
}

bool CMyBoxRegistDlg::PreTranslateMessage(plat::ctl::MSG& msg) {
  // Reacts to the release of Escape, whichever control of the panel has the focus, and keeps that
  // message from the base class.
  if (msg.message == WM_KEYUP && msg.wParam == VK_ESCAPE) {
    host_.RunToolButton(kRegistAction, 0);
    return true;
  }
  return CSkinDlg::PreTranslateMessage(msg);
}

// Handles widths here and leaves the vertical placement to LayoutRows.
void CMyBoxRegistDlg::OnSize(UINT type, int cx, int cy) {
  CSkinDlg::OnSize(type, cx, cy);
  // A size message can arrive before the controls are bound, when there is nothing to move.
  if (genre_.Handle() == 0) return;
  auto stretch = [&](plat::ctl::Control& w, int inset) {
    const RECT r = w.WindowRect();
    const POINT topLeft = ScreenToClient(POINT{r.left, r.top});
    // Left edge, top and height stay; the right edge follows the window. From left 60, width 300
    // and inset 24 it goes to 276, while at width 70 the control keeps its least width of 10.
    const int right = std::max(topLeft.x + 10, cx - inset);
    w.MoveWindow(RECT{topLeft.x, topLeft.y, right, topLeft.y + (r.bottom - r.top)});
  };
  stretch(genre_, 24);
  stretch(subGenre_, 24);
  stretch(genreNameEdit_, 24);
  stretch(subNameEdit_, 24);
  for (auto& e : edits_) stretch(e, 9);
  const RECT x = close_.WindowRect();
  const POINT at = ScreenToClient(POINT{x.left, x.top});
  const int w = x.right - x.left;
  close_.MoveWindow(RECT{cx - 3 - w, at.y, cx - 3, at.y + (x.bottom - x.top)});
  LayoutRows(cy);
}

// Places the rows again at the present height, for changes of edit mode without a change of size.
void CMyBoxRegistDlg::Relayout() {
  if (Handle() == 0) return;
  const RECT client = GetClientRect();
  LayoutRows(client.bottom);
}

// Stacks the controls from the bottom: buttons, preview, field rows, and the comment box in what
// remains. Nothing is placed until OnInitDialog has measured the row pitch.
void CMyBoxRegistDlg::LayoutRows(int cy) {
  if (rowPitch_ <= 0 || preview_.Handle() == 0) return;
  // Below the least height the layout stops shrinking, so the lowest controls run past the
  // window's edge and do not squeeze the rows above.
  const int height = std::max(cy, kMinLayoutHeight);
  const auto place = [this](plat::ctl::Control& c, int y) {
    const RECT r = c.WindowRect();
    const POINT at = ScreenToClient(POINT{r.left, r.top});
    c.MoveWindow(RECT{at.x, y, at.x + (r.right - r.left), y + (r.bottom - r.top)});
  };
  const auto heightOf = [](plat::ctl::Control& c) { return c.WindowRect().bottom - c.WindowRect().top; };
  const int buttonsTop = height - 5 - heightOf(regist_);
  for (CSkinButton* b : {&clear_, &cancel_, &delete_, &regist_}) place(*b, buttonsTop);
  // At height 400 with buttons 20 high, the button row starts at 375; with a gap of 8 and a
  // preview of 20, the preview starts at 347.
  const int previewTop = buttonsTop - buttonGap_ - heightOf(preview_);
  place(preview_, previewTop);
  // Rows from the bottom up. Seats, budget and customer name share two rows
  // (a genre shows at most seats and one of the others); an imported point
  // shows them all, one row each.
  using Row = std::vector<int>;
  std::vector<Row> rows;
  if (editMode_ == 2) {
    rows = {{fav::kCustomer}, {fav::kSeats}, {fav::kBudget}};
  } else {
    rows = {{fav::kSeats}, {fav::kBudget, fav::kCustomer}};
  }
  // Listed from the lowest row to the highest, which puts the postal code on top. Hidden fields
  // keep their rows.
  for (int f : {fav::kAccess, fav::kParking, fav::kClosed, fav::kHours, fav::kUrl, fav::kAddress, fav::kTel, fav::kPostNo})
    rows.push_back({f});
  int y = previewTop;
  for (const Row& row : rows) {
    // From a preview at 347 with a pitch of 24, the first row lies at 323 and the next at 299. The
    // ten rows of a favourite end at 107, so the comment box ends at 103.
    y -= rowPitch_;
    for (int f : row) {
      place(edits_[static_cast<std::size_t>(f)], y);
      place(labels_[static_cast<std::size_t>(f)], y + labelOffset_);
    }
  }
  // The comment box fills the height between its top and the rows.
  plat::ctl::Edit& comment = edits_[fav::kComment];
  const RECT c = comment.WindowRect();
  const POINT at = ScreenToClient(POINT{c.left, c.top});
  // The box never gets lower than the title box, even when the rows reach up to it.
  comment.MoveWindow(RECT{at.x, at.y, at.x + (c.right - c.left), std::max(at.y + heightOf(edits_[fav::kTitle]), y - 4)});
}
