#include "mapctrl/engine/threads/control_messages.h"

#include <array>
#include <cstring>

#include "platform/messages/registered_message.h"

// The table in registration order, as an X-macro so that the names, the
// order and the variables come from one list.
#define VORN_MESSAGE_TABLE(X) \
  X(VORN_DRAWMAP_DONE)        \
  X(VORN_READDATA_DONE)       \
  X(VORN_BEGINNETACCESS)      \
  X(VORN_ENDNETACCESS)        \
  X(VORN_CHANGENETMODE)       \
  X(VORN_CERTIFYERROR)        \
  X(VORN_GROUPBOXDONE)

namespace {

#define VORN_MESSAGE_NAME(name) #name,
constexpr const char* kNames[] = {VORN_MESSAGE_TABLE(VORN_MESSAGE_NAME)};
#undef VORN_MESSAGE_NAME

constexpr std::size_t kCount = sizeof(kNames) / sizeof(kNames[0]);
static_assert(kCount == 7);

unsigned NumberOf(const char* name) {
  for (const ControlMessageEntry& e : ControlMessages())
    if (std::strcmp(e.name, name) == 0) return e.number;
  return 0;
}

}  // namespace

std::span<const ControlMessageEntry> ControlMessages() {
  // Built on first use (thread-safe), whichever static initialiser comes
  // first, so the names are always registered in table order.
  static const std::array<ControlMessageEntry, kCount> table = [] {
    std::array<ControlMessageEntry, kCount> t{};
    for (std::size_t i = 0; i < kCount; ++i) t[i] = {kNames[i], plat::RegisterWindowMessage(kNames[i])};
    return t;
  }();
  return table;
}

#define VORN_DEFINE_MESSAGE(name) const unsigned name = NumberOf(#name);
VORN_MESSAGE_TABLE(VORN_DEFINE_MESSAGE)
#undef VORN_DEFINE_MESSAGE
