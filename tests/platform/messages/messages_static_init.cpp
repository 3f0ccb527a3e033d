// Registers names from a static initialiser of its own translation unit, as
// the program's message table and the map control do.
#include "platform/messages/registered_message.h"

extern const unsigned gStaticInitFirst;
extern const unsigned gStaticInitSecond;

const unsigned gStaticInitFirst = plat::RegisterWindowMessage("StaticInit_First");
const unsigned gStaticInitSecond = plat::RegisterWindowMessage("STATICINIT_FIRST");
