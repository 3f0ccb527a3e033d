// The map control's traffic members and the emphasis timer.
#include "mapctrl/engine/control/vistrel_ctrl.h"

namespace {

constexpr int32_t kVicsEmphasis = 0x100000;

}  // namespace

// Reached both when a file is added and when emphasis is switched on, so the later of the two
// starts the timer. Seconds become milliseconds: 3 gives 3000.
void CVistrelCtrl::StartVicsTimer() {
  // A zero interval would make the timer spin: such a definition blinks not.
  if ((execMode_ & kVicsEmphasis) == 0 || !HasWindow() || vics_.emphasisSeconds == 0) return;
  window_->SetTimer(vistrel::kVicsTimer, static_cast<unsigned>(vics_.emphasisSeconds) * 1000u);
}

void CVistrelCtrl::StopVicsTimer() {
  if (HasWindow()) window_->KillTimer(vistrel::kVicsTimer);
  // The phase goes back to 0, and loaded data is redrawn so that no other phase stays on the
  // screen.
  vics_.emphasisPhase = 0;
  if (vics_.dataLoaded != 0) {
    redraw_ = 1;
    InvalidateControl();
  }
}

int32_t CVistrelCtrl::SetVicsFile(const char* file) {
  const int r = vics_.AddFile(file);
  // A nonzero answer from AddFile starts no timer, but the redraw below is asked for either way.
  if (r == 0) StartVicsTimer();
  redraw_ = 1;
  InvalidateControl();
  return r;
}

int32_t CVistrelCtrl::ClearVicsFiles() {
  vics_.ClearFiles();
  StopVicsTimer();
  redraw_ = 1;
  InvalidateControl();
  return 0;
}

int32_t CVistrelCtrl::IsVicsEnable(double scale) { return vics_.IsEnable(engine_.Scales(), scale); }

int32_t CVistrelCtrl::GetVicsCgiParam(int32_t* odt, int32_t* edt) {
  if (odt != nullptr) *odt = vics_.GetCgiParam();
  if (edt != nullptr) *edt = vics_.secondParam;
  return 0;
}

int32_t CVistrelCtrl::SetVicsDispInfo(int32_t, int32_t emph) {
  if (emph != 0) {
    // The switch is a bit of the ExecMode value, so SetExecMode overwrites it. With no data
    // loaded, the timer waits for SetVicsFile.
    execMode_ |= kVicsEmphasis;
    if (vics_.dataLoaded != 0) StartVicsTimer();
  } else {
    execMode_ &= ~kVicsEmphasis;
    StopVicsTimer();
  }
  return 0;
}
