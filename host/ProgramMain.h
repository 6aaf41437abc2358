#pragma once
// The whole program behind main(): plug-in path, SIGPIPE, the log file line, the call-control
// services, the main loop on the calling thread and the host on a thread of its own. Never
// returns while the host runs; the host thread ends the process.

namespace rivez {

int programMain(int argc, char** argv);

}  // namespace rivez
