#include "host/HostMain.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "host/CCWCmdClient.h"
#include "host/FileWriter.h"
#include "host/ILog.h"
#include "host/LogFactory.h"
#include "host/PlatformUtil.h"
#include "host/StdinHandler.h"
#include "host/StdoutHandler.h"
#include "host/TaskHandler.h"
#include "host/TaskQueue.h"
#include "host/TaskRegistrar.h"
#include "host/TaskRegistry.h"
#include "host/ClientManager.h"
#include "host/EventManager.h"

namespace rivez {

namespace {

const char* szNULLFILE = "/dev/null";

void _checkerrno(const char* step) {
  if (errno != 0) std::fprintf(stderr, "[%s] errno->%d %s", step, errno, std::strerror(errno));
}

}  // namespace

bool isRunByChrome(int argc, char** argv) {
  for (int i = 0; i < argc; ++i)
    if (argv[i] && std::strstr(argv[i], "chrome-extension://")) return true;
  return false;
}

FILE* _redirectStdout(FILE*& reroute) {
  FILE* kept = nullptr;
  errno = 0;
  const int fdStdoutOrig = dup(1);
  if (fdStdoutOrig < 0) _checkerrno("_redirectStdout fdStdoutOrig < 0");
  if (fdStdoutOrig > 0) {
    errno = 0;
    kept = fdopen(fdStdoutOrig, "a");
    if (!kept) _checkerrno("_redirectStdout !fStdout");
  }
  errno = 0;
  reroute = std::fopen(szNULLFILE, "a");
  if (!reroute) _checkerrno("_redirectStdout !fReroute");
  if (reroute) {
    const int fdReroute = fileno(reroute);
    if (fdReroute < 0) {
      _checkerrno("_redirectStdout fdReroute < 0");
      return kept;
    }
    errno = 0;
    std::fflush(stdout);
    if (dup2(fdReroute, 1) < 0) _checkerrno("_redirectStdout fddup2 < 0");
  }
  return kept;
}

int __main(int argc, char** argv) {
  ILog* log = nullptr;
  try {
    const bool browserMode = isRunByChrome(argc, argv);
    FILE* reroute = nullptr;
    FILE* kept = _redirectStdout(reroute);

    std::shared_ptr<ICCWCmdClient> cmdClient = std::make_shared<CCWCmdClient>();
    cmdClient->loadCallControlWrapper();
    LogFactory::setProvider(cmdClient);
    log = LogFactory::getLogger();
    log->logInfo("KestravaSprocallChromeAddOn started");
    log->logInfo(std::string("isRunByChrome=") + (browserMode ? "true" : "false"));
    for (int i = 0; i < argc; ++i)
      log->logInfo("arg" + std::to_string(i) + "=[" + (argv[i] ? argv[i] : "") + "]");
    if (!browserMode)
      std::fputs("Newline mode: type one channel message (JSON) per line; end the input (Ctrl-D) "
                 "to quit.\n", stderr);

    auto registry = std::make_shared<TaskRegistry>();
    TaskRegistrar::registerTasks(registry);
    log->logInfo("registered tasks=[" + registry->dumpNames() + "]");
    PlatformUtil::iAmBigEndian(log);

    auto requests = std::make_shared<TaskQueue>();
    auto completed = std::make_shared<TaskQueue>();

    auto clientManager = std::make_shared<ClientManager>();
    clientManager->setLog(log);
    clientManager->setTaskDoneSink(completed);
    clientManager->setCallControlWrapper(cmdClient->getCallControlWrapper());

    auto stdinHandler = std::make_shared<StdinHandler>();
    stdinHandler->configure(log, requests, browserMode);

    auto fileWriter = std::make_shared<FileWriter>();
    fileWriter->setLog(log);
    fileWriter->setWriteMode(static_cast<FileWriter::WriteMode>((browserMode ? 1 : 0) | 0xa));
    fileWriter->setFILE(kept);

    auto stdoutHandler = std::make_shared<StdoutHandler>();
    stdoutHandler->setLog(log);
    stdoutHandler->setTaskSource(completed);
    stdoutHandler->setFileWriter(fileWriter);

    auto taskHandler = std::make_shared<TaskHandler>();
    taskHandler->setLog(log);
    taskHandler->setTaskSource(requests);
    taskHandler->setTaskDoneSink(completed);
    taskHandler->setTaskRegistry(registry);
    taskHandler->setClientManager(clientManager);
    taskHandler->setCallControlWrapper(cmdClient->getCallControlWrapper());

    auto eventManager = std::make_shared<EventManager>();
    eventManager->configure(log, cmdClient->getCallControlWrapper(), completed, clientManager);
    eventManager->registerAll();

    stdoutHandler->start();
    taskHandler->start();
    stdinHandler->start();
    stdinHandler->getEndEvent().wait();

    taskHandler->stop();
    eventManager->unregisterAll();
    taskHandler->join();
    // The reader ends right after it set the end event; wait for it so that no host thread
    // but the main loop outlives this routine.
    stdinHandler->join();
    // An answered consent dialog keeps its finished answer thread until it is dropped, and the
    // manager outlives this routine (below): join those threads now. Before the writer stops,
    // so that what an answer posted is still written.
    clientManager->dropAnsweredDialogs();
    // Every reply is queued now; write them before the process ends.
    stdoutHandler->stop();
    stdoutHandler->join();
    if (kept) std::fflush(kept);
    cmdClient->releaseCallControlWrapper();
    log->logInfo("main shutdown complete, exit.");

    // The handlers, queues and writer are deliberately kept alive: the process ends right
    // after this routine returns, without destroying objects other threads may still touch.
    static std::shared_ptr<void> keep[] = {registry,      requests,    completed,    clientManager,
                                           stdinHandler,  fileWriter,  stdoutHandler, taskHandler,
                                           eventManager,  cmdClient};
    (void)keep;
    return 0;
  } catch (const std::exception& e) {
    if (log) log->logInfo(std::string("main() trapped: ") + e.what());
    return 1;
  }
}

}  // namespace rivez
