// CPendingLinks: the stand-in of the update check.
#include "app/frame/pending_links.h"

#include "app/common/registered_messages.h"
#include "app/frame/navi_app.h"
#include "app/service/env_facility.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"

namespace {

// A hidden window that waits for one of the environment client's answers.
class EnvAnswerWaiter : public plat::Window {
 public:
  // The answer's code; -1 when none came in time.
  int Wait(UINT message) {
    // Both fields are reset on each call, because the same waiter serves two answers in turn. A
    // code left from the first wait would otherwise pass for the second.
    message_ = message;
    code_ = -1;
    // The timer bounds the wait to 30000 ms. When it fires first, code_ is still -1, so a caller
    // testing for a non-zero code handles a timeout and a reported failure alike.
    SetTimer(1, kStandInWaitMs);
    loop_.Run();
    KillTimer(1);
    return code_;
  }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // The loop test keeps End from being called when no wait is under way; such a message goes to
    // the base window instead.
    if (msg == message_ && loop_.IsRunning()) {
      // Going through the signed pointer-sized type keeps the sign, so a code of -1 sent in wParam
      // arrives as -1.
      code_ = static_cast<int>(static_cast<std::intptr_t>(wParam));
      loop_.End(0);
      return 0;
    }
    if (msg == WM_TIMER && loop_.IsRunning()) {
      loop_.End(0);
      return 0;
    }
    return plat::Window::WindowProc(msg, wParam, lParam);
  }

 private:
  plat::ModalLoop loop_;
  UINT message_ = 0;
  int code_ = -1;
};

}  // namespace

// Asks in two steps, CheckEnv and then GetEnv. An exit on a failed step returns the default
// outcome, and the endpoint tables are stored after both have succeeded.
UpdateCheckOutcome CPendingLinks::RunUpdateCheck(CMainFrame& frame, const UpdateCheckRequest& request) {
  UpdateCheckOutcome outcome;
  CSettingInfo& settings = frame.App().Settings();
  EnvAnswerWaiter waiter;
  if (!waiter.Create(0, RECT{0, 0, 1, 1}, 0)) return outcome;
  // Declared after the waiter, so it is destroyed first, while the waiter whose handle it was
  // given still exists.
  CEnvFacility env(settings);
  env.SetAccessInfo(request.cid, request.sid, request.aid, waiter.Handle());
  // A result of 0 means the request did not start, and the short circuit then skips the wait.
  if (env.CheckEnv(request.clientVersion) == 0 || waiter.Wait(VornNetForPC_CheckEnv) != 0) {
    env.StopRequest();
    return outcome;
  }
  const CheckEnvAnswer check = env.GetCheckEnvAnswer();
  if (check.supportFlag == 0 && check.newestVersion == 0) {
    outcome.serviceEnded = 1;
    return outcome;
  }
  // With supportFlag 0, client version 300 and newest version 310, the program goes on offline.
  // With a non-zero flag the same versions pass on to GetEnv.
  if (check.supportFlag == 0 && request.clientVersion < check.newestVersion) {
    outcome.onlineAllowed = 0;
    return outcome;
  }
  if (env.GetEnv(request.clientVersion, 0, 0) == 0 || waiter.Wait(VornNetForPC_GetEnv) != 0) {
    env.StopRequest();
    return outcome;
  }
  const GetEnvAnswer answer = env.GetGetEnvAnswer();
  if (answer.serviceTable) settings.SaveServiceInfo(*answer.serviceTable);
  if (answer.apTable) settings.SaveApInfo(*answer.apTable);
  return outcome;
}
