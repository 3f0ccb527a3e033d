// Debrix: the support report program.
#include "platform/window/message_loop.h"
#include "supporttool/debrix_app.h"

int main(int argc, char** argv) {
  plat::Application application(argc, argv);
  return RunDebrix();
}
