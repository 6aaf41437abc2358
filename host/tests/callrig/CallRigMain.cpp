// sprocall_call_rig: the whole-program call test's rig for a person at a terminal (started by
// scripts/make-a-call). It starts kamailio, the file servers and baresip as the test does, then
// the built KestravaSprocall in newline mode, and passes what is typed to the program; a line
// starting with "baresip " is a command for baresip instead ("baresip dial" calls the program's
// line, "baresip hangup" ends baresip's call). What baresip reports is shown on standard error.
// End the input (Ctrl-D) to stop everything. With "--encrypted" the rig is a secure cluster, as
// in the test's encrypted call: TLS signalling, SRTP media, baresip requiring it.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "host/tests/fakes/CallRig.h"

namespace {

using rivez::testing::CallRig;
using rivez::testing::pageRequest;

void writeAll(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

/// baresip's reason when this event is the close of a call it ended itself; empty for every other
/// event and for a call the program ended, whose close says "Connection reset by peer" (a BYE came in).
std::string farPartysReason(const std::string& message) {
  if (message.find("\"type\":\"CALL_CLOSED\"") == std::string::npos) return {};
  const std::string key = "\"param\":\"";
  const size_t at = message.find(key);
  std::string reason;
  for (size_t i = at == std::string::npos ? message.size() : at + key.size(); i < message.size(); ++i) {
    if (message[i] == '"') break;
    if (message[i] == '\\' && i + 1 < message.size()) ++i;
    reason += message[i];
  }
  if (reason == "Connection reset by peer") return {};
  return reason.empty() ? "no reason given" : reason;
}

void printLinesToType(const CallRig& rig, const std::string& logDir) {
  std::cerr << "\nkamailio on " << rig.address() << ", baresip registered as " << rivez::testing::kFarNumber
            << ", logs and both sides' recordings in " << logDir << ".\nType (or paste) these lines, one at a time:\n\n";
  for (const std::string& line : rig.loginRequests()) std::cerr << line << "\n";
  std::cerr << rig.connectRequest() << "\n"
            << "    (wait for \"eReady\")\n"
            << pageRequest("originate", "call", std::string(R"({"recipient":")") + rivez::testing::kFarNumber + "\"}")
            << "\n    (wait for \"Connected\")\n"
            << pageRequest("hold", "hold", R"({"callId":1})") << "\n"
            << pageRequest("resume", "resume", R"({"callId":1})") << "\n"
            << pageRequest("sendDTMF", "digit", R"({"callId":1,"digit":"5"})") << "\n"
            << pageRequest("endCall", "end", R"({"callId":1})") << "\n"
            << "baresip dial\n    (wait for \"Ringin\"; the call id is in the event)\n"
            << pageRequest("answer", "answer", R"({"callId":2})") << "\n"
            << "baresip hangup\n"
            << pageRequest("logout", "logout") << "\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  const bool encrypted = argc == 2 && std::string(argv[1]) == "--encrypted";
  if (argc > 2 || (argc == 2 && !encrypted)) {
    std::cerr << "usage: sprocall_call_rig [--encrypted]\n";
    return 2;
  }
  char logDir[] = "/tmp/sprocall-call-rig-XXXXXX";
  if (!mkdtemp(logDir)) {
    perror("mkdtemp");
    return 1;
  }
  CallRig rig(encrypted ? CallRig::Security::kEncrypted : CallRig::Security::kPlain);
  // A person's call lasts as long as the person wants: baresip's tone never runs out.
  rig.setFarVoiceSeconds(siptest::kEndlessSource);
  // baresip's recordings stay beside the program's once the rig has stopped.
  rig.recordInto(logDir);
  std::string error;
  if (rig.start(logDir, error) != CallRig::Start::kStarted) {
    std::cerr << "sprocall_call_rig: " << error << "\n";
    return 1;
  }
  printLinesToType(rig, logDir);

  int in[2];
  if (pipe(in) != 0) return 1;
  const pid_t program = fork();
  if (program == 0) {
    dup2(in[0], 0);
    close(in[0]);
    close(in[1]);
    setenv("XDG_CONFIG_HOME", rig.configHome().c_str(), 1);
    setenv("SPROCALL_LOG_DIR", logDir, 1);
    // What each call sends and receives, as WAV files next to the logs.
    setenv("ZEL_AUDIOIO_DUMP_DIR", logDir, 1);
    const std::string path = std::string(SPROCALL_BIN_DIR) + "/KestravaSprocall";
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);

  std::atomic<bool> done{false};
  std::thread reports([&] {
    size_t shown = 0;
    while (!done) {
      const std::string all = rig.baresip().transcript();
      if (all.size() > shown) std::cerr << "baresip: " << all.substr(shown);
      for (size_t end; (end = all.find('\n', shown)) != std::string::npos; shown = end + 1) {
        const std::string reason = farPartysReason(all.substr(shown, end - shown));
        if (!reason.empty()) std::cerr << "sprocall_call_rig: baresip ended its call itself: " << reason << "\n";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  const std::string line = "sip:4001@" + rig.address() + ":" + std::to_string(rig.kamailio().port());
  for (std::string typed; std::getline(std::cin, typed);) {
    if (typed.rfind("baresip ", 0) == 0) {
      // "baresip <command> [<parameters>]"; a bare "dial" calls the program's line.
      const std::string rest = typed.substr(8);
      const size_t space = rest.find(' ');
      const std::string command = rest.substr(0, space);
      std::string params = space == std::string::npos ? "" : rest.substr(space + 1);
      if (command == "dial" && params.empty()) params = line;
      if (!rig.baresip().command(command, params)) std::cerr << "baresip: the command did not go out\n";
    } else {
      writeAll(in[1], typed + "\n");
    }
  }
  close(in[1]);
  int status = 0;
  waitpid(program, &status, 0);
  done = true;
  reports.join();
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
