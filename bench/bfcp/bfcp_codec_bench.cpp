// Encode plus decode of the two larger BFCP messages the client handles, HelloAck (44 octets)
// and FloorRequestStatus (32 octets), with our codec and with libre's BFCP module side by side.
// Prints how many times faster ours is for each.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "bench/bfcp/libre_codec.h"
#include "media/src/bfcp/ECC_BFCPLIB.h"

namespace {

// Build, encode and decode one message as the transaction handler does for each send and
// receive.
size_t ourRoundTrip(uint16_t primitive) {
  ECC_BFCPMSG message;
  ECC_BFCPLIB_create_bfcp_message(&message, primitive, 5, 1, 3, 2, 2, BFCP_GRANTED, 0, 3, true);
  ECC_BINPACKET packet;
  ECC_BFCPLIB_encode(&packet, &message);
  const size_t size = static_cast<size_t>(packet.length);
  ECC_BFCPMSG decoded;
  ECC_BFCPLIB_initBfcpPacket(&decoded);
  bool more = false;
  if (!ECC_BFCPLIB_decodePacket(&decoded, &more, &packet)) return 0;
  benchmark::DoNotOptimize(decoded);
  return size;
}

void BM_Ours_HelloAck(benchmark::State& state) {
  size_t size = 0;
  for (auto _ : state) benchmark::DoNotOptimize(size = ourRoundTrip(BFCP_HELLO_ACK));
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_Ours_HelloAck);

void BM_Ours_FloorRequestStatus(benchmark::State& state) {
  size_t size = 0;
  for (auto _ : state) benchmark::DoNotOptimize(size = ourRoundTrip(BFCP_FLOOR_REQUEST_STATUS));
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_Ours_FloorRequestStatus);

void BM_Libre_HelloAck(benchmark::State& state) {
  LibreCodec libre;
  size_t size = 0;
  for (auto _ : state) benchmark::DoNotOptimize(size = libre.helloAckRoundTrip());
  state.counters["bytes"] = static_cast<double>(size);
  if (size == 0) state.SkipWithError("libre failed");
}
BENCHMARK(BM_Libre_HelloAck);

void BM_Libre_FloorRequestStatus(benchmark::State& state) {
  LibreCodec libre;
  size_t size = 0;
  for (auto _ : state) benchmark::DoNotOptimize(size = libre.floorRequestStatusRoundTrip());
  state.counters["bytes"] = static_cast<double>(size);
  if (size == 0) state.SkipWithError("libre failed");
}
BENCHMARK(BM_Libre_FloorRequestStatus);

// Keeps the time per iteration of each benchmark, to print the comparison at the end: the mean
// over the repetitions when --benchmark_repetitions asks for several, else the single run.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Iteration && means_.count(run.run_name.str()) == 0)
        nanoseconds[run.run_name.str()] = run.GetAdjustedRealTime();
      else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean") {
        means_.insert(run.run_name.str());
        nanoseconds[run.run_name.str()] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> nanoseconds;

 private:
  std::set<std::string> means_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  for (const char* message : {"HelloAck", "FloorRequestStatus"}) {
    const auto ours = collector.nanoseconds.find(std::string("BM_Ours_") + message);
    const auto libre = collector.nanoseconds.find(std::string("BM_Libre_") + message);
    if (ours == collector.nanoseconds.end() || libre == collector.nanoseconds.end()) continue;
    std::printf("%s encode+decode: ours %.1f ns, libre %.1f ns; libre/ours %.2f\n", message,
                ours->second, libre->second, libre->second / ours->second);
  }
  benchmark::Shutdown();
  return 0;
}
