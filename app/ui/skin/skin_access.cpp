/*
 * Keeps an unowned pointer to the current skin, with a shared empty object as fallback.
 */
#include "app/ui/skin/skin_access.h"

namespace {

CSkinData* g_skin = nullptr;  // GUI thread only

}  // namespace

CSkinData& GetAppSkin() {
  static CSkinData empty;
  return g_skin != nullptr ? *g_skin : empty;
}

void SetAppSkin(CSkinData* skin) { g_skin = skin; }
