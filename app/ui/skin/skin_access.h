// The skin object that the windows read. The application object owns it for
// the whole run and installs it at start-up; until then (and in tests that
// install none) the windows read an empty skin. GUI thread only.
#pragma once

#include "app/ui/skin/skin_data.h"

// Never null.
CSkinData& GetAppSkin();
// nullptr brings back the empty skin. The object must outlive its use.
void SetAppSkin(CSkinData* skin);
