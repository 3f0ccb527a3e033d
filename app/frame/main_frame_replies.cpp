// CMainFrame: the answers of the favourites, folder, genre, group, position
// and sync services. Each answer's result code is evaluated first (its
// failure text shown, a fatal result closes the program and ends the
// answer); the answer then goes to the window that asked for it.
#include <string>

#include "app/common/registered_messages.h"
#include "app/frame/main_frame.h"
#include "app/frame/map_view.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;
using R = FrameReply;

namespace {

constexpr int kAlreadyMemberCode = 3080007;
constexpr int kNoGroupCode = 3040009;
// These two are results of the sync worker itself, not service codes.
constexpr int kSyncOverLimit = 101;
constexpr int kSyncFailed = 3;

}  // namespace

// Returns -1 when a fatal result is closing the program, otherwise 0, also for answers nobody is
// waiting for. A message that matches no branch sets handled to false.
LRESULT CMainFrame::OnServiceReply(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) {
  *handled = true;
  // The cast through a signed pointer-sized integer keeps negative codes: a posted -1 arrives as
  // all bits set and becomes -1 again.
  const int code = static_cast<int>(static_cast<std::intptr_t>(wParam));
  // Both are read on entry, before a failure text can be shown, so the receiver is chosen by what
  // was open when the answer arrived.
  const int palette = mapView_.GetCurrentPalette();
  const bool organiser = links_.IsOrganiserOpen();
  // Evaluates the code; false when the program is being closed for it.
  auto evaluate = [&](std::string_view prefix, int value) {
    const std::string text(prefix);
    // lastRequestOk is how receivers learn of a failure that is not fatal, because the answer is
    // still delivered to them. An empty prefix is passed on as a null pointer.
    lastRequestOk = CheckServerResult(value, prefix.empty() ? nullptr : text.c_str());
    return serverResult_.GetSeverity() != 1;
  };
  // Passes the answer to the receiver with its raw wParam, then tells the map view when the
  // receiver is one of the map's own.
  auto deliver = [&](R to, LPARAM l) {
    links_.Deliver(to, wParam, l);
    // The map view's own favourites on the map.
    if (to == R::MapFavouriteAdded) mapView_.OnFavoriteAdded();
    if (to == R::MapFavouriteSearched) mapView_.OnFavoriteSearched(code, static_cast<int>(l), lastRequestOk == 0);
    if (to == R::MapFavouriteUpdated) mapView_.OnFavoriteUpdated();
    if (to == R::MapFavouriteDeleted) mapView_.OnFavoriteDeleted();
    return LRESULT{0};
  };
  auto favourite = [&](std::string_view prefix, R toOrganiser, R toMap) -> LRESULT {
    if (!evaluate(prefix, code)) return -1;
    // An open organiser takes precedence over the map.
    return deliver(organiser ? toOrganiser : toMap, lParam);
  };
  auto organiserOnly = [&](std::string_view prefix, R to) -> LRESULT {
    if (!evaluate(prefix, code)) return -1;
    // With the organiser closed the failure text is still shown, but the answer is dropped.
    return organiser ? deliver(to, lParam) : 0;
  };
  auto plain = [&](std::string_view prefix, R to) -> LRESULT {
    if (!evaluate(prefix, code)) return -1;
    return deliver(to, lParam);
  };

  if (msg == VornNetForPC_AddMyBox) {
    if (!evaluate("お気に入りの追加に失敗しました。"_sjv, code)) return -1;
    return deliver(R::MapFavouriteAdded, lParam);
  }
  if (msg == VornNetForPC_SearchMyBox) {
    if (!evaluate("お気に入りデータの検索に失敗しました。"_sjv, code)) return -1;
    // Fills the genre lists before the found favourites are delivered.
    EndFavoriteEdit();
    // Severity 2 stops the search timer but, unlike severity 1, still lets the answer through.
    if (serverResult_.GetSeverity() == 2) links_.StopFavouritesSearchTimer();
    // Only the low byte names the asker, so 0x0102 counts as asker 2. The receiver still gets the
    // whole lParam.
    const int asker = static_cast<int>(lParam & 0xFF);
    if (asker == 1) {
      if (organiser) {
        deliver(R::OrganiserSearchMyBox, lParam);
      } else if (palette == palette_code::kFavourites) {
        deliver(R::PaletteSearchMyBox, lParam);
      }
    } else if (asker == 2) {
      deliver(R::MapFavouriteSearched, lParam);
    }
    // The palette is read afresh here, since the steps above may have changed it since entry.
    if (mapView_.GetCurrentPalette() == palette_code::kSync) mapView_.SetCurrentPalette(palette_code::kNone);
    return 0;
  }
  if (msg == VornNetForPC_DeleteMyBox)
    return favourite("お気に入りの削除に失敗しました。"_sjv, R::OrganiserDeleteMyBox, R::MapFavouriteDeleted);
  if (msg == VornNetForPC_UpdateMyBox)
    return favourite("お気に入りの更新に失敗しました。"_sjv, R::OrganiserUpdateMyBox, R::MapFavouriteUpdated);
  if (msg == VornNetForPC_SearchMyFolder) {
    if (!evaluate("フォルダ検索に失敗しました。"_sjv, code)) return -1;
    if (serverResult_.GetSeverity() == 2) links_.StopFavouritesSearchTimer();
    if (organiser) return deliver(R::OrganiserSearchMyFolder, lParam);
    if (palette == palette_code::kFavourites) return deliver(R::PaletteSearchMyFolder, lParam);
    return 0;
  }
  if (msg == VornNetForPC_AddMyFolder) {
    if (!evaluate("フォルダの追加に失敗しました。"_sjv, code)) return -1;
    if (organiser) return deliver(R::OrganiserAddMyFolder, lParam);
    // The folder dialog gets the answer only when the organiser is closed and the dialog is
    // waiting for it.
    if (folderDialogWaiting) return deliver(R::FolderDialogAddMyFolder, lParam);
    return 0;
  }
  if (msg == VornNetForPC_UpdateMyFolder)
    return organiserOnly("フォルダの更新に失敗しました。"_sjv, R::OrganiserUpdateMyFolder);
  if (msg == VornNetForPC_DeleteMyFolder)
    return organiserOnly("フォルダの削除に失敗しました。"_sjv, R::OrganiserDeleteMyFolder);
  // The value 2 only evaluates the code and 3 also delivers it. Other values return without
  // evaluation, so lastRequestOk keeps its earlier value.
  if (msg == VornNetForPC_SearchMyBoxGenre) {
    if (lParam == 2) return evaluate("お気に入りのジャンル情報取得に失敗しました。"_sjv, code) ? 0 : -1;
    if (lParam == 3) return plain("お気に入りデータのフリーワード検索に失敗しました。"_sjv, R::PaletteSearchGenre);
    return 0;
  }
  // These checks have no receiver; their result remains in lastRequestOk.
  if (msg == VornNetForPC_CheckMyBox) return evaluate("お気に入りは登録できません。"_sjv, code) ? 0 : -1;
  if (msg == VornNetForPC_CheckMyFolder) return evaluate("Ｍｙフォルダは登録できません。"_sjv, code) ? 0 : -1;
  if (msg == VornNetForPC_CheckImage) return evaluate("画像データは登録できません。"_sjv, code) ? 0 : -1;
  if (msg == VornNetForPC_SearchUser) return plain("ユーザの検索に失敗しました。"_sjv, R::GroupEditSearchUser);
  if (msg == VornNetForPC_AddGroupBox) return plain("グループの登録に失敗しました。"_sjv, R::GroupListAddGroupBox);
  if (msg == VornNetForPC_SearchGroupBox) {
    if (!evaluate("グループの検索に失敗しました。"_sjv, code)) return -1;
    // Here lParam tells who asked. For 1 the open palette decides between two receivers, while 3
    // and 4 each have a fixed one.
    if (lParam == 1)
      return deliver(palette == palette_code::kSelfLocation ? R::SelfLocationSearchGroupBox
                                                            : R::GroupDialogSearchGroupBox,
                     1);
    if (lParam == 3) return deliver(R::GroupEditUpdateControls, lParam);
    if (lParam == 4) return deliver(R::GroupDialogSearchGroupBox, 4);
    return 0;
  }
  if (msg == VornNetForPC_DeleteGroupBox)
    return plain("グループの削除に失敗しました。"_sjv, R::GroupListDeleteGroupBox);
  if (msg == VornNetForPC_UpdateGroupBox) {
    // Already being a member counts as success: evaluation is bypassed, lastRequestOk is set to 1
    // and the list is updated as after a normal answer.
    if (code == kAlreadyMemberCode) {
      ShowMessageBox("このグループには既に参加しています。"_sjv, MB_OK, 0);
      lastRequestOk = 1;
      return deliver(R::GroupListUpdateGroupBox, lParam);
    }
    return plain("グループの更新に失敗しました。"_sjv, R::GroupListUpdateGroupBox);
  }
  if (msg == VornNetForPC_SearchObject) {
    // A missing group gets its own text and counts as a failure, but cannot close the program
    // because the code is not evaluated.
    if (code == kNoGroupCode) {
      ShowMessageBox("グループが存在しません。"_sjv, MB_OK, 0);
      lastRequestOk = 0;
      return deliver(R::RadarSearchObject, lParam);
    }
    return plain("メンバーの位置情報取得に失敗しました。"_sjv, R::RadarSearchObject);
  }
  if (msg == VornNetForPC_SelfLocation) return plain("自己位置の登録に失敗しました。"_sjv, R::SelfLocationSelfLocation);
  if (msg == VornNetForPC_CancelAddObject) {
    if (!evaluate("自己位置の登録解除に失敗しました。"_sjv, code)) return -1;
    // The receiver gets a fixed 1 in place of the message's lParam.
    return deliver(R::GroupListCancelAddObject, 1);
  }
  if (msg == VornNetForPC_GroupBoxInfo) return plain({}, R::NewsList);
  // These position answers are not evaluated here. The raw code goes to the dialog if it is open,
  // and lastRequestOk stays as it was.
  if (msg == VornNetForPC_DLPReferencePos || msg == VornNetForPC_DLPGetPos) {
    if (links_.IsDlpDialogOpen())
      links_.Deliver(msg == VornNetForPC_DLPGetPos ? R::DlpGetPos : R::DlpReferencePos, wParam, lParam);
    return 0;
  }
  // The code is what RunFavouritesSync returned on the worker thread started by
  // StartSyncMyBoxData, which posts this message when its work is done.
  if (msg == VornNetForPC_SyncData) {
    if (code == kSyncOverLimit) {
      std::string text =
          "サーバに登録しようとしたデータの件数が制限数【%d】件超えています。\r\n　\r\nお気に入りの整理を行ってください。"_sj;
      // The placeholder must stay in the text, as replace throws when find does not find it. A
      // count of 12 turns 【%d】 into 【12】.
      text.replace(text.find("%d"), 2, std::to_string(links_.SyncOverLimitCount()));
      ShowMessageBox(text, MB_OK, 0);
    } else if (code == kSyncFailed) {
      // The failure names the favourites the service refused.
      std::string text = "お気に入りのデータの同期に失敗しました。"_sj;
      if (const std::string refused = links_.SyncRefusedText(); !refused.empty()) text += "\r\n" + refused;
      // What is evaluated is the service's own failure code, not the worker's 3. If it is fatal,
      // the progress is ended here because the common ending below is not reached, and syncDone_
      // is not set.
      if (!evaluate(text, links_.SyncFailureCode())) {
        links_.EndSyncProgress(0);
        return -1;
      }
    }
    // Going over the limit still counts as an answered sync, so it frees the favourites just as 0
    // does. A failed sync leaves favouritesUsable as it was, and so does an answer that arrives
    // offline.
    if (onlineFlag != 0 && (code == 0 || code == kSyncOverLimit)) {
      // The service answered the sync: its favourites are usable again,
      // also after an earlier run that failed.
      favouritesUsable = 1;
      links_.SetFavouritesBusy(false);
    }
    // Favourites the sync moved to the top folder are told once.
    if (const std::string moved = links_.SyncMovedText(); !moved.empty()) ShowMessageBox(moved, MB_OK, 0);
    links_.EndSyncProgress(0);
    // Set after a failure that was not fatal too, so it means that the sync has ended, not that it
    // succeeded.
    syncDone_ = true;
    return 0;
  }
  *handled = false;
  return 0;
}
