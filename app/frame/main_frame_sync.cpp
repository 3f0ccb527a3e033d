// CMainFrame: the favourites sync worker's start, the favourite genre lists
// and the check of typed names and comments.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <system_error>

#include "app/common/registered_messages.h"
#include "app/frame/main_frame.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/window/cursor.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;

namespace {

constexpr std::uint32_t kSyncStopWaitMs = 1000;
constexpr auto kSyncRestartPause = std::chrono::milliseconds(300);

}  // namespace

bool CMainFrame::IsSyncRunning() const {
  return syncThread_.joinable() && syncEnded_ && syncEnded_->Wait(0) != plat::WaitResult::Signalled;
}

bool CMainFrame::StopSyncWorker(std::uint32_t timeoutMs) {
  if (!syncThread_.joinable()) return true;
  if (syncEvent_) syncEvent_->Set();  // a running worker stops
  // The worker may be waiting for the GUI thread (a question, the map's
  // re-read): its sends are served while it is waited for.
  if (syncEnded_ && plat::WaitServingSends(*syncEnded_, timeoutMs) != plat::WaitResult::Signalled) return false;
  syncThread_.join();
  return true;
}

void CMainFrame::JoinSyncWorker() {
  StopSyncWorker(kSyncStopWaitMs);
  // Once stopped, the work's waits are bounded and it asks nothing more of
  // the GUI thread.
  if (syncThread_.joinable()) syncThread_.join();
}

bool CMainFrame::StartSyncMyBoxData() {
  syncRunning_ = false;
  if (syncDataEvent_) {
    syncDataEvent_->Set();
    syncDataEvent_.reset();
  }
  if (!syncEvent_) return false;
  // The worker is never left running behind a new one: it ends and is
  // joined, or the new start is refused.
  if (!StopSyncWorker(kSyncStopWaitMs)) return false;
  std::this_thread::sleep_for(kSyncRestartPause);
  syncDataEvent_ = plat::Event::CreateNamed("SyncData", true, false);
  if (!syncDataEvent_) return false;
  syncDataEvent_->Reset();
  syncEnded_ = std::make_shared<plat::Event>(true, false);
  syncEvent_->Reset();  // the new worker may run
  syncRunning_ = true;
  try {
    syncThread_ = std::thread([links = &links_, window = Handle(), stop = syncEvent_, ended = syncEnded_] {
      const int result = links->RunFavouritesSync(*stop);
      plat::PostMessage(window, VornNetForPC_SyncData, static_cast<WPARAM>(result), 0);
      ended->Set();
    });
  } catch (const std::system_error&) {
    syncRunning_ = false;
    syncEnded_->Set();
    return false;
  }
  return true;
}

bool CMainFrame::EndFavoriteEdit() {
  if (links_.IsGenreListEmpty()) {
    const HCURSOR previous = plat::SetCursor(plat::LoadStandardCursor(IDC_WAIT));
    const bool loaded = links_.LoadFavouriteGenres();
    plat::SetCursor(previous);
    if (!loaded) return true;
  }
  links_.RefillGenreCombos();
  return true;
}

bool CMainFrame::ValidateInputText(char* text, HWND edit, int size) {
  if (text == nullptr) return false;
  std::string value(text);
  auto refuse = [&](std::string_view message) {
    ShowMessageBox(message, MB_OK, 0);
    if (plat::Window* window = plat::Window::FromHandle(edit)) window->SetFocus();
    return false;
  };
  // Neither byte can be the second byte of a double-byte character.
  if (value.find_first_of("<>") != std::string::npos) {
    std::erase_if(value, [](char c) { return c == '<' || c == '>'; });
    if (edit != 0) {
      plat::text::CopyToField(text, static_cast<std::size_t>(std::max(size, 0)), value);
      return refuse("使用できない文字が含まれています。"_sjv);
    }
  }
  constexpr const char* kBlanks = " \t\r\n";
  const std::size_t first = value.find_first_not_of(kBlanks);
  value = first == std::string::npos ? std::string() : value.substr(first, value.find_last_not_of(kBlanks) - first + 1);
  if (!value.empty() || edit == 0) {
    plat::text::CopyToField(text, static_cast<std::size_t>(std::max(size, 0)), value);
    return true;
  }
  return refuse("半角スペース以外の文字を指定してください。"_sjv);
}
