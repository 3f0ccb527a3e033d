// libFuzzer target: a skin folder's definition file "Vn-XML.xml", loaded
// into a skin object and queried. A failed load must leave the object as
// it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "app/ui/skin/skin_data.h"
#include "platform/window/message_loop.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static plat::Application* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new plat::Application();
  }();
  (void)app;
  pnfuzz::InputFile("Skin/Fuzz/Vn-XML.xml", pnfuzz::Text(data, size));
  const std::string folder = pnfuzz::Box().Path("Skin/Fuzz");
  CSkinData skin;
  if (skin.LoadSkin(folder.c_str()) != 0) {
    const RECT empty{};
    const RECT frame = skin.GetFrameRect();
    if (frame.left != empty.left || frame.right != empty.right || frame.top != empty.top ||
        frame.bottom != empty.bottom)
      __builtin_trap();  // nothing of a failed load is taken over
  }
  const char* path = nullptr;
  for (int i = 0; i < 4; ++i) skin.GetBGImageFile(i, &path);
  tagSSKINBUTTON* button = nullptr;
  for (int i = 0; i < 4; ++i) skin.GetButton(i, &button);
  skin.HitTestButton(POINT{10, 10}, 0, 0);
  pnfuzz::Keep(skin.GetFrameClientRect());
  return 0;
}
