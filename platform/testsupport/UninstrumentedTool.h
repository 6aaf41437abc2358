#pragma once
// Running a tool that is not built with the tree's sanitizer (the GStreamer tools) on our
// plug-ins. A sanitized plug-in can only be loaded into a process whose sanitizer runtime was
// loaded first, so in a sanitizer tree the tool runs under `env LD_PRELOAD=<runtime>`; the
// tool's own allocations are not ours to check, so its leak check is off. Under ThreadSanitizer
// the preload also carries the shim that makes GLib's locks visible, as in our test programs.

#include <string>
#include <vector>

namespace peers {

/// `argv` to hand to runTool or PeerServer: unchanged in a normal tree; in a sanitizer tree
/// (SPROCALL_SANITIZER_RUNTIME set by the tests' environment), `env` with the runtime
/// preloaded in front of it.
std::vector<std::string> uninstrumentedTool(std::vector<std::string> argv);

}  // namespace peers
