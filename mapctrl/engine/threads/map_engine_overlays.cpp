// The engine's members for the point-icon layer and the phone positions.
#include <cstring>

#include "mapctrl/engine/threads/map_engine.h"
#include "platform/fs/fs.h"

namespace {
// How long re-reading the local contents waits for a draw to end.
constexpr uint32_t kLocalContentsWaitMs = 3000;
constexpr char kNoPhone[] = "99999999999";
}  // namespace

void CMapEngine::SetPointIconLayer(std::unique_ptr<CPointIconLayer> layer) {
  pointLayer_ = layer ? std::move(layer) : std::make_unique<CEmptyPointIconLayer>();
}

void CMapEngine::DrawImportPoints(plat::draw::DC& dc, const OverlayView& view, int execMode, int groupFlag, int requery,
                                  int grey, double mx, double my) {
  pointLayer_->DrawImportPoints(dc, view, execMode, groupFlag, requery, grey, mx, my, iconData_, pointGuard_);
}

int CMapEngine::ReadLocalContents() {
  // After the drawing thread's current draw; a draw that does not end in
  // time does not hold the GUI thread any longer.
  drawDone_.Wait(kLocalContentsWaitMs);
  return pointLayer_->ReadLocalContents(iconData_, pointGuard_);
}

int CMapEngine::ReloadSymbol() {
  if (ProgramFolder().empty()) return 5;
  return symbols_.LoadFile(plat::fs::ProgramFile("Image\\Symbol.ini"), plat::fs::ProgramFile("Image\\symbol.bmp"),
                           plat::fs::ProgramFile("Image\\symbol_mask.bmp"));
}

void CMapEngine::DrawPhonePositions(plat::draw::DC& dc, const OverlayView& view, int printMode, double mx, double my) {
  if (phone_.empty() || phone_ == kNoPhone) return;
  pointLayer_->DrawPhonePositions(dc, view, phoneHistory_, phone_, printMode, mx, my);
}

int CMapEngine::SetDLPTelNo(const char* phone) {
  if (phone == nullptr) return 5;
  phone_ = phone;
  if (!phone_.empty() && phone_ != kNoPhone) pointLayer_->ReloadPhoneHistory(phoneHistory_, phone_);
  return 0;
}

std::string CMapEngine::GetIconFileAt(int x, int y, const OverlayView& view, int* editable, int* iconExists) {
  return pointLayer_->GetIconFileAt(x, y, view, iconData_, editable, iconExists);
}
