// Process-wide handle table.
//
// Windows, device contexts, memory blocks and tree items cross 32-bit
// `long` arguments as ids from this table. Ids are never reused while the
// process runs, so a stale id simply no longer resolves. Thread-safe.
#pragma once

#include <cstdint>
#include <memory>

namespace plat {

using HandleId = std::uint32_t;  // 0 is never a valid id

enum class HandleKind : std::uint16_t { Window = 1, DeviceContext, GlobalMemory, TreeItem, Event, Other };

class HandleTable {
 public:
  static HandleTable& Instance();

  // Registers an object and returns its new id; 0 (and nothing registered)
  // for a null object or once the 32-bit ids are used up.
  HandleId Add(HandleKind kind, std::shared_ptr<void> object);
  // The object of an id when it is still registered with this kind.
  std::shared_ptr<void> Find(HandleId id, HandleKind kind) const;
  template <typename T>
  std::shared_ptr<T> FindAs(HandleId id, HandleKind kind) const {
    return std::static_pointer_cast<T>(Find(id, kind));
  }
  bool Contains(HandleId id, HandleKind kind) const { return Find(id, kind) != nullptr; }
  // Removes an id; false when it was not registered.
  bool Remove(HandleId id);

  // A table of its own whose ids start at firstId, for tests of id
  // exhaustion; the program uses Instance().
  static std::unique_ptr<HandleTable> CreateSeparate(HandleId firstId);
  ~HandleTable();
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

 private:
  explicit HandleTable(HandleId firstId);
  struct Impl;
  Impl& impl() const { return *impl_; }
  Impl* impl_;
};

}  // namespace plat
