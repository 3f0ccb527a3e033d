// The progress bar: a range, a step and a position, drawn as a sunken box
// filled from the left in the highlight colour. PBM_SETRANGE, PBM_SETSTEP,
// PBM_STEPIT and PBM_GETPOS act as the methods below.
// GUI thread only.
#pragma once

#include "platform/controls/control.h"

inline constexpr UINT PBM_SETRANGE = 0x0401;  // lParam: low word min, high word max
inline constexpr UINT PBM_SETPOS = 0x0402;
inline constexpr UINT PBM_STEPIT = 0x0405;
inline constexpr UINT PBM_SETSTEP = 0x0404;
inline constexpr UINT PBM_GETPOS = 0x0408;

namespace plat::ctl {

class Progress : public Control {
 public:
  bool Create(std::uint32_t style, const RECT& rect, HWND parent, int id);

  void SetRange(int low, int high);
  void SetStep(int step) { step_ = step; }
  // Advances by the step; past the end of the range it starts again at the
  // low end, as the standard control does.
  void StepIt();
  void SetPos(int pos);
  int GetPos() const { return pos_; }
  int GetLow() const { return low_; }
  int GetHigh() const { return high_; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  void OnPaint(PaintContext& pc) override;

 private:
  int low_ = 0, high_ = 100, step_ = 10, pos_ = 0;
};

}  // namespace plat::ctl
