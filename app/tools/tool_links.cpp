/*
 * Ties the print, measuring and map link objects to the main frame and the map, and is the host
 * those objects call back. Calls from outside go down to the logic objects; their requests come
 * back here and are passed on to the frame, its settings or its map view. The frame pointer may be
 * null: frame requests then do nothing or return 0, and map calls go to a private map object. The
 * open flags decide whether points reach the measuring and link objects.
 */
#include "app/tools/tool_links.h"

#include "app/common/setting_info.h"
#include "app/frame/main_frame.h"
#include "app/frame/navi_app.h"
#include "app/frame/vistrel.h"
#include "platform/print/print.h"

namespace {
constexpr int kPrintButton = 3;
}

// Each cast picks the host base that the logic object calls back; all three get this same object.
CToolLinks::CToolLinks()
    : measure_(static_cast<CMeasureHost&>(*this)),
      mail_(static_cast<CMailLinkHost&>(*this)),
      print_(static_cast<CPrintHost&>(*this)),
      detached_(std::make_unique<CVistrel>()) {}

CToolLinks::~CToolLinks() = default;

int CToolLinks::ShowMessageBox(std::string_view text, unsigned type) {
  return frame_ != nullptr ? frame_->ShowMessageBox(text, type, 0) : 0;
}

// Without a frame this yields the detached map, so callers always get a valid reference and need
// no null test.
CVistrel& CToolLinks::Map() { return frame_ != nullptr ? frame_->MapView().Vistrel() : *detached_; }

void CToolLinks::BeginRubber(int32_t type, int32_t flag, int32_t rgb) { Map().BeginRubber(type, flag, rgb); }
void CToolLinks::EndRubber(int32_t flag, int32_t rgb) { Map().EndRubber(flag, rgb); }
void CToolLinks::CancelRubberPoint() { Map().CancelRubberPoint(); }
void CToolLinks::SetCursorMode(int32_t mode) { Map().SetCursorMode(mode); }
void CToolLinks::FocusMainWindow() {
  if (frame_ != nullptr) frame_->SetFocus();
}

// Printing.

bool CToolLinks::HasDefaultPrinter() { return plat::print::Printer::CreateDefault() != nullptr; }

void CToolLinks::ShowPrintPanel(bool show) {
  // Set before the frame test, so the open state is kept even when there is no frame.
  printOpen_ = show;
  if (frame_ == nullptr) return;
  CSettingInfo& settings = frame_->App().Settings();
  const RegistryValues& values = settings.Registry().Values();
  if (show) {
    // Layer files are probed from 0 up to the first null: with 0 and 1 present and 2 missing the
    // count is 2, and files after a gap are not counted.
    int layers = 0;
    while (settings.AppIni().GetLayerFile(layers) != nullptr) ++layers;
    print_.Open(values.settingFlag, values.printLayerIndex, values.layerIndex, layers);
    return;
  }
  // On closing, the panel's options are worked into the current flag word and the result is
  // stored.
  settings.Registry().SetSettingFlag(print_.ApplyToSettingFlag(values.settingFlag));
}

void CToolLinks::WritePrintSettings(const PrintSettings& settings) {
  print_.SetTitle(settings.title);
  print_.SetComment(settings.comment);
  print_.SetTitleFont(settings.titleFont);
  print_.SetCommentFont(settings.commentFont);
  // The array index is cast to the margin enum, so ReadPrintSettings must use the same order.
  for (int m = 0; m < 4; ++m) print_.SetMargin(static_cast<CPrintPanel::Margin>(m), settings.margins[m]);
  print_.SetLayout(settings.layout);
  const int f = settings.flags;
  if (f != print_.Flags())
    print_.SetOptions((f & CPrintPanel::kAdminBoundaries) != 0, (f & CPrintPanel::kBackground) != 0,
                      (f & CPrintPanel::kMonochrome) != 0, (f & CPrintPanel::kResultIcons) != 0,
                      (f & CPrintPanel::kLowResolution) != 0);
}

void CToolLinks::ReadPrintSettings(PrintSettings& settings) const {
  settings.title = print_.Title();
  settings.comment = print_.Comment();
  settings.titleFont = print_.TitleFont();
  settings.commentFont = print_.CommentFont();
  for (int m = 0; m < 4; ++m) settings.margins[m] = print_.GetMargin(static_cast<CPrintPanel::Margin>(m));
  settings.layout = print_.Layout();
  settings.flags = print_.Flags();
}

void CToolLinks::SavePrintLayerIndex(int index) {
  if (frame_ != nullptr) frame_->App().Settings().Registry().SavePrintLayerIndex(index);
}

void CToolLinks::ReleasePrintButton() {
  if (frame_ != nullptr) frame_->RunToolButton(kPrintButton, 0);
}

// Measuring.

void CToolLinks::OpenMeasure() {
  // A second open must not restart a running measure or reload its settings.
  if (measureOpen_) return;
  // These stand in for the stored values when there is no frame.
  int flag = 7, speed = 30;
  if (frame_ != nullptr) {
    const RegistryValues& values = frame_->App().Settings().Registry().Values();
    flag = values.measureFlag;
    speed = values.measureSpeed;
  }
  measure_.Open(flag, speed);
  measureOpen_ = true;
}

void CToolLinks::SaveMeasureSettings() {
  if (frame_ != nullptr) frame_->App().Settings().Registry().SaveMeasure(measure_.MeasureFlag(), measure_.Speed());
}

void CToolLinks::CloseMeasure() {
  // Without this test a repeated close would save the settings again.
  if (!measureOpen_) return;
  measure_.ClearPoints();
  SaveMeasureSettings();
  measureOpen_ = false;
}

bool CToolLinks::AddMeasurePoint(int lon, int lat, bool force) {
  return measureOpen_ && measure_.AddPoint(lon, lat, force);
}

void CToolLinks::FinishMeasure() {
  if (measureOpen_) measure_.FinishMeasure();
}

// The result tells whether the tool is open, not whether there was a point to remove.
bool CToolLinks::RemoveLastMeasurePoint() {
  if (!measureOpen_) return false;
  measure_.RemoveLastPoint();
  return true;
}

bool CToolLinks::ClearMeasurePoints() {
  if (!measureOpen_) return false;
  measure_.ClearPoints();
  return true;
}

// The map link panel.

void CToolLinks::OpenMailLink(int kind) {
  mail_.Open();
  mail_.SetMode(static_cast<unsigned>(kind));
  mailOpen_ = true;
}

void CToolLinks::SetMailLinkKind(int kind) { mail_.SetMode(static_cast<unsigned>(kind)); }

void CToolLinks::CloseMailLink() { mailOpen_ = false; }

void CToolLinks::MailLinkPoint(int lon, int lat) {
  if (!mailOpen_) return;
  CVistrel& map = Map();
  mail_.MakeLink(lon, lat, map.GetMapType(map.GetScale()));
}
