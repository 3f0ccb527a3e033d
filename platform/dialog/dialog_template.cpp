// The table of dialog templates and dialog units.
#include "platform/dialog/dialog_template.h"

#include <map>
#include <mutex>

namespace plat::dlg {

namespace {

// Keeps dialog templates by number in one mutex-guarded table that registration writes and lookups
// copy from, and turns dialog units into pixels by a rounding that needs no lock.
struct TemplateTable {
  std::mutex m;
  std::map<unsigned, DialogTemplate> templates;
};

TemplateTable& Table() {
  static auto* table = new TemplateTable;  // never destroyed: lookups may come at exit
  return *table;
}

// Rounds to nearest, halves away from zero: -7 * 6 / 4 is -10.5 and gives -11. The 64-bit product
// cannot overflow; `div` must be positive.
int MulDivRound(int value, int mul, int div) {
  const long long p = static_cast<long long>(value) * mul;
  return static_cast<int>(p >= 0 ? (p + div / 2) / div : -((-p + div / 2) / div));
}

}  // namespace

void RegisterDialogTemplate(unsigned number, DialogTemplate tpl) {
  TemplateTable& t = Table();
  std::lock_guard lock(t.m);
  t.templates[number] = std::move(tpl);
}

bool FindDialogTemplate(unsigned number, DialogTemplate* out) {
  TemplateTable& t = Table();
  std::lock_guard lock(t.m);
  auto it = t.templates.find(number);
  if (it == t.templates.end()) return false;
  // Copied while the lock is held, so a later replacement leaves the caller's template as it was;
  // a null `out` only asks whether the number exists.
  if (out != nullptr) *out = it->second;
  return true;
}

std::vector<unsigned> DialogTemplateNumbers() {
  TemplateTable& t = Table();
  std::lock_guard lock(t.m);
  std::vector<unsigned> numbers;
  for (const auto& entry : t.templates) numbers.push_back(entry.first);
  return numbers;
}

POINT DialogBaseUnits(int pointSize) {
  // A size of zero or less counts as 9; 10 points give (7, 13).
  const int p = pointSize > 0 ? pointSize : 9;
  return POINT{MulDivRound(p, 2, 3), MulDivRound(p, 4, 3)};
}

RECT MapDialogRect(const RECT& dlu, int pointSize) {
  const POINT base = DialogBaseUnits(pointSize);
  // Each edge is rounded by itself, so equal widths can differ by a pixel: with base 6, units 0 to
  // 1 give 0 to 2, but 1 to 2 give 2 to 3.
  return RECT{MulDivRound(dlu.left, base.x, 4), MulDivRound(dlu.top, base.y, 8), MulDivRound(dlu.right, base.x, 4),
              MulDivRound(dlu.bottom, base.y, 8)};
}

}  // namespace plat::dlg
