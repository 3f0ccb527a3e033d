// The engine's members for the point-icon layer and the phone positions:
// each holds the point-layer lock while it runs, so the GUI thread and a
// thread drawing into a caller's device context never meet in the layer's
// data.
#include <cstring>

#include "mapctrl/engine/threads/map_engine.h"
#include "platform/fs/fs.h"

namespace {
// How long re-reading the local contents waits for a draw to end.
constexpr uint32_t kLocalContentsWaitMs = 3000;
constexpr char kNoPhone[] = "99999999999";
}  // namespace

PointLayerFolders CMapEngine::PointFolders() const { return PointLayerFolders{CacheFolder(), net_.GetUID()}; }

void CMapEngine::SetPointIconLayer(std::unique_ptr<CPointIconLayer> layer) {
  std::lock_guard lock(pointMutex_);
  pointLayer_ = layer ? std::move(layer) : std::make_unique<CEmptyPointIconLayer>();
}

int CMapEngine::DrawImportPoints(plat::draw::DC& dc, const OverlayView& view, int execMode, int groupFlag, int requery,
                                 int grey, double mx, double my) {
  const PointLayerFolders folders = PointFolders();
  std::lock_guard lock(pointMutex_);
  return pointLayer_->DrawImportPoints(dc, view, execMode, groupFlag, requery, grey, mx, my, folders, iconData_);
}

int CMapEngine::ReadLocalContents() {
  // After the drawing thread's current draw; a draw that does not end in
  // time does not hold the GUI thread any longer.
  drawDone_.Wait(kLocalContentsWaitMs);
  const PointLayerFolders folders = PointFolders();
  std::lock_guard lock(pointMutex_);
  return pointLayer_->ReadLocalContents(folders, iconData_);
}

int CMapEngine::ReloadSymbol() {
  if (ProgramFolder().empty()) return 5;
  return symbols_.LoadFile(plat::fs::ProgramFile("Image\\Symbol.ini"), plat::fs::ProgramFile("Image\\symbol.bmp"),
                           plat::fs::ProgramFile("Image\\symbol_mask.bmp"));
}

void CMapEngine::DrawPhonePositions(plat::draw::DC& dc, const OverlayView& view, int printMode, double mx, double my) {
  std::lock_guard lock(pointMutex_);
  if (phone_.empty() || phone_ == kNoPhone) return;
  pointLayer_->DrawPhonePositions(dc, view, phoneHistory_, phone_, printMode, mx, my);
}

int CMapEngine::SetDLPTelNo(const char* phone) {
  if (phone == nullptr) return 5;
  const PointLayerFolders folders = PointFolders();
  std::lock_guard lock(pointMutex_);
  phone_ = phone;
  if (!phone_.empty() && phone_ != kNoPhone) pointLayer_->ReloadPhoneHistory(phoneHistory_, phone_, folders);
  return 0;
}

std::string CMapEngine::GetDLPTelNo() const {
  std::lock_guard lock(pointMutex_);
  return phone_;
}

std::string CMapEngine::GetImportPointIdAt(int x, int y, const OverlayView& view, int* editable, int* iconExists) {
  std::lock_guard lock(pointMutex_);
  return pointLayer_->GetImportPointIdAt(x, y, view, iconData_, editable, iconExists);
}
