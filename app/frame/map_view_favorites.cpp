// CMapView: favourites on the map. A right click opens the item menu with
// the mode that fits what lies under the cursor; a click on a favourite asks
// the local contents store for it and shows a memo in a pop-up next to its
// point (or opens any other favourite); in memo mode a click opens the
// new-memo pop-up, whose text is saved as a memo favourite.
#include <cstring>

#include "app/common/setting_info.h"
#include "app/frame/map_view.h"
#include "app/frame/map_view_buttons.h"
#include "app/frame/memo_text.h"
#include "platform/shell/shell.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/controls/control.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;
using namespace palette_code;
using namespace favourite_mode;

namespace {

constexpr int kFoundCode = 3000000;
constexpr int kEdgeMargin = 15;

bool IsMemoGenre(const char* genre) { return std::strcmp(genre, kMemoGenre) == 0; }

// Login no longer valid (3030001-3030006) or the client's own communication
// failure (1): the search palette is told.
bool IsLoginOrLineFailure(int code) { return code == 1 || (code >= 3030001 && code <= 3030006); }

}  // namespace

RECT CMapView::ViewScreenRect() const {
  const RECT client = GetClientRect();
  const POINT topLeft = ClientToScreen(POINT{0, 0});
  return RECT{topLeft.x, topLeft.y, topLeft.x + client.right, topLeft.y + client.bottom};
}

// A memo pop-up placed next to a point given in the view's client
// coordinates, hidden.
std::unique_ptr<CMemoDlg> CMapView::MakeMemo(const std::string& caption, const std::string& text, POINT point) {
  auto memo = std::make_unique<CMemoDlg>(Handle());
  memo->ownerView = this;
  memo->caption = caption;
  memo->SetMemoText(text.c_str());
  int size[2] = {0, 0};
  memo->GetPopupSize(size);
  const RECT placed = PlaceMemoPopup(ClientToScreen(point), size[0], size[1], ViewScreenRect());
  memo->MoveWindow(placed);
  return memo;
}

// The new-memo pop-up's offset to the main window, which it follows.
void CMapView::RememberNewMemoOffset() {
  HWND top = Handle();
  while (plat::Window* w = plat::Window::FromHandle(top)) {
    if (w->Parent() == 0) break;
    top = w->Parent();
  }
  const RECT main = plat::ctl::GetWindowRect(top);
  const RECT placed = newMemo_->WindowRect();
  newMemoOffset_ = POINT{placed.left - main.left, placed.top - main.top};
}

void CMapView::RequestFavoriteDetail(int dataNumber, POINT point) {
  if (frame_.Links().IsRouteVisible()) {
    EndFavoriteModes(false);
    return;
  }
  if ((favoriteMode_ & (kChanging | kMoving)) == 0) {
    for (const auto& memo : memos_) {
      if (memo->dataNumber != dataNumber) continue;
      memo->ShowWindow(!memo->IsWindowVisible());
      return;
    }
  }
  favouritePoint_ = point;
  requestedFavourite_ = dataNumber;
  const int flags = (detailsFlag_ ? CMapContents::kEditFlag : 0) | (urlFlag_ ? CMapContents::kUrlFlag : 0);
  favoriteMode_ |= kStoring;
  frame_.Links().MapContents().SearchObjectByDtno(dataNumber, flags);
}

void CMapView::BeginMemoChange(POINT window) {
  favouritePoint_ = window;
  favoriteMode_ = kChanging | kMemo;
}

void CMapView::OnFavoriteSearched(int code, int answerFlags, bool failed) {
  // The view's own request, or one of the favourites palette: its details
  // request (the answer carries 0x100) or its change (the palette comes
  // back when the edit ends). Any other answer is someone else's.
  const bool own = (favoriteMode_ & kStoring) != 0;
  const bool paletteDetails = !own && (answerFlags & CMapContents::kEditFlag) != 0;
  if (!own && !paletteDetails && !reopenFavourites_) return;
  // The palette's details show the record only; its change of a memo (mode
  // 0x12 with the memo's window point) edits the memo in place.
  const bool recordOnly = own ? detailsFlag_ : paletteDetails;
  const bool memoChange = own ? memoFlag_ : !paletteDetails && (favoriteMode_ & kMemo) != 0;
  CFrameLinks& links = frame_.Links();
  favoriteMode_ &= ~kStoring;
  if (failed) EndFavoriteModes(false);
  if (code != kFoundCode) {
    frame_.ShowMessageBox("お気に入りの情報を取得できませんでした。"_sjv, MB_OK, Handle());
    EndFavoriteModes(false);
    if (IsLoginOrLineFailure(code)) links.ReportSearchError();
    return;
  }
  tagSMYBOXDETAIL record{};
  if (!links.MapContents().GetDetailResult(0, &record)) {
    if (palette_ == kSync) {
      palette_ = kNone;
    } else {
      frame_.ShowMessageBox("詳細情報を取得できませんでした。"_sjv, MB_OK, Handle());
    }
    EndFavoriteModes(false);
    return;
  }
  if (IsMemoGenre(record.gnrcd) && memoChange) {
    editRecord_ = record;
    if (palette_ != kNone && (favoriteMode_ & kChanging) != 0) {
      if (palette_ == kRegist) EndRegistMode();
      frame_.RunToolButton(palette_, 0);
      tools_.memoMoveOnce = true;
    }
    CVistrel::L wx = 0, wy = 0;
    vistrel_.CalcLonlatToWindow(record.lon, record.lat, &wx, &wy);
    const RECT control = plat::ctl::GetWindowRect(vistrel_.GetSafeHwnd());
    if (wx < kEdgeMargin || wy < kEdgeMargin || wx >= control.right - control.left ||
        wy >= control.bottom - control.top) {
      EndFavoriteModes(false);
      return;
    }
    const POINT inView = ScreenToClient(POINT{control.left + wx, control.top + wy});
    auto memo = MakeMemo(record.title, MemoSummary(record.cmt), inView);
    if ((favoriteMode_ & (kChanging | kMoving)) != 0) {
      memo->SetMemoText(record.cmt);
      memo->editMode = 2;
      memo->SetEditable(1);
      newMemo_ = std::move(memo);
      RememberNewMemoOffset();
      memoLon_ = record.lon;
      memoLat_ = record.lat;
      if ((favoriteMode_ & kMoving) != 0) {
        vistrel_.SetCursorMode(cursor_mode::kMemo);
      } else if (!links.IsItemMenuVisible()) {
        newMemo_->ShowWindow(true);
      }
      return;
    }
    memo->readOnlyMarker = 1;
    memo->SetEditable(0);
    memo->dataNumber = record.dtno;
    if (!links.IsItemMenuVisible()) memo->ShowWindow(true);
    memos_.push_back(std::move(memo));
    return;
  }
  // Any other favourite: its page when asked for and it has one, else its
  // record in the register dialog.
  const bool urlAsked = (answerFlags & CMapContents::kUrlFlag) != 0;
  const std::string url = record.url;
  const bool web = url.starts_with("http://") || url.starts_with("https://");
  // The details asked for (the item menu's, the palette's 詳細) show the
  // favourite's detail page at once.
  if (!(urlAsked && web && plat::shell::OpenUrl(url))) links.OpenFavouriteRecord(record, recordOnly);
  if (recordOnly) {
    if (palette_ != kRegist) {
      // The details change nothing: outside the register mode the panel
      // and the icon window lose the favourite they showed the page from,
      // so that the next 登録 starts an empty registration and a click on
      // the map moves no favourite.
      links.ResetRegistDialog();
      links.ResetIconDialog();
      // The item menu showed the icon window for its choice: the details
      // page needs none.
      if (own) {
        links.ShowIconDialog(false);
        itemIconWindow_ = false;
      }
    }
    return;
  }
  if (palette_ == kRegist) palette_ = kNone;
  if ((favoriteMode_ & kMoving) == 0) frame_.RunToolButton(kRegistButton, 5);
}

void CMapView::OnFavoriteAdded() {
  favoriteMode_ = 0;
  vistrel_.UpdateMap(0, 0, 0.0, 0.0);
  frame_.Links().InitFolderTree();
  frame_.Links().FavouriteAdded();
}

void CMapView::OnFavoriteUpdated() {
  favoriteMode_ = 0;
  vistrel_.UpdateMap(0, 0, 0.0, 0.0);
}

void CMapView::OnFavoriteDeleted() {
  favoriteMode_ &= ~kStoring;
  vistrel_.UpdateMap(0, 0, 0.0, 0.0);
}

void CMapView::StartNewMemo(int lon, int lat, POINT point) {
  if (newMemo_ != nullptr) return;
  newMemo_ = MakeMemo("新規メモ"_sj, std::string(), point);
  newMemo_->editMode = 1;
  newMemo_->SetEditable(1);
  newMemo_->ShowWindow(true);
  RememberNewMemoOffset();
  memoLon_ = lon;
  memoLat_ = lat;
  vistrel_.SetCursorMode(cursor_mode::kNormal);
  vistrel_.SetTempIcon(1, lon, lat);
}

void CMapView::SaveMemo(int keep) {
  tools_.memoSaving = true;
  if (newMemo_ == nullptr) {
    EndFavoriteModes(false);
    tools_.memoSaving = false;
    return;
  }
  vistrel_.SetCursorMode(cursor_mode::kNormal);
  const bool registering = (favoriteMode_ & kRegistering) != 0;
  if (registering) vistrel_.SetTempIcon(0, 0, 0);
  newMemo_->ShowWindow(false);
  const bool memoMode = (favoriteMode_ & kMemo) != 0;
  const std::string comment = MemoComment(newMemo_->GetMemoText(), memoMode, registering);
  const std::string title = MemoTitle(comment);
  CMapContents& store = frame_.Links().MapContents();
  if (registering) {
    tagSMYBOXADD add{};
    plat::text::CopyToField(add.gnrcd, sizeof add.gnrcd, kMemoGenre);
    plat::text::CopyToField(add.subgnr, sizeof add.subgnr, kMemoSubGenre);
    add.lon = memoLon_;
    add.lat = memoLat_;
    const std::string icon = frame_.Links().ChosenIconNumber();
    plat::text::CopyToField(add.mkid, sizeof add.mkid, icon.empty() ? kMemoDefaultIcon : icon);
    plat::text::CopyToField(add.cmt, sizeof add.cmt, comment);
    plat::text::CopyToField(add.title, sizeof add.title, title);
    store.AddObject(add);
  } else if ((favoriteMode_ & (kChanging | kMoving)) != 0) {
    tagSMYBOXUPD upd{};
    upd.dtno = editRecord_.dtno;
    std::memcpy(upd.gnrcd, editRecord_.gnrcd, sizeof upd.gnrcd);
    std::memcpy(upd.subgnr, editRecord_.subgnr, sizeof upd.subgnr);
    std::memcpy(upd.mkid, editRecord_.mkid, sizeof upd.mkid);
    std::memcpy(upd.fid, editRecord_.fid, sizeof upd.fid);
    std::memcpy(upd.lstupdt, editRecord_.lstupdt, sizeof upd.lstupdt);
    std::memcpy(upd.cmt, editRecord_.cmt, sizeof upd.cmt);
    std::memcpy(upd.title, editRecord_.title, sizeof upd.title);
    upd.number2 = editRecord_.number2;
    bool changed = false;
    if ((favoriteMode_ & kChanging) != 0) {
      upd.lon = upd.lat = -1;
      plat::text::CopyToField(upd.title, sizeof upd.title, title);
      plat::text::CopyToField(upd.cmt, sizeof upd.cmt, comment);
      changed = !SameMemoComment(editRecord_.cmt, comment);
    } else {
      upd.lon = memoLon_;
      upd.lat = memoLat_;
      changed = memoLon_ != editRecord_.lon || memoLat_ != editRecord_.lat;
    }
    if (changed) {
      if (memoMode) store.UpdateObject(upd, 1);
    }
  }
  if (keep == 0) {
    newMemo_.reset();
  } else {
    // The pop-up ends itself; MemoClosed has it deleted afterwards.
    endedMemos_.push_back(std::move(newMemo_));
  }
  if (reopenFavourites_) {
    reopenFavourites_ = false;
    frame_.RunToolButton(kFavouritesButton, 5);
  }
  tools_.memoSaving = false;
  favoriteMode_ = 0;
  EndItemIconWindow();
}

void CMapView::MoveNewMemo(POINT mainWindow) {
  if (newMemo_ == nullptr || newMemo_->Handle() == 0) return;
  const RECT r = newMemo_->WindowRect();
  const int left = mainWindow.x + newMemoOffset_.x, top = mainWindow.y + newMemoOffset_.y;
  newMemo_->MoveWindow(RECT{left, top, left + (r.right - r.left), top + (r.bottom - r.top)});
}

void CMapView::CloseMemoPopup(CMemoDlg* memo) {
  if (memo == nullptr) {
    memos_.clear();
    return;
  }
  std::erase_if(memos_, [memo](const std::unique_ptr<CMemoDlg>& m) { return m.get() == memo; });
}

void CMapView::CloseMemoWindow(HWND window) {
  if (window == 0) {
    CloseMemoPopup(nullptr);
    return;
  }
  for (const std::unique_ptr<CMemoDlg>& m : memos_) {
    if (m->Handle() == window) {
      CloseMemoPopup(m.get());
      return;
    }
  }
}

void CMapView::CloseMemoPopups() { memos_.clear(); }

bool CMapView::TakeFavouritesReopen() {
  const bool reopen = reopenFavourites_;
  reopenFavourites_ = false;
  return reopen;
}

void CMapView::MemoClosed(CMemoDlg* memo) {
  if (newMemo_.get() == memo) endedMemos_.push_back(std::move(newMemo_));
  for (auto& m : memos_) {
    if (m.get() == memo) endedMemos_.push_back(std::move(m));
  }
  std::erase(memos_, nullptr);
  // Deleted once the pop-up's own handler has returned.
  plat::PostMessage(Handle(), kDeleteEndedMemos, 0, 0);
}
