#include "platform/handles/handles.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace plat {

struct HandleTable::Impl {
  struct Entry {
    HandleKind kind;
    std::shared_ptr<void> object;
  };
  std::shared_mutex lock;
  std::unordered_map<HandleId, Entry> entries;
  HandleId next;          // the id the next Add hands out
  bool exhausted = false;  // set once the last id has been handed out
};

HandleTable::HandleTable(HandleId firstId) : impl_(new Impl{{}, {}, firstId == 0 ? 1 : firstId}) {}

HandleTable::~HandleTable() { delete impl_; }

HandleTable& HandleTable::Instance() {
  // Built on first use and never destroyed: windows and memory blocks may be
  // registered during static initialisation and released at exit.
  static HandleTable* table = new HandleTable(1);
  return *table;
}

std::unique_ptr<HandleTable> HandleTable::CreateSeparate(HandleId firstId) {
  return std::unique_ptr<HandleTable>(new HandleTable(firstId));
}

HandleId HandleTable::Add(HandleKind kind, std::shared_ptr<void> object) {
  if (!object) return 0;
  Impl& t = impl();
  std::unique_lock lk(t.lock);
  if (t.exhausted) return 0;  // ids are never reused, so none is left
  const HandleId id = t.next;
  if (id == UINT32_MAX)
    t.exhausted = true;
  else
    ++t.next;
  t.entries.emplace(id, Impl::Entry{kind, std::move(object)});
  return id;
}

std::shared_ptr<void> HandleTable::Find(HandleId id, HandleKind kind) const {
  Impl& t = impl();
  std::shared_lock lk(t.lock);
  auto it = t.entries.find(id);
  if (it == t.entries.end() || it->second.kind != kind) return nullptr;
  return it->second.object;
}

bool HandleTable::Remove(HandleId id) {
  std::shared_ptr<void> released;  // dropped after the lock, so that an
  {                                // object's destructor may use the table
    Impl& t = impl();
    std::unique_lock lk(t.lock);
    auto it = t.entries.find(id);
    if (it == t.entries.end()) return false;
    released = std::move(it->second.object);
    t.entries.erase(it);
  }
  return true;
}

}  // namespace plat
