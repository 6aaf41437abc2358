// The program's resident memory through the whole program: the built KestravaSprocall logs in and
// connects as a softphone (kamailio, the file servers, baresip: the whole-program call test's
// rig), then calls baresip from its pipe with audio both ways and ends the call from the pipe.
//
// BM_CallsInARow places SPROCALL_SOAK_CALLS calls (default 100), each connected for
// SPROCALL_SOAK_CONNECTED_MS (default 500). The memory is read after each call has ended; the
// counters give the growth over the first and the last 50 calls (goal: under 1024 KiB over the
// last 50).
//
// BM_LongCall holds one call for SPROCALL_SOAK_LONG_CALL_MS (default 600000, ten minutes) and
// reads the memory every second meanwhile; the counter rss_growth_kib_second_half is the growth
// from the middle of the call to its end (goal: under 1024 KiB), which no cache filled at the
// start of the call explains.
//
// Each end of a growth is the median of the five readings up to it: a reading now and then
// lands while a thread of an ended call still holds its stack, or while a burst is in flight.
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
#include <functional>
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

/// One run of the program on a rig of its own: it logs in and connects, places `calls` calls to
/// baresip, holding the i-th (from 1) for hold(i) and ending it from the pipe, then logs out.
/// beforeCall(i) runs just before the i-th call is placed, afterCalls once after the last has
/// ended. False (with the state skipped) when the rig does not start, or not every call
/// connected and lasted until the page ended it.
class SoakRun {
 public:
  /// farVoiceSeconds: at least as long as a call is held (baresip hangs up when its voice ends).
  SoakRun(benchmark::State& state, int farVoiceSeconds) : state_(state), farVoiceSeconds_(farVoiceSeconds) {}

  bool run(int calls, const std::function<void(int)>& hold, const std::function<void(int)>& beforeCall,
           const std::function<void()>& afterCalls) {
    char logDir[] = "/tmp/sprocall-soak-XXXXXX";
    if (!mkdtemp(logDir)) {
      state_.SkipWithError("no temporary folder for the rig's logs");
      return false;
    }
    CallRig rig;
    rig.setFarVoiceSeconds(farVoiceSeconds_);
    std::string error;
    if (rig.start(logDir, error) != CallRig::Start::kStarted) {
      state_.SkipWithError(("the call rig did not start: " + error).c_str());
      return false;
    }
    std::vector<HostStage> stages;
    std::string login;
    for (const std::string& text : rig.loginRequests()) login += text + "\n";
    stages.push_back({login, "\"name\": \"authenticationresult\""});
    stages.push_back({rig.connectRequest() + "\n", kReady});
    for (int i = 1; i <= calls; ++i) {
      HostStage call("", kStarted, static_cast<size_t>(i));
      call.makeInput = [&, i](const std::string&) {
        beforeCall(i);
        return pageRequest("originate", "orig-" + std::to_string(i),
                           std::string(R"({"recipient":")") + rivez::testing::kFarNumber + "\"}") + "\n";
      };
      stages.push_back(std::move(call));
      HostStage connected("");
      connected.makeInput = [&, i](const std::string&) {
        hold(i);
        return std::string();
      };
      stages.push_back(std::move(connected));
      HostStage end("", kDestroyed, static_cast<size_t>(i));
      end.makeInput = [&, i](const std::string& out) {
        if (rivez::testing::countOf(out, kDestroyed) >= static_cast<size_t>(i)) endedEarly_ = i;
        return pageRequest("endCall", "end-" + std::to_string(i), R"({"callId":)" + lastStartedCallId(out) + "}") +
               "\n";
      };
      stages.push_back(std::move(end));
    }
    HostStage last("");
    last.makeInput = [&](const std::string&) {
      afterCalls();
      return std::string();
    };
    stages.push_back(std::move(last));
    stages.push_back({pageRequest("logout", "logout") + "\n", "\"replyToMessageId\": \"logout\""});

    const char* other = std::getenv("SPROCALL_SOAK_PROGRAM");
    const HostRun run = rivez::testing::runHostStages(
        other ? std::string(other) : rivez::testing::kProgram, {}, stages, {"XDG_CONFIG_HOME=" + rig.configHome()}, true,
        [&](pid_t pid) { program_ = pid; });
    const size_t started = rivez::testing::countOf(run.out, kStarted);
    const size_t ended = rivez::testing::countOf(run.out, kDestroyed);
    if (endedEarly_) {
      state_.SkipWithError(("call " + std::to_string(endedEarly_) + " ended before the page ended it; see " +
                            run.logDir + " and " + logDir)
                               .c_str());
      return false;
    }
    if (started != static_cast<size_t>(calls) || ended != static_cast<size_t>(calls)) {
      state_.SkipWithError(("not every call connected and ended: " + std::to_string(started) + " connected, " +
                            std::to_string(ended) + " ended; see " + run.logDir + " and " + logDir)
                               .c_str());
      return false;
    }
    std::fprintf(stderr, "logs in %s and %s\n", run.logDir.c_str(), logDir);
    return true;
  }
  /// The program's resident memory now (KiB).
  long resident() const { return residentKib(program_); }

 private:
  benchmark::State& state_;
  int farVoiceSeconds_;
  pid_t program_ = 0;
  int endedEarly_ = 0;  // the first call that ended before the page ended it
};

void printReadings(const char* what, const std::vector<long>& rss) {
  std::fprintf(stderr, "%s (KiB):", what);
  for (size_t i = 0; i < rss.size(); ++i) std::fprintf(stderr, "%s%ld", i % 10 ? " " : "\n  ", rss[i]);
  std::fprintf(stderr, "\n");
}

void BM_CallsInARow(benchmark::State& state) {
  const int calls = fromEnvironment("SPROCALL_SOAK_CALLS", 100);
  const int connectedMs = fromEnvironment("SPROCALL_SOAK_CONNECTED_MS", 500);
  for (auto _ : state) {
    SoakRun soak(state, 60);
    std::vector<long> rss;  // rss[i]: after i calls have ended
    auto sample = [&] {
      // Let the ended call's teardown finish before reading.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      rss.push_back(soak.resident());
    };
    if (!soak.run(
            calls, [&](int) { std::this_thread::sleep_for(std::chrono::milliseconds(connectedMs)); },
            [&](int) { sample(); }, sample))
      return;
    if (rss.size() != static_cast<size_t>(calls) + 1) {
      state.SkipWithError("a reading of the program's memory is missing");
      return;
    }
    const size_t half = std::min<size_t>(50, static_cast<size_t>(calls));
    state.counters["calls"] = calls;
    state.counters["rss_kib_connected"] = static_cast<double>(rss.front());
    state.counters["rss_kib_after_calls"] = static_cast<double>(rss.back());
    const size_t lastCall = rss.size() - 1;
    state.counters["rss_growth_kib_first50"] = static_cast<double>(settled(rss, half) - rss[0]);
    state.counters["rss_growth_kib_last50"] = static_cast<double>(settled(rss, lastCall) - settled(rss, lastCall - half));
    printReadings("resident memory after each call", rss);
  }
}

void BM_LongCall(benchmark::State& state) {
  const int callMs = fromEnvironment("SPROCALL_SOAK_LONG_CALL_MS", 600000);
  const int seconds = std::max(10, callMs / 1000);
  for (auto _ : state) {
    SoakRun soak(state, seconds + 60);
    long connected = 0, after = 0;
    std::vector<long> rss;  // rss[i]: after i + 1 seconds of the call
    auto hold = [&](int) {
      const auto start = std::chrono::steady_clock::now();
      for (int s = 1; s <= seconds; ++s) {
        std::this_thread::sleep_until(start + std::chrono::seconds(s));
        rss.push_back(soak.resident());
      }
    };
    if (!soak.run(
            1, hold, [&](int) { connected = soak.resident(); },
            [&] {
              std::this_thread::sleep_for(std::chrono::milliseconds(200));
              after = soak.resident();
            }))
      return;
    if (rss.size() != static_cast<size_t>(seconds)) {
      state.SkipWithError("a reading of the program's memory is missing");
      return;
    }
    const size_t end = rss.size() - 1;
    const size_t middle = rss.size() / 2 - 1;
    state.counters["call_seconds"] = seconds;
    state.counters["rss_kib_connected"] = static_cast<double>(connected);
    state.counters["rss_kib_mid_call"] = static_cast<double>(settled(rss, middle));
    state.counters["rss_kib_end_of_call"] = static_cast<double>(settled(rss, end));
    state.counters["rss_kib_after_call"] = static_cast<double>(after);
    state.counters["rss_growth_kib_second_half"] = static_cast<double>(settled(rss, end) - settled(rss, middle));
    printReadings("resident memory every second of the call", rss);
  }
}

BENCHMARK(BM_CallsInARow)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_LongCall)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
