// CToolButtonSet: drawn states of the frame's skin buttons, and the
// tooltip texts by action id.
#include "app/frame/tool_buttons.h"

#include "app/ui/skin/skin_data.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;
using namespace toolbutton;

bool IsEmptyBrowserButton(const tagSSKINBUTTON& button) {
  // An empty address matters for these two actions alone; other buttons may have none and still be
  // enabled.
  return (button.actionId == 53 || button.actionId == 54) && button.addon.empty();
}

tagSSKINBUTTON* CToolButtonSet::Find(int actionId) const {
  for (const auto& b : buttons_) {
    // The pointer stays owned by the list, so it is valid while the list holds the button.
    if (b->actionId == actionId) return b.get();
  }
  return nullptr;
}

void CToolButtonSet::SetState(tagSSKINBUTTON& button, int state) {
  // The empty-address rule is applied here, so callers can pass the state they want. The repaint
  // is asked for even when the state stays the same; callers that want to avoid that compare
  // first.
  button.state = IsEmptyBrowserButton(button) ? kDisabled : state;
  if (repaint_) repaint_(button, false);
}

void CToolButtonSet::SetStateOf(int actionId, int state) {
  for (const auto& b : buttons_) {
    if (b->actionId == actionId) SetState(*b, state);
  }
}

tagSSKINBUTTON* CToolButtonSet::SetEmptyAddon(int actionId, std::string_view addon) {
  if (addon.empty()) return nullptr;
  for (const auto& b : buttons_) {
    if (b->actionId != actionId || !b->addon.empty()) continue;
    // Neither the state nor the drawing changes here. A browser button that was disabled for its
    // empty address stays so until the caller sets a new state.
    b->addon = std::string(addon);
    return b.get();
  }
  return nullptr;
}

int CToolButtonSet::Enable(int actionId, int enable) {
  for (const auto& b : buttons_) {
    if (b->actionId != actionId) continue;
    if (IsEmptyBrowserButton(*b)) {
      SetState(*b, kDisabled);
    } else if (enable == 1 && b->state != kNormal) {
      SetState(*b, kNormal);
    } else if (enable == 0 && b->state != kDisabled) {
      SetState(*b, kDisabled);
    }
  }
  return 1;
}

tagSSKINBUTTON* CToolButtonSet::Check(int actionId, std::string_view addon, int check) {
  for (const auto& b : buttons_) {
    // Several buttons can share an action id, so the address has to match exactly as well. The
    // first match decides the result and later ones are not looked at.
    if (b->actionId != actionId || b->addon != addon) continue;
    // Comes before the test of the check value, so an empty browser button is returned even for a
    // value such as 5.
    if (IsEmptyBrowserButton(*b)) {
      SetState(*b, kDisabled);
      return b.get();
    }
    if (check != 0 && check != 1) return nullptr;
    const int wanted = check == 1 ? kChecked : kNormal;
    // Null tells the caller that nothing changed, which is also the answer when no button matches.
    if (b->state == wanted) return nullptr;
    SetState(*b, wanted);
    return b.get();
  }
  return nullptr;
}

std::vector<int> CToolButtonSet::IdsInState(int state) const {
  std::vector<int> ids;
  for (const auto& b : buttons_) {
    // Buttons sharing an id add it once each, so the list can hold duplicates.
    if (b->state == state) ids.push_back(b->actionId);
  }
  return ids;
}

void CToolButtonSet::SetStates(int state, const std::vector<int>& ids) {
  if (state < kNormal || state > kDisabled) return;
  for (const int id : ids) {
    // Writes the state directly, so the caller has to draw the buttons afterwards. Ids that the
    // current list lacks are skipped, which matters when states saved from one skin are applied to
    // another.
    if (tagSSKINBUTTON* b = Find(id)) b->state = IsEmptyBrowserButton(*b) ? kDisabled : state;
  }
}

void CToolButtonSet::ResetHover() {
  for (const auto& b : buttons_) {
    if (b->state == kHover) SetState(*b, kNormal);
  }
}

void CToolButtonSet::MarkByAddon(int actionId, std::string_view addon) {
  for (const auto& b : buttons_) {
    if (b->actionId != actionId) continue;
    // With addresses A, B and none, marking A gives checked, normal and disabled. The state is
    // written directly instead of through SetState, because that would repaint without erasing the
    // background.
    b->state = b->addon == addon ? kChecked : (!b->addon.empty() ? kNormal : kDisabled);
    if (repaint_) repaint_(*b, true);
  }
}

namespace {

// Replaces the first "%s" of a tooltip pattern.
std::string WithCaption(std::string_view pattern, std::string_view caption) {
  std::string text(pattern);
  // A byte search works on CP932 text because "%" (0x25) lies below the range of second bytes,
  // which starts at 0x40. A pattern without "%s" is returned unchanged.
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, caption);
  return text;
}

}  // namespace

// Chooses by action id alone; the button's own tip is read just for 47, 53 and 54. Ids missing
// from the switch, such as 10 or 13, give an empty text.
std::string ToolButtonToolTip(const tagSSKINBUTTON& button, const ToolTipContext& c) {
  switch (button.actionId) {
    case 1: return "検索パレットを開きます"_sj;
    case 2: return "ルート検索を開始します"_sj;
    case 3: return "印刷設定画面が表示されます"_sj;
    case 4: return "各種設定を行う画面を表示します"_sj;
    case 5: return "ヘルプを表示します"_sj;
    case 6: return !c.memberTip.empty() ? c.memberTip : "会員専用ページを表示します"_sj;
    case 7: return WithCaption("%s を終了します"_sjv, c.productCaption);
    case 8: return "距離･面積計算を開始します"_sj;
    case 9: return "お気に入り用の検索パレットを開きます"_sj;
    case 11: return "新規メモを登録します"_sj;
    case 12: return "最寄り駅検索をします"_sj;
    case 14: return "ホームポジションを表示します"_sj;
    case 22: return "天気予報を表示します"_sj;
    case 23: return "地図データを携帯電話の地図サービスへ送ります"_sj;
    case 31: return "お気に入りの新規登録／編集を開始します"_sj;
    case 32: return "自己位置の登録を開始します"_sj;
    case 33: return "位置情報交換を開始します"_sj;
    case 34: return "お気に入りデータの同期処理を行います"_sj;
    case 36: return "位置検索サービス"_sj;
    case 42: return "Webサイトで見られるURLをメールで送ります"_sj;
    case 43: return "カーウィングスへファイルを送信します"_sj;
    case 44: return "インターナビへファイルを送信します"_sj;
    case 45: return "カーナビに位置をメールで送ります"_sj;
    case 46: return "タウンページデータベースTEL検索（オプション）を表示します"_sj;
    case 47:
      // The button's own tip wins over the configured preview title, and the fixed text serves
      // when both are empty.
      if (!button.tip.empty()) return button.tip;
      if (!c.previewTitle.empty()) return WithCaption("「%s」を開きます"_sjv, c.previewTitle);
      return "Web ページを開きます"_sj;
    case 48: return "渋滞情報を表示します"_sj;
    case 49: return "画像切り出しを開始します"_sj;
    case 50: return WithCaption("%s を最小化します"_sjv, c.productCaption);
    case 51: return WithCaption(c.maximised ? "%s を元に戻します"_sjv : "%s を最大化します"_sjv, c.productCaption);
    // The text names what a click will do, so a maximised window gets the restore wording.
    case 52: return "地図表示色の切替を行います"_sj;
    case 53:
    case 54: return !button.tip.empty() ? button.tip : "ブラウザパレットを表示します"_sj;
    default: return {};
  }
}
