// libFuzzer target: a cursor file of a skin, read as a .cur file or (by
// the first byte) as an .ico file used as a cursor, as the map control's
// cursor change does. A cursor read has its hot spot inside its picture
// and is destroyed once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/window/cursor.h"
#include "platform/window/message_loop.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static plat::Application* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new plat::Application();
  }();
  (void)app;
  if (size == 0) return 0;
  const bool icon = (data[0] & 1) != 0;
  const std::string path = pnfuzz::InputFile(icon ? "Skin/cursor.ico" : "Skin/cursor.cur", pnfuzz::Text(data + 1, size - 1));
  const HCURSOR cursor = icon ? plat::LoadIconCursorFromFile(path) : plat::LoadCursorFromFile(path);
  if (cursor == 0) return 0;
  POINT hot{-1, -1};
  if (!plat::GetCursorHotSpot(cursor, &hot) || hot.x < 0 || hot.y < 0 || hot.x > 1024 || hot.y > 1024) __builtin_trap();
  if (!plat::DestroyCursor(cursor) || plat::DestroyCursor(cursor)) __builtin_trap();
  return 0;
}
