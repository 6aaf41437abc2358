/*
 * Checks two start-up helpers: how the argument list selects browser mode, and how standard output
 * is kept apart from the stream that carries the channel. The second check forks because the
 * redirection changes the process's own descriptor 1; the child writes, and the parent judges by
 * the pipe's text and the exit status.
 */
#include "host/HostMain.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace rivez {
namespace {

// The text counts anywhere in any argument, argv[0] included, but "chrome-extension:/" with its
// single slash does not.
TEST(HostMainTest, BrowserModeWhenAnyArgumentNamesAnExtension) {
  struct Case {
    std::vector<std::string> args;
    bool browser;
  } cases[] = {
      {{"/bin/KestravaSprocall"}, false},
      {{"/bin/KestravaSprocall", "chrome-extension://abc/"}, true},
      {{"/bin/KestravaSprocall", "--parent-window=0", "xchrome-extension://abc/y"}, true},
      {{"/chrome-extension:///KestravaSprocall"}, true},
      {{"/bin/KestravaSprocall", "chrome-extension:/"}, false},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv;
    for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    EXPECT_EQ(isRunByChrome(static_cast<int>(argv.size()), argv.data()), c.browser) << c.args.back();
  }
}

// After the redirection only the kept stream reaches what was standard output.
TEST(HostMainTest, OnlyTheKeptStreamReachesThePipe) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    FILE* reroute = nullptr;
    FILE* kept = _redirectStdout(reroute);
    std::printf("stray printf\n");
    // Needed because _exit flushes no stdio buffers, so the stray text would otherwise never be
    // put to the test.
    std::fflush(stdout);
    (void)!write(1, "stray write\n", 12);
    if (kept) {
      std::fputs("channel\n", kept);
      std::fflush(kept);
    }
    _exit(kept && reroute ? 0 : 1);
  }
  // While the parent held this write end, read would never report end of file.
  close(fds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(out, "channel\n");
}

}  // namespace
}  // namespace rivez
