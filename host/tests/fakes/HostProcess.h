#pragma once
// The built KestravaSprocall (or a test build of it) run as the browser runs it: arguments,
// framed requests on standard input in stages, everything it writes collected, its log read
// back. Shared by the whole-program tests.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace rivez {
namespace testing {

inline const std::string kProgram = std::string(SPROCALL_BIN_DIR) + "/KestravaSprocall";
inline const std::string kExtension = "chrome-extension://knldjmfmopnpolahpmmgbagdohdnhkik/";

struct HostRun {
  std::string out;
  std::string err;
  int status = -1;
  std::string logText;
  std::string logDir;  // the SPROCALL_LOG_DIR the run was given
  /// How much of `out` had arrived when each stage's wait ended (its whole output for a stage
  /// that does not wait).
  std::vector<size_t> stageEnds;
};

/// One step of a scripted session: what the page writes, then (when waitFor is not empty) how
/// long standard input stays open: until the output holds waitFor `times` times (at most 20 s),
/// as a page that waits for an answer keeps its port open.
struct HostStage {
  HostStage(std::string input, std::string waitFor = "", size_t times = 1, std::string andWaitFor = "")
      : input(std::move(input)), waitFor(std::move(waitFor)), times(times), andWaitFor(std::move(andWaitFor)) {}
  std::string input;
  std::string waitFor;
  size_t times;
  std::string andWaitFor;  // when not empty, also at least once
  /// When set, called with the output so far in place of `input`, as a page that answers what
  /// it has heard (or a test that acts on a peer first) writes what it returns.
  std::function<std::string(const std::string& outSoFar)> makeInput;
  /// When set, the stage also waits (at most 20 s) until this holds for the output so far.
  std::function<bool(const std::string& outSoFar)> until;
};

inline size_t countOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

inline std::string readAllFrom(int fd) {
  std::string data;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) data.append(buf, static_cast<size_t>(n));
  return data;
}

/// Runs `program` with `args` through its pipes, stage by stage; standard input closes after the
/// last stage. readOutput false: the browser side closes its end of standard output at once, as
/// a browser that went away would. env entries ("NAME=value") are set in the child last.
/// started, when set, hears the program's process id before the first stage (to watch it).
inline HostRun runHostStages(const std::string& program, const std::vector<std::string>& args,
                             const std::vector<HostStage>& stages,
                             const std::vector<std::string>& env = {}, bool readOutput = true,
                             const std::function<void(pid_t)>& started = {}) {
  signal(SIGPIPE, SIG_IGN);
  char logDir[] = "/tmp/sprocall-e2e-XXXXXX";
  EXPECT_TRUE(mkdtemp(logDir));
  int in[2], out[2], err[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);  // as the browser starts us; ignoring it is the host's own job
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    setenv("SPROCALL_LOG_DIR", logDir, 1);
    // Never the user's own whitelist, consent setting or desktop (where a consent dialog would
    // wait for somebody to answer it); a test may name its own below.
    setenv("XDG_CONFIG_HOME", (std::string(logDir) + "/config").c_str(), 1);
    unsetenv("SPROCALL_CONSENT_ANSWER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    for (const std::string& e : env) putenv(strdup(e.c_str()));
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (!readOutput) close(out[0]);
  if (started) started(pid);
  std::mutex outMutex;
  std::condition_variable outGrew;
  std::string outSoFar;
  std::vector<size_t> stageEnds;
  std::thread writer([&] {
    for (const HostStage& stage : stages) {
      std::string input = stage.input;
      if (stage.makeInput) {
        std::string heard;
        {
          std::lock_guard<std::mutex> lock(outMutex);
          heard = outSoFar;
        }
        input = stage.makeInput(heard);
      }
      size_t done = 0;
      while (done < input.size()) {
        const ssize_t n = write(in[1], input.data() + done, input.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      if (!stage.waitFor.empty() || stage.until) {
        std::unique_lock<std::mutex> lock(outMutex);
        const bool seen = outGrew.wait_for(lock, std::chrono::seconds(20), [&] {
          return (stage.waitFor.empty() || countOf(outSoFar, stage.waitFor) >= stage.times) &&
                 (stage.andWaitFor.empty() || countOf(outSoFar, stage.andWaitFor) > 0) &&
                 (!stage.until || stage.until(outSoFar));
        });
        if (!seen && readOutput) ADD_FAILURE() << "never saw " << (stage.waitFor.empty() ? "what the stage waits for" : stage.waitFor);
      }
      std::lock_guard<std::mutex> lock(outMutex);
      stageEnds.push_back(outSoFar.size());
    }
    close(in[1]);
  });
  HostRun run;
  std::thread errReader([&] { run.err = readAllFrom(err[0]); });
  if (readOutput) {
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) {
      std::lock_guard<std::mutex> lock(outMutex);
      outSoFar.append(buf, static_cast<size_t>(n));
      outGrew.notify_all();
    }
    run.out = outSoFar;
    close(out[0]);
  }
  writer.join();
  errReader.join();
  run.stageEnds = stageEnds;
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - WTERMSIG(status);
  std::ifstream logFile(std::string(logDir) + "/sprocall.log");
  std::stringstream ss;
  ss << logFile.rdbuf();
  run.logText = ss.str();
  run.logDir = logDir;
  return run;
}

/// The built program with one stage; holdUntil as HostStage::waitFor.
inline HostRun runHost(const std::vector<std::string>& args, const std::string& input,
                       const std::vector<std::string>& env = {}, bool readOutput = true,
                       const std::string& holdUntil = "") {
  return runHostStages(kProgram, args, {{input, holdUntil}}, env, readOutput);
}

/// Base64 of `in` (padded): how the personalisation service is given a password.
inline std::string base64(const std::string& in) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < in.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(in[i]) << 16;
    if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
    if (i + 2 < in.size()) v |= static_cast<unsigned char>(in[i + 2]);
    out += abc[(v >> 18) & 63];
    out += abc[(v >> 12) & 63];
    out += i + 1 < in.size() ? abc[(v >> 6) & 63] : '=';
    out += i + 2 < in.size() ? abc[v & 63] : '=';
  }
  return out;
}

inline std::string frame(const std::string& text) {
  const uint32_t n = static_cast<uint32_t>(text.size());
  std::string bytes(reinterpret_cast<const char*>(&n), 4);  // native order, as the browser
  return bytes + text;
}

inline std::vector<std::string> unframe(const std::string& bytes) {
  std::vector<std::string> texts;
  size_t at = 0;
  while (at + 4 <= bytes.size()) {
    uint32_t n;
    std::memcpy(&n, bytes.data() + at, 4);
    at += 4;
    EXPECT_LE(at + n, bytes.size());
    texts.push_back(bytes.substr(at, n));
    at += n;
  }
  EXPECT_EQ(at, bytes.size()) << "nothing but frames on standard output";
  return texts;
}

inline std::string request(const std::string& name, const std::string& id,
                    const std::string& extra = "", const std::string& clientId = "p-41") {
  return R"({"kestravaChannelMessage":{"client":{"id":")" + clientId +
         R"(","type":"Chrome","url":"https://example.test/app","hostname":"example.test"},"kestravaSDKClientMessage":{"name":")" +
         name + R"(","messageId":")" + id + "\"" + extra + "}}}";
}

}  // namespace testing
}  // namespace rivez
