// The scale table: which map kind and display level serve which range of
// scale denominators. Loaded from "ScaleInfo.ini" or "Scale%02d.inf": one
// item per line "largest,smallest,kind,level"; lines starting with "/" are
// comments.
//
// Threading: the items are one immutable list held through a shared
// pointer. A load reads the file into a new list and swaps it in under the
// object's lock only when the file was read; lookups work on the list
// current when they start, so a reload on the GUI thread never frees items
// that a drawing or loading thread is reading. Any member may be called
// from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

struct tagSSCALEITEM {
  int32_t largest;   // largest scale denominator served
  int32_t smallest;  // smallest scale denominator served
  char kind;         // map kind letter
  int32_t level;     // display level, 1 to 5
};

class CScaleTable {
 public:
  using Items = std::vector<tagSSCALEITEM>;

  CScaleTable();
  ~CScaleTable();
  CScaleTable(const CScaleTable&) = delete;
  CScaleTable& operator=(const CScaleTable&) = delete;

  // 0 when read (the items are replaced); 6 for a missing file; 2 when it
  // cannot be read (the items are kept); 1 when memory is lacking.
  int LoadFile(std::string_view path);
  void Clear();

  // The first item in file order with smallest <= scale <= largest.
  std::optional<tagSSCALEITEM> FindByScale(double scale) const;
  // 1 when some item has the kind letter, else 0.
  int HasMapKind(char kind) const;
  // The typical scale of a kind: (largest + smallest) / 2 of its last item;
  // with neighbours set, of the next finer kind, else of the next coarser
  // one, when the kind has no item. -1 when there is none.
  double GetKindScale(char kind, int neighbours) const;

  int Count() const;
  std::shared_ptr<const Items> Snapshot() const;

 private:
  void Publish(std::shared_ptr<const Items> items);
  mutable std::mutex mutex_;
  std::shared_ptr<const Items> items_;
};
