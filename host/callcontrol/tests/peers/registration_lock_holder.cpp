// Test helper: takes the registration lock of the project given as argument and says "held" or
// "refused" on standard output. When held it keeps the lock until it is killed, or, with the
// second argument "probe", gives it back and ends at once (exit status 0 held, 1 refused).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/callcontrol/NamedMutexHelper.h"

int main(int argc, char** argv) {
  const int project = argc > 1 ? std::atoi(argv[1]) : NamedMutexHelper::kRegistrationProject;
  const bool probe = argc > 2 && std::strcmp(argv[2], "probe") == 0;
  NamedMutexHelper lock("holder", project);
  const bool held = lock.acquire();
  std::printf("%s\n", held ? "held" : "refused");
  std::fflush(stdout);
  if (!held) return 1;
  if (probe) return 0;
  for (;;) pause();
}
