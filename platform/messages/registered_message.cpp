#include "platform/messages/registered_message.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/text/text.h"

namespace plat {

namespace {

constexpr unsigned kFirstNumber = 0xC000;
constexpr unsigned kLastNumber = 0xFFFF;

struct MessageTable {
  std::mutex lock;
  std::unordered_map<std::string, unsigned> numbers;  // by upper-case name
  unsigned next = kFirstNumber;
};

// Built on first use and never destroyed, so that static initialisers of
// any translation unit, and code running at exit, can register names.
MessageTable& Table() {
  static MessageTable* table = new MessageTable;
  return *table;
}

}  // namespace

unsigned RegisterWindowMessage(std::string_view name) {
  if (name.empty()) return 0;
  std::string key = text::ToUpperAscii(name);
  MessageTable& t = Table();
  std::lock_guard lk(t.lock);
  auto it = t.numbers.find(key);
  if (it != t.numbers.end()) return it->second;
  if (t.next > kLastNumber) return 0;
  const unsigned number = t.next++;
  t.numbers.emplace(std::move(key), number);
  return number;
}

}  // namespace plat
