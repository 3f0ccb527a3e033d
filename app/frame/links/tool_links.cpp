/*
 * Joins three tool panels (printing, measuring, map link mail) to the main frame. The panel
 * objects hold the state and ask for services through the host interfaces implemented here, while
 * this class makes, places, refreshes and destroys their windows. A call usually changes the panel
 * object first and then has its window, if there is one, rewrite itself with WriteState. The open
 * flags are kept apart from the window pointers, so a tool can be open without a window, for
 * instance with no frame attached. Settings, map control and message box are reached through the
 * attached frame.
 */
#include "app/frame/links/tool_links.h"

#include <cstdio>

#include "app/common/registered_messages.h"
#include "app/common/setting_info.h"
#include "app/frame/main_frame.h"
#include "app/frame/one_click_bar.h"
#include "app/frame/navi_app.h"
#include "app/frame/vistrel.h"
#include "app/favorites/imports/import_manager.h"
#include "app/service/mybox_records.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/window/message_box.h"
#include "app/tools/tool_windows.h"
#include "platform/print/print.h"
#include "platform/window/cursor.h"
#include "platform/window/message_loop.h"
#include "platform/draw/dc.h"

using namespace plat::literals;

namespace {
// Goes as the wParam of VornNetForPC_CloseWindow, to tell the frame which button to release.
constexpr int kPrintButton = 3;
}

// The panels get this object as their host while it is still being built. detached_ comes after
// them in the member order, so a panel's constructor must not call Map(): with no frame yet it
// would dereference an empty pointer.
CToolLinks::CToolLinks()
    : measure_(static_cast<CMeasureHost&>(*this)),
      mail_(static_cast<CMailLinkHost&>(*this)),
      print_(static_cast<CPrintHost&>(*this)),
      detached_(std::make_unique<CVistrel>()) {}

// The windows go before the panel objects they were built on. The measuring pair needs its own
// routine: in plain member order the detail panel would be destroyed while the bar still points at
// it.
CToolLinks::~CToolLinks() {
  mailWindow_.reset();
  DestroyMeasureWindows();
  printWindow_.reset();
}

int CToolLinks::ShowMessageBox(std::string_view text, unsigned type) {
  return frame_ != nullptr ? frame_->ShowMessageBox(text, type, 0) : 0;
}

// Callers get a reference, so an object has to exist even with no frame. detached_ takes the calls
// then, and nothing done to it reaches the frame's map.
CVistrel& CToolLinks::Map() { return frame_ != nullptr ? frame_->MapView().Vistrel() : *detached_; }

void CToolLinks::BeginRubber(int32_t type, int32_t flag, int32_t rgb) { Map().BeginRubber(type, flag, rgb); }
void CToolLinks::EndRubber(int32_t flag, int32_t rgb) { Map().EndRubber(flag, rgb); }
void CToolLinks::CancelRubberPoint() { Map().CancelRubberPoint(); }
void CToolLinks::SetCursorMode(int32_t mode) { Map().SetCursorMode(mode); }
void CToolLinks::FocusMainWindow() {
  if (frame_ != nullptr) frame_->SetFocus();
}
void CToolLinks::FocusSpeed() {
  if (measureWindow_) measureWindow_->FocusSpeed();
}

// Printing.

bool CToolLinks::HasDefaultPrinter() { return plat::print::DefaultPrinterAvailable(); }

// On false the page is left as the caller passed it, so its contents count only after true.
bool CToolLinks::GetPrintPage(PrintPage& page) {
  if (!printOpen_ || !print_.IsPrinterPresent()) return false;
  const PrinterCaps& caps = print_.Caps();
  page.paperWidth = caps.physWidth, page.paperHeight = caps.physHeight;
  page.offsetX = caps.offsetX, page.offsetY = caps.offsetY;
  page.printableWidth = caps.horzRes, page.printableHeight = caps.vertRes;
  page.widthMm = caps.horzSize, page.heightMm = caps.vertSize;
  page.logPixelsX = caps.logPixelsX, page.logPixelsY = caps.logPixelsY;
  // The cast relies on the Margin values running from 0 to 3 in the order of the array: left,
  // right, top, bottom.
  for (int m = 0; m < 4; ++m) page.margins[m] = print_.GetMargin(static_cast<CPrintPanel::Margin>(m));
  page.minHorizontal = print_.MinHorizontal(), page.minVertical = print_.MinVertical();
  page.layout = print_.Layout();
  page.title = print_.Title(), page.comment = print_.Comment();
  page.titleFont = print_.TitleFont(), page.commentFont = print_.CommentFont();
  // A text that is switched off is still copied above, but gets height 0 so that no room is kept
  // for it.
  page.titleHeight = print_.TitleEnabled() ? print_.GetTitleHeight() : 0;
  page.commentHeight = print_.CommentEnabled() ? print_.GetCommentHeight() : 0;
  return true;
}

// The open flag follows the request even when no frame is attached or the window cannot be made.
void CToolLinks::ShowPrintPanel(bool show) {
  printOpen_ = show;
  if (frame_ == nullptr) return;
  CSettingInfo& settings = frame_->App().Settings();
  const RegistryValues& values = settings.Registry().Values();
  if (show) {
    // Layer files are counted by asking for index 0, 1, 2 and so on until the answer is null. With
    // three files the loop stops at layers = 3, and indexes 0 to 2 are then read for the names.
    int layers = 0;
    while (settings.AppIni().GetLayerFile(layers) != nullptr) ++layers;
    print_.Open(values.settingFlag, values.printLayerIndex, values.layerIndex, layers);
    std::vector<std::string> names;
    for (int i = 0; i < layers; ++i) names.push_back(*settings.AppIni().GetLayerFile(i));
    CCmdWindow& column = frame_->MapView().CmdWindow();
    // The new window is kept only if Create succeeds, so a failed one is tried again on the next
    // showing. A window already there keeps the layer names it was made with and only rewrites its
    // state.
    if (!printWindow_) {
      auto window = std::make_unique<CPrintPanelWindow>(print_, column.Handle());
      if (window->Create(column.PaletteRect(), std::move(names))) printWindow_ = std::move(window);
    } else {
      printWindow_->WriteState();
    }
    return;
  }
  // The panel gets the stored flag word and returns the word to store, so the settings it does not
  // own have to pass through it unchanged.
  settings.Registry().SetSettingFlag(print_.ApplyToSettingFlag(values.settingFlag));
  printWindow_.reset();
}

plat::Window* CToolLinks::PrintWindow() { return printWindow_.get(); }

namespace {

// Moves a window of the map view so that its top-left corner is at, keeping
// its size.
void MoveTo(plat::Window& window, POINT at) {
  // This rectangle serves only for its width and height, so its origin does not matter. A window
  // of 200 by 50 sent to (10, 20) gets RECT{10, 20, 210, 70}.
  const RECT r = window.GetWindowRect();
  window.Move(RECT{at.x, at.y, at.x + (r.right - r.left), at.y + (r.bottom - r.top)});
}

}  // namespace

// The detail panel hangs directly under the bar: with a bar 30 pixels high at y = 100 it goes to y
// = 130. It is moved while hidden too, so that it is in place when shown. The map link panel is
// checked against the one-click bar only after its move, since the new place may lie under it.
void CToolLinks::MoveFloatingTools(POINT at) {
  if (measureBar_) {
    MoveTo(*measureBar_, at);
    const RECT bar = measureBar_->GetWindowRect();
    if (measureWindow_) MoveTo(*measureWindow_, POINT{at.x, at.y + (bar.bottom - bar.top)});
  }
  if (mailWindow_) {
    MoveTo(*mailWindow_, at);
    KeepMailLinkClearOfOneClickBar();
  }
}

plat::Window* CToolLinks::MeasureBarWindow() { return measureBar_.get(); }
plat::Window* CToolLinks::MeasureDetailWindow() { return measureWindow_.get(); }
plat::Window* CToolLinks::MailLinkWindow() { return mailWindow_.get(); }

void CToolLinks::RelayoutColumn(int flag) {
  if (frame_ != nullptr) frame_->MapView().RelayoutColumn(flag);
}

// A margin outside 0 to 3, or a panel without a window, is ignored.
void CToolLinks::FocusMarginEdit(int margin) {
  if (printWindow_ != nullptr && margin >= 0 && margin < 4) printWindow_->MarginEdit(margin).SetFocus();
}

// Calls have to come in pairs: a second call with true before one with false would save the wait
// cursor as the one to put back. A false with nothing saved does nothing.
void CToolLinks::SetWaitCursor(bool on) {
  if (on) {
    normalCursor_ = plat::SetCursor(plat::LoadStandardCursor(IDC_WAIT));
  } else if (normalCursor_ != 0) {
    plat::SetCursor(normalCursor_);
    normalCursor_ = 0;
  }
}

// Dots per inch of the screen, as a screen-compatible context reports it.
int CToolLinks::ScreenLogPixelsX() {
  // Without a context the answer is 96, the Windows value for 100 percent scaling.
  const std::unique_ptr<plat::draw::DC> screen = plat::draw::DC::CreateMemory();
  return screen != nullptr ? screen->GetDeviceCaps(LOGPIXELSX) : 96;
}

// The counterpart of ReadPrintSettings: a field carried by only one of them would be lost when the
// panel is closed and opened again. Margins still at -1.0 are passed on as they are.
void CToolLinks::WritePrintSettings(const PrintSettings& settings) {
  print_.SetTitle(settings.title);
  print_.SetComment(settings.comment);
  print_.SetTitleFont(settings.titleFont);
  print_.SetCommentFont(settings.commentFont);
  for (int m = 0; m < 4; ++m) print_.SetMargin(static_cast<CPrintPanel::Margin>(m), settings.margins[m]);
  print_.SetLayout(settings.layout);
  const int f = settings.flags;
  // SetOptions takes all five options at once, so the word is split into one bool for each bit. It
  // is not called when the panel already holds the same word.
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
  // Posted: releasing the button destroys the panel's window, whose button
  // asked for it.
  if (frame_ != nullptr) plat::PostMessage(frame_->Handle(), VornNetForPC_CloseWindow, kPrintButton, 0);
}

// Changes one bit of the stored flag word and writes the other bits back as they were read.
void CToolLinks::SaveNoAutoUpdate(bool on) {
  if (frame_ == nullptr) return;
  CRegistryInfo& registry = frame_->App().Settings().Registry();
  const int flags = registry.Values().settingFlag;
  registry.SetSettingFlag(on ? flags | CPrintPanel::kNoAutoUpdateBit : flags & ~CPrintPanel::kNoAutoUpdateBit);
}

// Measuring.

void CToolLinks::OpenMeasure() {
  if (measureOpen_) return;
  // These values serve only when no frame is attached; otherwise the stored ones replace them.
  int flag = 7, speed = 30;
  if (frame_ != nullptr) {
    const RegistryValues& values = frame_->App().Settings().Registry().Values();
    flag = values.measureFlag;
    speed = values.measureSpeed;
  }
  measure_.Open(flag, speed);
  // CloseMeasure clears measureOpen_ but leaves measureUsed_ set, which is how SaveMeasureAtClose
  // knows that the tool was opened at some time.
  measureOpen_ = measureUsed_ = true;
  if (frame_ == nullptr || measureBar_) return;
  const HWND map = frame_->MapView().Handle();
  measureBar_ = std::make_unique<CMeasureBar>(measure_, map, frame_->Handle());
  measureWindow_ = std::make_unique<CMeasurePanelWindow>(measure_, map);
  const POINT at = frame_->MapView().FloatingToolsAt();
  // Without its bar the detail panel has nothing to open it, so both are dropped. The tool itself
  // stays open and still takes points.
  if (!measureBar_->Create(at)) {
    measureBar_.reset();
    measureWindow_.reset();
    return;
  }
  // The bar's height is known only once it has been created, so the detail panel is placed after
  // it.
  const RECT bar = measureBar_->GetWindowRect();
  if (measureWindow_->Create(POINT{at.x, at.y + (bar.bottom - bar.top)})) {
    measureWindow_->ShowWindow(false);  // "詳細" shows it
    measureBar_->SetPanelWindow(measureWindow_.get());
  }
  measureBar_->onFocusMain = [this] { FocusMainWindow(); };
  WriteMeasureWindows();
}

void CToolLinks::WriteMeasureWindows() {
  if (measureBar_) measureBar_->WriteState();
  if (measureWindow_) measureWindow_->WriteState();
}

// The bar holds a plain pointer to the detail panel, so that pointer is cleared before the panel
// is destroyed. Either window may be missing, and a second call does nothing.
void CToolLinks::DestroyMeasureWindows() {
  if (measureBar_) measureBar_->SetPanelWindow(nullptr);
  measureWindow_.reset();
  measureBar_.reset();
}

void CToolLinks::SaveMeasureAtClose() {
  if (measureUsed_) SaveMeasureSettings();
}

void CToolLinks::SaveMeasureSettings() {
  if (frame_ != nullptr) frame_->App().Settings().Registry().SaveMeasure(measure_.MeasureFlag(), measure_.Speed());
}

// The points are lost on closing, but the flag and speed go to the registry, where the next
// OpenMeasure reads them.
void CToolLinks::CloseMeasure() {
  if (!measureOpen_) return;
  measure_.ClearPoints();
  SaveMeasureSettings();
  measureOpen_ = false;
  DestroyMeasureWindows();
}

// A closed tool answers false without asking the panel, and the windows are rewritten only when
// the panel took the point.
bool CToolLinks::AddMeasurePoint(int lon, int lat, bool force) {
  const bool added = measureOpen_ && measure_.AddPoint(lon, lat, force);
  if (added) WriteMeasureWindows();
  return added;
}

void CToolLinks::FinishMeasure() {
  if (!measureOpen_) return;
  measure_.FinishMeasure();
  WriteMeasureWindows();
}

// True means that the tool was open and the key is used up, not that a point was there to remove.
bool CToolLinks::RemoveLastMeasurePoint() {
  if (!measureOpen_) return false;
  measure_.RemoveLastPoint();
  WriteMeasureWindows();
  return true;
}

bool CToolLinks::ClearMeasurePoints() {
  if (!measureOpen_) return false;
  measure_.ClearPoints();
  WriteMeasureWindows();
  return true;
}

// The map link panel.

void CToolLinks::MailRecipient(unsigned mode, std::string* name, std::string* address) {
  // Without a frame both strings stay as the caller set them. With one, modes 4 and 5 have a fixed
  // recipient from the ini values and the other modes get empty strings.
  if (frame_ == nullptr) return;
  const AppIniValues& ini = frame_->App().Settings().AppIni().Values();
  *name = mode == 4 ? ini.carwingsName : mode == 5 ? ini.internaviName : std::string();
  *address = mode == 4 ? ini.carwingsAddress : mode == 5 ? ini.internaviAddress : std::string();
}

void CToolLinks::ClosePopup() {
  if (frame_ != nullptr) Map().DeletePopupWindow();
}

// The point as the only point of a POIX export file, then the mail.
void CToolLinks::MailNamedPoint(int lon, int lat, std::string_view name) {
  // Only modes from 3 up mail a file; the lower ones make a link in MailLinkPoint.
  if (!mailOpen_ || mail_.Mode() < 3 || frame_ == nullptr) return;
  CImportManager* manager = frame_->Links().ImportManager();
  if (manager == nullptr) return;
  // The zeroed record supplies the title's terminating NUL: copy() adds none, and the name is cut
  // to leave one byte free.
  tagSMYBOXDETAIL point{};
  const std::size_t n = plat::text::SafeCutLength(name, sizeof point.title - 1);
  name.substr(0, n).copy(point.title, n);
  point.lon = lon;
  point.lat = lat;
  // Emptied first so that the file holds this point alone, and again below whether or not the
  // export worked, so that nothing is left for the next one.
  manager->ClearExport();
  std::string path;
  long r = frame_->ExportFavorite(point, &path);
  // The file is written only if the point was accepted, so r holds the code of the first step that
  // failed. The message shows it in hexadecimal: 26 appears as [1a].
  if (r == 0) r = frame_->ExportFile(path.c_str(), FILETYPE_POIX, 1, 0);
  manager->ClearExport();
  if (r != 0) {
    char text[96];
    std::snprintf(text, sizeof text, "エクスポートファイルの作成に失敗しました。[%lx]"_sj, static_cast<unsigned long>(r));
    ShowMessageBox(text, MB_OK);
    return;
  }
  mail_.SendMail(path);
  if (mailWindow_) mailWindow_->WriteState();
}

void CToolLinks::OpenMailLink(int kind) {
  mail_.Open();
  mail_.SetMode(static_cast<unsigned>(kind));
  mailOpen_ = true;
  if (frame_ == nullptr || mailWindow_) return;
  auto window = std::make_unique<CMailLinkWindow>(mail_, frame_->MapView().Handle(), frame_->Handle());
  // A window that cannot be created is dropped with the local pointer, and mailWindow_ stays null
  // so that a later call tries again.
  if (!window->Create(frame_->MapView().FloatingToolsAt())) return;
  mailWindow_ = std::move(window);
  KeepMailLinkClearOfOneClickBar();
}

// The one-click bar is a window of its own over the map: a map link panel
// at the floating tools' point under it would have its link and buttons
// covered. The panel then goes below the bar, or else to the right of it,
// where it stays within the map; where neither fits it keeps its place.
void CToolLinks::KeepMailLinkClearOfOneClickBar() {
  if (frame_ == nullptr || !mailWindow_) return;
  COneClickBar* bar = frame_->OneClickBar();
  if (bar == nullptr || !bar->IsWindowVisible()) return;
  const CMapView& view = frame_->MapView();
  // The bar, the panel and the map are compared in screen coordinates; only the final Move needs
  // the view's client coordinates.
  const RECT b = bar->WindowRect();
  const RECT p = mailWindow_->GetWindowRect();
  // The comparisons are strict, so rectangles that merely share an edge do not meet.
  const auto meets = [](const RECT& x, const RECT& y) {
    return x.left < y.right && y.left < x.right && x.top < y.bottom && y.top < x.bottom;
  };
  if (!meets(p, b)) return;
  constexpr int kGap = 4;
  const int width = p.right - p.left, height = p.bottom - p.top;
  const RECT map = view.GetWindowRect();
  const auto fits = [&](POINT at) {
    return at.x >= map.left && at.y >= map.top && at.x + width <= map.right && at.y + height <= map.bottom;
  };
  // The first place that fits wins. With a map from (0, 0), a bar of {0, 0, 300, 40} and a panel
  // of 200 by 150 at (0, 0), the first try is (0, 44), which needs a map at least 194 high. The
  // second is (304, 0), which needs one at least 504 wide.
  for (const POINT at : {POINT{p.left, b.bottom + kGap}, POINT{b.right + kGap, p.top}}) {
    if (!fits(at)) continue;
    const POINT client = view.ScreenToClient(at);
    mailWindow_->Move(RECT{client.x, client.y, client.x + width, client.y + height});
    return;
  }
}

void CToolLinks::SetMailLinkKind(int kind) {
  mail_.SetMode(static_cast<unsigned>(kind));
  if (mailWindow_) mailWindow_->WriteState();
}

// The panel object keeps its mode, so MailLinkKind still gives the last kind after closing.
void CToolLinks::CloseMailLink() {
  mailOpen_ = false;
  mailWindow_.reset();
}

void CToolLinks::MailLinkPoint(int lon, int lat, std::string_view name) {
  if (!mailOpen_) return;
  if (mail_.Mode() >= 3) {
    MailNamedPoint(lon, lat, name);
    return;
  }
  // The map type depends on the scale, so it is looked up at the scale the map has at the moment
  // of the click.
  CVistrel& map = Map();
  mail_.MakeLink(lon, lat, map.GetMapType(map.GetScale()));
  if (mailWindow_) mailWindow_->WriteState();
}
