#pragma once
// The host main routine: chooses the pipe framing, keeps the real standard output for the
// channel writer, builds and starts the browser host, waits until the pipe closes, shuts the
// task side down and flushes the last replies. Runs on the host thread.

#include <cstdio>

namespace rivez {

/// Returns 0 after a normal shutdown, 1 when a std::exception escaped.
int __main(int argc, char** argv);

/// True when some argument (the program path included) contains "chrome-extension://".
bool isRunByChrome(int argc, char** argv);

/// Duplicates descriptor 1 into the returned stream and points descriptor 1 at /dev/null
/// (reroute receives that stream), so only the channel writer reaches the pipe. Each failed
/// step is reported on standard error and the next step still runs; null when no copy of
/// standard output could be kept.
FILE* _redirectStdout(FILE*& reroute);

}  // namespace rivez
