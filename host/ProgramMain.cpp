// The process of KestravaSprocall, the browser's native messaging host, from main() on.
//
// The main thread runs the main loop (windows and dialogs are posted to it) for the life of
// the process; the host main routine runs on its own thread and ends the process.

#include "host/ProgramMain.h"

#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "callcontrol/src/callcontrol/CallControlServiceFactory.h"
#include "host/services/ServiceFactory.h"
#include "host/HostMain.h"
#include "host/VideoWindowTextSource.h"
#include "host/desktop/DesktopConsentDialogs.h"
#include "platform/base/Runnable.h"
#include "platform/base/Thread.h"
#include "platform/logging/NUVLog.h"
#include "platform/mainloop/MainLoop.h"
#include "platform/qdm/GstCommunicationsDeviceManager.h"
#include "render/VonkRender/src/VideoAPI.h"

namespace rivez {

namespace {

class MainWorkItem : public nuv::Runnable {
 public:
  MainWorkItem(int argc, char** argv) : argc_(argc), argv_(argv) {}

  void run() override {
    const int result = rivez::__main(argc_, argv_);
    // Leave without running static destructors: the main thread is still inside the main
    // loop and other threads may still hold objects. Everything that matters is flushed.
    nuvlog::flush();
    std::fflush(nullptr);
    _exit(result);
  }

 private:
  int argc_;
  char** argv_;
};

// Each call starts and ends a few dozen threads (its pipeline's streaming threads, a watchdog
// thread around each media call), and glibc gives threads heaps of their own, up to eight per
// core. What a call frees in a heap that later threads do not pick stays mapped there, so on a
// machine of many cores every call left some behind. A few heaps serve this program's threads:
// their allocations are small, and mostly served from each thread's own cache. A bound the user
// sets in the environment stands.
constexpr int kMallocHeaps = 2;

void boundMallocHeaps() {
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  if (std::getenv("MALLOC_ARENA_MAX") || (tunables && std::strstr(tunables, "glibc.malloc.arena_max"))) return;
  mallopt(M_ARENA_MAX, kMallocHeaps);
}

void macmain_init() { nuv::MainLoop::instance(); }

void macmain_run() { nuv::MainLoop::instance().run(); }

// The call-control services this program is built with. Call control reaches the softphone and
// desk-phone services only through this factory, so it is chosen here, once, before anything
// can create the call-control manager.
void installCallControlServices() {
  nuv::ecc::CallControlServiceFactory::install(std::make_shared<nuv::ecc::ServiceFactory>());
  // Devices and the PCM player come from GStreamer's device monitor.
  nuv::qdm::installGstDeviceManager();
}

}  // namespace

int programMain(int argc, char** argv) {
  boundMallocHeaps();  // before any thread has a heap of its own
  // Before any thread and before GStreamer starts: the environment is not safe to change later.
  // Installed or in the build tree, our plug-ins are in the folder beside the executable's.
  SetProgramPluginPath(DefaultProgramPluginFolder());
  Logger_Init();
  // A closed browser pipe must show up as a write error, not kill the process silently.
  signal(SIGPIPE, SIG_IGN);
  std::fprintf(stderr, "KestravaSprocall: log file %s\n", NUVLog_logFilePath().c_str());
  installCallControlServices();
  rivez::installVideoWindowTextSource();
  rivez::installDesktopConsentDialogs();
  macmain_init();
  auto* thread = new nuv::Thread();  // runs until the process ends
  static MainWorkItem work(argc, argv);
  thread->start(work);
  macmain_run();
  delete thread;
  return 0;
}

}  // namespace rivez
