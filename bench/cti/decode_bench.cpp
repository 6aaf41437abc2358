// Decoding LINE_EXISTING_CALL_EVENT at protocol version 0xE0000 with 10 and 100 participants,
// as the provider model decodes it on the connection's reader thread. Prints the time per
// message and how the time grows from 10 to 100 participants (no public peer decodes this
// protocol, so there is nothing to compare against).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "cti/quozpdu/CallStateEvents.h"
#include "platform/logging/NUVLog.h"

namespace {

std::string existingCallEvent(int participants) {
  ExistingCallEvent event(LineHandle(1, 2));
  event.protoVersion = 0xE0000;
  event.callHandle = CallHandle(1, 100);
  event.globalCallHandle = GlobalCallHandle(1, 200);
  event.state = 4;
  event.callingPartyName = "Caller Example";
  event.calledPartyName = "Conference";
  event.callingPartyNumber = "1001";
  event.calledPartyNumber = "1002";
  event.unicodeCallingPartyName = {0x43, 0x61, 0x6C, 0x6C, 0x65, 0x72, 0};
  for (int i = 0; i < participants; ++i) {
    ParticipantInfo p;
    p.number = std::to_string(2000 + i);
    p.participantNumber = p.number;
    p.participantName = "Participant " + std::to_string(i);
    p.numberPi = p.namePi = true;
    p.opaqueUnicode1 = {0x50, 0x61, 0x72, 0};
    p.partyDn.opaqueText1 = "sip:" + p.number + "@cluster.example";
    p.callHandle = CallHandle(1, 300 + i);
    event.participants.push_back(p);
  }
  std::string bytes;
  Message::encode(event, bytes);
  return bytes;
}

void BM_DecodeExistingCallEvent(benchmark::State& state) {
  const std::string bytes = existingCallEvent(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ExistingCallEvent event;
    Message::decode(&bytes, event);
    benchmark::DoNotOptimize(event.participants.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeExistingCallEvent)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// Keeps the mean time per message of each run, to print the comparison at the end.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        microseconds[run.run_name.str()] = run.GetAdjustedRealTime();  // in the run's unit
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> microseconds;
};

}  // namespace

int main(int argc, char** argv) {
  nuvlog::setLevel("nuv.ecc", NUVLogLevel_Error);  // no trace lines while measuring
  benchmark::Initialize(&argc, argv);
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  const auto ten = collector.microseconds.find("BM_DecodeExistingCallEvent/10");
  const auto hundred = collector.microseconds.find("BM_DecodeExistingCallEvent/100");
  if (ten != collector.microseconds.end() && hundred != collector.microseconds.end()) {
    std::printf(
        "ExistingCallEvent at 0xE0000: %.2f us with 10 participants, %.2f us with 100; "
        "100/10 ratio %.2f\n",
        ten->second, hundred->second, hundred->second / ten->second);
  }
  benchmark::Shutdown();
  return 0;
}
