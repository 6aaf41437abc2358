// Test helper: takes the registration lock of the project given as argument, says "held" or
// "refused" on standard output, and (when held) keeps it until it is killed.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "host/callcontrol/NamedMutexHelper.h"

int main(int argc, char** argv) {
  const int project = argc > 1 ? std::atoi(argv[1]) : NamedMutexHelper::kRegistrationProject;
  NamedMutexHelper lock("holder", project);
  const bool held = lock.acquire();
  std::printf("%s\n", held ? "held" : "refused");
  std::fflush(stdout);
  if (!held) return 1;
  for (;;) pause();
}
