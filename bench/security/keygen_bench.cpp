// Enrolment key generation: a 2,048-bit RSA key pair as the enrolment client makes it (with its
// pairwise self-tests), once with the default surrogate delay of 200 ms per progress callback
// and once with 1 ms, beside `openssl genrsa 2048`. Each benchmark reports wall time per key
// pair; the client's runs also report the progress callbacks per key pair ("callbacks").
#include <benchmark/benchmark.h>

#include <string>

#include "platform/logging/NUVLog.h"
#include "platform/testsupport/PeerProcess.h"
#include "security/sec_glue.h"
#include "security/trell_crypto.h"

namespace {

void generate(benchmark::State& state, int surrogateDelayMs) {
  nuvlog::setDefaultLevel(NUVLogLevel_Error);
  trellSetKeyGenSurrogateDelay(surrogateDelayMs);
  double callbacks = 0;
  for (auto _ : state) {
    if (trell_clnt_generate_keys(2048) != 1 || trell_key_ctrl.result.result != 1) {
      state.SkipWithError("key generation failed");
      break;
    }
    callbacks += trell_key_ctrl.NumKeyGenSurr;
    zprFree(trell_key_ctrl.result.publicKey);
    zprFree(trell_key_ctrl.result.privateKey);
    trell_key_ctrl.result = TrellKeyPair{0, 0, nullptr, 0, nullptr, 0};
    trell_key_ctrl.state = TRELL_KEYGEN_IDLE;
  }
  state.counters["callbacks"] = benchmark::Counter(callbacks, benchmark::Counter::kAvgIterations);
}

void EnrolmentKeyGen2048DefaultDelay(benchmark::State& state) { generate(state, 200); }
void EnrolmentKeyGen2048Delay1ms(benchmark::State& state) { generate(state, 1); }

void OpensslGenrsa2048(benchmark::State& state) {
  const std::string openssl = peers::findProgram("openssl");
  if (openssl.empty()) {
    state.SkipWithError("openssl not installed");
    return;
  }
  for (auto _ : state) {
    std::string out;
    if (peers::runTool({openssl, "genrsa", "2048"}, "", out) != 0) {
      state.SkipWithError("openssl genrsa failed");
      break;
    }
  }
}

}  // namespace

// About 1,400 callbacks of 200 ms: several minutes for one key pair.
BENCHMARK(EnrolmentKeyGen2048DefaultDelay)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(EnrolmentKeyGen2048Delay1ms)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(OpensslGenrsa2048)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

BENCHMARK_MAIN();
