// Calls in a row through the whole program: the built KestravaSprocall logs in and connects as a
// softphone (kamailio, the file servers, baresip: the whole-program call test's rig), then
// places SPROCALL_SOAK_CALLS calls (default 100) to baresip from its pipe, each connected for
// SPROCALL_SOAK_CONNECTED_MS (default 500; audio flows both ways meanwhile) and ended from the
// pipe. The program's resident memory is read after each call has ended; the counters give the
// growth over the first and the last 50 calls (goal: under 1024 KiB over the last 50), each end
// taken as the median of the five readings up to it: a reading now and then lands while a
// thread of the ended call still holds its stack.
// SPROCALL_SOAK_PROGRAM runs another program in its place (a script that starts it under
// heaptrack, say; the memory read is then that program's own).
//
// The rig needs root and an address of its own that is not the loopback, as scripts/make-a-call
// makes it:
//   unshare -n sh -c 'ip link set lo up && ip link add v0 type veth peer name v1 &&
//     ip addr add 10.254.0.1/24 dev v0 && ip link set v0 up && ip link set v1 up &&
//     build/bench/call_soak_bench'

#include <benchmark/benchmark.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "host/tests/fakes/CallRig.h"
#include "host/tests/fakes/HostProcess.h"

namespace {

using rivez::testing::CallRig;
using rivez::testing::HostRun;
using rivez::testing::HostStage;
using rivez::testing::pageRequest;

const std::string kReady = "\"content\": \"eReady\"";
const std::string kStarted = "\"callEvent\": \"evCallStarted\"";
const std::string kDestroyed = "\"callEvent\": \"evDestroyed\"";

int fromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  const int value = text ? std::atoi(text) : 0;
  return value > 0 ? value : fallback;
}

/// VmRSS of `pid` in KiB; -1 when it cannot be read.
long residentKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

/// The median of the five readings up to `at` (fewer at the start).
long settled(const std::vector<long>& rss, size_t at) {
  std::vector<long> window(rss.begin() + static_cast<long>(at >= 4 ? at - 4 : 0), rss.begin() + static_cast<long>(at) + 1);
  std::sort(window.begin(), window.end());
  return window[window.size() / 2];
}

/// The call id of the message that holds the last call-started event in `out` (pretty-printed
/// messages, each ending in "\n}\n\n").
std::string lastStartedCallId(const std::string& out) {
  const size_t at = out.rfind(kStarted);
  if (at == std::string::npos) return "0";
  const size_t before = out.rfind("\n}\n\n", at);
  const size_t begin = before == std::string::npos ? 0 : before + 4;
  const size_t end = out.find("\n}\n\n", at);
  const std::string message = out.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
  std::smatch match;
  if (std::regex_search(message, match, std::regex("\"callId\": \"?([0-9]+)"))) return match[1];
  return "0";
}

void BM_CallsInARow(benchmark::State& state) {
  const int calls = fromEnvironment("SPROCALL_SOAK_CALLS", 100);
  const int connectedMs = fromEnvironment("SPROCALL_SOAK_CONNECTED_MS", 500);
  char logDir[] = "/tmp/sprocall-soak-XXXXXX";
  if (!mkdtemp(logDir)) {
    state.SkipWithError("no temporary folder for the rig's logs");
    return;
  }
  CallRig rig;
  std::string error;
  if (rig.start(logDir, error) != CallRig::Start::kStarted) {
    state.SkipWithError(("the call rig did not start: " + error).c_str());
    return;
  }

  for (auto _ : state) {
    pid_t program = 0;
    std::vector<long> rss;  // rss[i]: after i calls have ended
    auto sample = [&] {
      // Let the ended call's teardown finish before reading.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      rss.push_back(residentKib(program));
    };

    std::vector<HostStage> stages;
    std::string login;
    for (const std::string& text : rig.loginRequests()) login += text + "\n";
    stages.push_back({login, "\"name\": \"authenticationresult\""});
    stages.push_back({rig.connectRequest() + "\n", kReady});
    for (int i = 1; i <= calls; ++i) {
      HostStage call("", kStarted, static_cast<size_t>(i));
      call.makeInput = [&, i](const std::string&) {
        sample();
        return pageRequest("originate", "orig-" + std::to_string(i),
                           std::string(R"({"recipient":")") + rivez::testing::kFarNumber + "\"}") + "\n";
      };
      stages.push_back(std::move(call));
      HostStage end("", kDestroyed, static_cast<size_t>(i));
      end.makeInput = [&, i](const std::string& out) {
        std::this_thread::sleep_for(std::chrono::milliseconds(connectedMs));
        return pageRequest("endCall", "end-" + std::to_string(i), R"({"callId":)" + lastStartedCallId(out) + "}") +
               "\n";
      };
      stages.push_back(std::move(end));
    }
    HostStage last("");
    last.makeInput = [&](const std::string&) {
      sample();
      return std::string();
    };
    stages.push_back(std::move(last));
    stages.push_back({pageRequest("logout", "logout") + "\n", "\"replyToMessageId\": \"logout\""});

    const char* other = std::getenv("SPROCALL_SOAK_PROGRAM");
    const HostRun run = rivez::testing::runHostStages(
        other ? std::string(other) : rivez::testing::kProgram, {}, stages, {"XDG_CONFIG_HOME=" + rig.configHome()}, true,
        [&](pid_t pid) { program = pid; });
    const size_t started = rivez::testing::countOf(run.out, kStarted);
    const size_t ended = rivez::testing::countOf(run.out, kDestroyed);
    if (started != static_cast<size_t>(calls) || ended != static_cast<size_t>(calls) ||
        rss.size() != static_cast<size_t>(calls) + 1) {
      state.SkipWithError(("not every call connected and ended: " + std::to_string(started) + " connected, " +
                           std::to_string(ended) + " ended; see " + run.logDir + " and " + logDir)
                              .c_str());
      return;
    }
    const size_t half = std::min<size_t>(50, static_cast<size_t>(calls));
    state.counters["calls"] = calls;
    state.counters["rss_kib_connected"] = static_cast<double>(rss.front());
    state.counters["rss_kib_after_calls"] = static_cast<double>(rss.back());
    const size_t lastCall = rss.size() - 1;
    state.counters["rss_growth_kib_first50"] = static_cast<double>(settled(rss, half) - rss[0]);
    state.counters["rss_growth_kib_last50"] = static_cast<double>(settled(rss, lastCall) - settled(rss, lastCall - half));
    std::fprintf(stderr, "resident memory after each call (KiB):");
    for (size_t i = 0; i < rss.size(); ++i) std::fprintf(stderr, "%s%ld", i % 10 ? " " : "\n  ", rss[i]);
    std::fprintf(stderr, "\nlogs in %s and %s\n", run.logDir.c_str(), logDir);
  }
}

BENCHMARK(BM_CallsInARow)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
