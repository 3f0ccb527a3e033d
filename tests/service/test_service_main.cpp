// Runs the test service until SIGINT or SIGTERM. Prints the port on the
// first line, and with --https the file of its certificate on the second.
#include <csignal>
#include <cstdio>
#include <cstring>

#include "tests/service/test_service.h"

int main(int argc, char** argv) {
  bool https = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--https") == 0) {
      https = true;
    } else {
      std::fprintf(stderr, "usage: %s [--https]\n", argv[0]);
      return 2;
    }
  }
  // Block the stop signals before the server's threads start, so that only
  // sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  testservice::TestService service(https ? testservice::TestService::Scheme::Https
                                         : testservice::TestService::Scheme::Http);
  if (!service.Start()) {
    std::fprintf(stderr, "cannot start the test service\n");
    return 1;
  }
  std::printf("%d\n", service.Port());
  if (https) std::printf("%s\n", service.CaFile().c_str());
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stopSignals, &signal);
  service.Stop();
  return 0;
}
