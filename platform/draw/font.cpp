// Fonts: face names, the cell-height rule and metrics.
#include "platform/draw/font_data.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"

namespace plat::draw {

using namespace plat::literals;

namespace detail {

namespace {

// Ascent, descent and average character width of a family, per pixel of em.
struct FamilyRatios {
  // These values stay in use when the probe font gives no usable metrics.
  double ascent = 0.88, descent = 0.12, aveCharWidth = 0.5;
};

FamilyRatios RatiosOf(const QString& family) {
  static std::mutex mutex;
  static std::map<QString, FamilyRatios> cache;
  // Held while measuring too, so a second thread asking for the same family waits and then finds
  // the entry. The ratios are returned by value, so no caller touches the map outside the lock.
  std::lock_guard<std::mutex> lock(mutex);
  auto it = cache.find(family);
  if (it != cache.end()) return it->second;
  constexpr int kProbe = 1000;
  QFont f;
  f.setFamilies({family});
  f.setPixelSize(kProbe);
  QFontMetricsF fm(f);
  FamilyRatios r;
  if (fm.ascent() > 0 && fm.descent() >= 0) {
    r.ascent = fm.ascent() / kProbe;
    r.descent = fm.descent() / kProbe;
    r.aveCharWidth = fm.averageCharWidth() / kProbe;
  }
  // Fallback ratios are cached as well, so a family is probed only once.
  cache.emplace(family, r);
  return r;
}

}  // namespace

// The whole name must match, ignoring case; Create has already taken off a leading "@".
QString MapFace(std::string_view face) {
  static constexpr std::string_view kFixed[] = {"ＭＳ ゴシック"_sjv, "MS Gothic", "IPAGothic"};
  for (std::string_view name : kFixed) {
    if (plat::text::EqualsNoCase(face, name)) return QStringLiteral("IPAGothic");
  }
  // "ＭＳ Ｐゴシック", "MS PGothic", "MS UI Gothic" and every other face.
  return QStringLiteral("IPAPGothic");
}

// Also false when only a plain QCoreApplication exists.
bool GuiReady() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace detail

Font Font::Create(const FontSpec& spec) {
  if (!detail::GuiReady()) return Font{};
  auto data = std::make_shared<detail::FontData>();
  data->spec = spec;
  // Only this view loses the "@"; data->spec keeps the face as given.
  std::string_view face = spec.face;
  data->vertical = !face.empty() && face.front() == '@';
  if (data->vertical) face.remove_prefix(1);
  QString family = detail::MapFace(face);
  detail::FamilyRatios r = detail::RatiosOf(family);

  constexpr int kMaxPixels = 4000;
  const double cellPerEm = r.ascent + r.descent;
  int cell = spec.height > 0 ? spec.height : 16;
  // With ratios 1.0 and 0.25, height -16 gives em 16 and a cell of 20, and height 20 gives the
  // same em from the cell.
  if (spec.height < 0) {
    data->em = std::clamp(-spec.height, 1, kMaxPixels);
    data->ascent = static_cast<int>(std::lround(data->em * r.ascent));
    data->height = static_cast<int>(std::lround(data->em * cellPerEm));
  } else {
    cell = std::clamp(cell, 1, kMaxPixels);
    data->em = std::max(1, static_cast<int>(std::lround(cell / cellPerEm)));
    data->ascent = static_cast<int>(std::lround(cell * r.ascent / cellPerEm));
    data->height = cell;
  }
  // Taken as the difference, so that rounding cannot make ascent and descent miss the cell height.
  data->descent = std::max(0, data->height - data->ascent);

  QFont& f = data->qfont;
  f.setFamilies({family});
  f.setPixelSize(data->em);
  int weight = spec.weight <= 0 ? FW_NORMAL : spec.weight;
  f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
  f.setItalic(spec.italic);
  f.setUnderline(spec.underline);
  f.setKerning(false);
  const double natural = data->em * r.aveCharWidth;
  data->aveCharWidth = std::max(1, static_cast<int>(std::lround(natural)));
  if (spec.width > 0 && natural > 0) {
    // Stretch is a percentage: a natural width of 6 and a wanted width of 9 give 150. The wanted
    // width is reported even where the stretch was clamped.
    f.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * spec.width / natural)), 1, 4000));
    data->aveCharWidth = spec.width;
  }
  // Brings negative angles into 0 to 3599 before rounding: -900 becomes 2700 and 3 quarter turns,
  // while 3200 rounds to 4, which wraps to 0.
  int turns = ((spec.escapement % 3600) + 3600) % 3600;
  data->quarterTurns = ((turns + 450) / 900) % 4;

  Font font;
  font.data_ = std::move(data);
  return font;
}

const FontSpec& Font::Spec() const {
  // Static, so that the reference returned for "no font" stays valid.
  static const FontSpec kEmpty;
  return data_ ? data_->spec : kEmpty;
}

}  // namespace plat::draw
