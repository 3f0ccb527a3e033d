// The POIX export of a set of records: which file each one goes to.
#include <string>
#include <vector>

#include "exchange/import_helpers.h"
#include "exchange/parsora_engine.h"
#include "exchange/poix_writer.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"

using namespace plat::literals;

namespace parsora {
namespace {

// Longest file name the file system takes, in bytes of its own (UTF-8).
constexpr std::size_t kMaxNativeName = 255;

// The names given to files of this export, compared without case as the
// file system layer resolves them.
class UsedNames {
 public:
  bool Has(std::string_view name) const {
    for (const std::string& n : names_)
      if (plat::text::EqualsNoCase(n, name)) return true;
    return false;
  }
  void Add(std::string name) { names_.push_back(std::move(name)); }

 private:
  std::vector<std::string> names_;
};

// stem + tail, the stem cut (never inside a character) until the name fits.
std::string Fitted(std::string_view stem, std::string_view tail) {
  while (!stem.empty() && plat::text::ToUtf8(std::string(stem) + std::string(tail)).size() > kMaxNativeName)
    stem = stem.substr(0, plat::text::SafeCutLength(stem, stem.size() - 1));
  return std::string(stem) + std::string(tail);
}

// The first of stem.poix, stem(2).poix, stem(3).poix, ... that is free:
// not used by this export and, when `avoidExisting`, not on disk either.
std::string FreeName(const std::string& folder, std::string_view stem, const UsedNames& used, bool avoidExisting) {
  std::string name = Fitted(stem, ".poix");
  for (int k = 2; used.Has(name) || (avoidExisting && plat::fs::Exists(plat::fs::Join(folder, name))); ++k) {
    std::string tail(1, '(');  // appended: GCC 12 warns falsely on "(" + std::string
    tail += std::to_string(k);
    tail += ").poix";
    name = Fitted(stem, tail);
  }
  return name;
}

}  // namespace

std::string CleanFileName(std::string_view name) {
  static constexpr struct {
    char from;
    std::string_view to;
  } kMap[] = {{'.', "．"_sjv}, {'/', "／"_sjv}, {':', "："_sjv}, {'<', "＜"_sjv},  {'>', "＞"_sjv},
              {'|', "｜"_sjv}, {'*', "＊"_sjv}, {'?', "？"_sjv}, {'"', "”"_sjv}, {'\\', "￥"_sjv}};
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    std::size_t n = plat::text::CharLength(name, i);
    std::string_view ch = name.substr(i, n);
    if (n == 1)
      for (const auto& m : kMap)
        if (name[i] == m.from) ch = m.to;
    out.append(ch);
    i += n;
  }
  return out;
}

long ExportPoix(CParsoraEngine& engine, std::string_view path, int pointsFlag, int routesFlag) {
  const bool points = pointsFlag == 1, routes = routesFlag == 1;
  // Nothing to write, or both kinds at once, is no export.
  if (points == routes) return kErrCannotExport;
  auto& pointArray = engine.Points();
  auto& routeArray = engine.Routes();
  if ((points && pointArray.Count() == 0) || (routes && routeArray.Count() == 0)) return kErrCannotExport;
  std::string_view dir = plat::fs::DirName(path);
  const std::string folder(dir.empty() ? std::string_view(".") : dir);
  UsedNames used;
  if (points) {
    const int n = pointArray.Count();
    for (int i = 0; i < n; ++i) {
      const tagSREGPOINTDATA& p = pointArray[i];
      std::string target(path);
      if (n > 1) {
        std::string stem;
        if (FieldText(p.name).empty())
          stem = std::string("新規タイトル"_sjv) + std::to_string(engine.UntitledCounter()++);
        else
          stem = CleanFileName(NamePart(FieldText(p.name)));
        std::string name = FreeName(folder, stem, used, false);
        used.Add(name);
        target = plat::fs::SafeChild(folder, name);
      }
      if (long r = WritePoixFile(target, 1, 0, &p, nullptr); r != kOk) return r;
    }
  } else if (routeArray.Count() == 1) {
    if (long r = WritePoixFile(path, 0, 1, nullptr, &routeArray[0]); r != kOk) return r;
  } else {
    for (int i = 0; i < routeArray.Count(); ++i) {
      const tagSREGROUTEDATA& r = routeArray[i];
      std::string_view title = FieldText(r.name);
      if (title.empty()) title = "新規タイトル"_sjv;
      std::string stem = CleanFileName(title);
      stem.resize(plat::text::SafeCutLength(stem, 253));
      std::string name = FreeName(folder, stem, used, true);
      used.Add(name);
      if (long res = WritePoixFile(plat::fs::SafeChild(folder, name), 0, 1, nullptr, &r); res != kOk) return res;
    }
  }
  engine.UntitledCounter() = 1;
  return kOk;
}

}  // namespace parsora
