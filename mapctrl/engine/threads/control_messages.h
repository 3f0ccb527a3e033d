// The map control's registered window messages, and the narrow interface
// through which the engine's objects post them to the control's window.
//
// The seven names are registered during static initialisation, in the
// order below; the variables hold their numbers. Registering a name again
// anywhere in the process yields the same number. A static initialiser of
// another translation unit must not read the variables (they may not be set
// yet); it calls ControlMessages(), which registers the table, in order, on
// first use. After start-up the variables are read-only: any thread may
// read them.
#pragma once

#include <cstdint>
#include <span>

struct ControlMessageEntry {
  const char* name;
  unsigned number;
};

// The whole table in registration order. Thread-safe.
std::span<const ControlMessageEntry> ControlMessages();

extern const unsigned VORN_DRAWMAP_DONE;    // drawing thread: wParam back bitmap
extern const unsigned VORN_READDATA_DONE;   // loading thread: wParam draw sequence number
extern const unsigned VORN_BEGINNETACCESS;  // loading thread, before it uses the network
extern const unsigned VORN_ENDNETACCESS;    // loading thread, when its queue is empty
extern const unsigned VORN_CHANGENETMODE;   // map-data client: wParam the new online flag
extern const unsigned VORN_CERTIFYERROR;
extern const unsigned VORN_GROUPBOXDONE;

// Posts a message to the control's window. The control implements it with
// the window layer's PostMessage; tests record the calls. Post may be
// called from any thread, must not block and must not call back into the
// object that posts.
class MessagePoster {
 public:
  virtual ~MessagePoster() = default;
  virtual void Post(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) = 0;
};
