// Process CPU per 10 s of a PCMU call with SRTP both ways: through our engine (one audio session
// sending to its own ports, so the process carries both ends' work: duplex audio with echo
// cancellation, mavovad, vekaudioconvert, rtpbin, vekrtp SRTP/SRTCP and FEC elements,
// concealment), beside the same call built from stock rtpbin, srtpenc and srtpdec. Both run on
// live clocks for the same wall time; the figure is process CPU time scaled to 10 s. The ratio
// ours / stock is printed at the end.
//
// SPROCALL_CALL_SECONDS (default 5) sets how long each call runs.
#include <benchmark/benchmark.h>
#include <gst/gst.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "media/mavo/src/main/AudioSessionImpl.h"
#include "media/mavo/src/main/EngineImpl.h"

using namespace NUV::media::rtp;

namespace {

double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

int callSeconds() {
  const char* text = std::getenv("SPROCALL_CALL_SECONDS");
  int s = text ? std::atoi(text) : 5;
  return s > 0 ? s : 5;
}

const unsigned char kMaster[30] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                   16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};

double gOurs = 0, gStock = 0;

// CPU seconds of `run` over `seconds` of wall time, scaled to 10 s.
template <class Start, class Stop>
double cpuPer10s(Start start, Stop stop, int seconds) {
  start();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // set-up is not the call
  double before = processCpuSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  double used = processCpuSeconds() - before;
  stop();
  return used * 10.0 / seconds;
}

void BM_OurEngineCall(benchmark::State& state) {
  for (auto _ : state) {
    SharedPtr<EngineTest> engine;
    SharedPtr<SessionGroup> group;
    double cpu = cpuPer10s(
        [&] {
          engine = EngineTest::create(true);
          engine->setUseDevices(DEVICE_TYPE_MICROPHONE, false);
          engine->setUseDevices(DEVICE_TYPE_SPEAKERS, false);
          group = engine->createSessionGroup(nullptr, nullptr);
          SharedPtr<Session> s = group->addSession(SessionType::Audio, nullptr);
          s->addReceiveCodec(SharedPtr<Codec>(PCMUCodec::create(nullptr)), nullptr);
          s->addTransmitCodec(SharedPtr<Codec>(PCMUCodec::create(nullptr)), nullptr);
          CryptoParams crypto{CryptoParams::AES_CM_128_HMAC_SHA1_80, kMaster, 16, kMaster + 16, 14};
          s->startMediaReceive(&crypto, nullptr);
          s->startMediaTransmit("127.0.0.1", static_cast<unsigned>(s->getLocalRTPPort()), &crypto, nullptr);
        },
        [&] {
          engine->destroySessionGroup(group, nullptr);
          group = SharedPtr<SessionGroup>();
          EngineTest::destroy(engine);
          engine = SharedPtr<EngineTest>();
        },
        callSeconds());
    state.counters["cpu_ms_per_10s"] = cpu * 1000;
    gOurs = cpu;
  }
}
BENCHMARK(BM_OurEngineCall)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StockRtpbinCall(benchmark::State& state) {
  std::string key;
  for (unsigned char b : kMaster) {
    char hex[3];
    snprintf(hex, sizeof hex, "%02x", b);
    key += hex;
  }
  // The same call from stock elements: a 48 kHz live source as a microphone, rtpbin, srtpenc and
  // srtpdec, RTP and RTCP over loopback UDP to itself, decoded into a synchronised sink.
  const std::string srtp = "rtp-cipher=aes-128-icm rtp-auth=hmac-sha1-80 rtcp-cipher=aes-128-icm rtcp-auth=hmac-sha1-80";
  const std::string caps = "srtp-key=(buffer)" + key +
                           ",srtp-cipher=aes-128-icm,srtp-auth=hmac-sha1-80,srtcp-cipher=aes-128-icm,srtcp-auth=hmac-sha1-80";
  const std::string description =
      "rtpbin name=b srtpenc name=e key=" + key + " " + srtp +
      " srtpdec name=d audiotestsrc is-live=true samplesperbuffer=480 ! audio/x-raw,rate=48000,channels=1"
      " ! audioconvert ! audioresample ! audio/x-raw,rate=8000 ! mulawenc ! rtppcmupay ssrc=1234 pt=0"
      " ! b.send_rtp_sink_0 b.send_rtp_src_0 ! e.rtp_sink_0 e.rtp_src_0 ! udpsink host=127.0.0.1 port=47010"
      " b.send_rtcp_src_0 ! e.rtcp_sink_0 e.rtcp_src_0 ! udpsink host=127.0.0.1 port=47011 sync=false async=false"
      " udpsrc port=47010 caps=application/x-srtp,media=audio,clock-rate=8000,encoding-name=PCMU,payload=0,ssrc=(uint)1234," +
      caps + " ! d.rtp_sink d.rtp_src ! b.recv_rtp_sink_0 udpsrc port=47011 caps=application/x-srtcp,ssrc=(uint)1234," +
      caps + " ! d.rtcp_sink d.rtcp_src ! b.recv_rtcp_sink_0"
      " b. ! rtppcmudepay ! mulawdec ! audioconvert ! audioresample ! audio/x-raw,rate=48000 ! fakesink sync=true";
  for (auto _ : state) {
    GstElement* pipeline = nullptr;
    double cpu = cpuPer10s(
        [&] {
          GError* error = nullptr;
          pipeline = gst_parse_launch(description.c_str(), &error);
          if (error) {
            state.SkipWithError(error->message);
            g_error_free(error);
          }
          if (pipeline) gst_element_set_state(pipeline, GST_STATE_PLAYING);
        },
        [&] {
          if (!pipeline) return;
          gst_element_set_state(pipeline, GST_STATE_NULL);
          gst_object_unref(pipeline);
        },
        callSeconds());
    state.counters["cpu_ms_per_10s"] = cpu * 1000;
    gStock = cpu;
  }
}
BENCHMARK(BM_StockRtpbinCall)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Our plug-ins from the build tree, unless the caller points elsewhere.
  setenv("GST_PLUGIN_PATH", SPROCALL_GST_PLUGIN_DIR, 0);
  gst_init(&argc, &argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gOurs > 0 && gStock > 0)
    printf("PCMU call with SRTP, process CPU per 10 s: ours %.0f ms, stock rtpbin %.0f ms, ratio ours/stock %.2f\n",
           gOurs * 1000, gStock * 1000, gOurs / gStock);
  return 0;
}
