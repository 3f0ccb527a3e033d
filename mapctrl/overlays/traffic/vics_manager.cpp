/*
 * Holds the definitions and the loaded data files, and passes drawing and hit tests on to those
 * files. LoadDefinitions fills the rules that the visibility queries read; AddFile then appends
 * files, each holding a reference back to this manager.
 */
#include "mapctrl/overlays/traffic/vics_manager.h"

#include <new>

#include "mapctrl/engine/definitions/scale_table.h"
#include "platform/fs/fs.h"

int CVicsManager::LoadDefinitions(void* control) {
  control_ = control;
  drawDef_.Load(plat::fs::ProgramFile("QVicsDraw.xml").c_str());
  eventDef_.Load(plat::fs::ProgramFile("QVicsEvent.xml").c_str());
  // Copied after the loads; if the drawing definition failed, these become its defaults, 0 and 1.
  emphasisSeconds = drawDef_.EmphasisInterval();
  secondParam = drawDef_.Edt();
  return 0;
}

void CVicsManager::ClearFiles() {
  files_.clear();
  dataLoaded = 0;
}

// One visible link code is enough. With the fallback rules, kind 'h' gives 0 and kind 'c' gives 1.
int CVicsManager::IsEnable(const CScaleTable& scales, double scale) const {
  const auto item = scales.FindByScale(scale);
  if (!item) return -1;
  for (int code = 0; code < 4; ++code)
    if (IsLinkHidden(code, item->kind) == 0) return 0;
  return 1;
}

// Styles 0 and 4 displayed alone give 0x10001; a style without a definition counts as 0.
int32_t CVicsManager::GetCgiParam() const {
  int32_t odt = 0;
  for (int type = 0; type <= 4; ++type) {
    const tagSVICSLINESTYLE* style = drawDef_.FindLineStyle(static_cast<std::uint8_t>(type));
    odt |= (style != nullptr ? style->display : 0) << (4 * type);
  }
  return odt;
}

int CVicsManager::IsLinkHidden(int linkCode, char kind) const {
  const tagSVICSLINKDEF rule = drawDef_.GetLinkRule(static_cast<std::uint8_t>(linkCode));
  const auto k = static_cast<signed char>(kind);
  return rule.display == 0 || k < static_cast<signed char>(rule.lowest) || k > static_cast<signed char>(rule.highest) ? 1 : 0;
}

int CVicsManager::AddFile(const char* path) {
  try {
    auto file = std::make_unique<CVicsDataFile>(*this);
    const int r = file->Load(path);
    if (r != 0) return r;
    // Appended only after a successful load, so a refused file leaves the list and dataLoaded as
    // they were.
    files_.push_back(std::move(file));
    dataLoaded = 1;
    return 0;
  } catch (const std::bad_alloc&) {
    return kVicsFileNoMemory;
  }
}

// Each pass covers all files before the next begins, so no file's lines cover another file's
// symbols.
int CVicsManager::Draw(plat::draw::DC& dc, const OverlayView& view, int execMode, int grey, double mx, double my) {
  for (const auto& f : files_)
    if (const int r = f->DrawCongestion(dc, view, execMode, grey, mx, my); r != 0) return r;
  for (const auto& f : files_)
    if (const int r = f->DrawRestrictionLines(dc, view, execMode, grey, mx, my); r != 0) return r;
  for (const auto& f : files_) f->DrawSymbols(dc, view, grey, mx, my);
  return 0;
}

std::string CVicsManager::HitTest(int x, int y, const OverlayView& view) const {
  std::string text;
  // The first file in load order that reports a hit wins.
  for (const auto& f : files_)
    if (f->HitTest(POINT{x, y}, view, &text) != 0) break;
  return text;
}
