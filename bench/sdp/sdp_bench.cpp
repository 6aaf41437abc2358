// Parsing and building the real user-agent offers of the SDP test corpus (the baresip
// captures), our library beside GStreamer's SDP library in the same run:
//   parse: sdp_init_description + sdp_parse + sdp_free_description
//          against gst_sdp_message_new + gst_sdp_message_parse_buffer + gst_sdp_message_free;
//   build: sdp_build into the SIP side's 4,096-byte buffer
//          against gst_sdp_message_as_text (and g_free of its text).
// Both sides start from the same text and pay for their own set-up and release. At the end it
// prints our time over GStreamer's per offer and over all offers (medians of the
// repetitions); below 1 means faster.
#include <benchmark/benchmark.h>
#include <gst/sdp/gstsdpmessage.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "sipstack/sdp/sdp.h"
#include "sipstack/sdp/tests/sdp_corpus_util.h"

namespace {

// The stack's configuration (network IN, IP4 and IP6, every media type), logging off.
sdp_config_t* stackConfig() {
  static sdp_config_t* c = [] {
    sdp_config_t* conf = sdp_init_config();
    for (int m = 0; m < SDP_MAX_MEDIA_TYPES; ++m) sdp_media_supported(conf, (sdp_media_e)m, true);
    sdp_nettype_supported(conf, SDP_NT_INTERNET, true);
    sdp_addrtype_supported(conf, SDP_AT_IP4, true);
    sdp_addrtype_supported(conf, SDP_AT_IP6, true);
    sdp_transport_supported(conf, SDP_TRANSPORT_RTPAVP, true);
    sdp_transport_supported(conf, SDP_TRANSPORT_UDPTL, true);
    sdp_require_session_name(conf, false);
    return conf;
  }();
  return c;
}

struct Offer {
  std::string name;
  std::string text;
};

std::vector<Offer> loadOffers() {
  std::vector<Offer> offers;
  for (const std::string& f : sdp_corpus_files()) {
    if (f.rfind("baresip_", 0) != 0) continue;
    offers.push_back({f.substr(0, f.size() - 4), sdp_read_file(sdp_corpus_dir() + "/" + f)});
  }
  return offers;
}

void oursParse(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    sdp_description_t* sdp = sdp_init_description(stackConfig());
    const char* p = text.data();
    if (sdp_parse(sdp, &p, (uint16_t)text.size()) != SDP_SUCCESS) state.SkipWithError("our parse failed");
    benchmark::DoNotOptimize(sdp);
    sdp_free_description(sdp);
  }
  state.SetItemsProcessed(state.iterations());
}

void gstParse(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    GstSDPMessage* msg = nullptr;
    gst_sdp_message_new(&msg);
    if (gst_sdp_message_parse_buffer((const guint8*)text.data(), (guint)text.size(), msg) != GST_SDP_OK)
      state.SkipWithError("GStreamer parse failed");
    benchmark::DoNotOptimize(msg);
    gst_sdp_message_free(msg);
  }
  state.SetItemsProcessed(state.iterations());
}

void oursBuild(benchmark::State& state, const std::string& text) {
  sdp_description_t* sdp = sdp_init_description(stackConfig());
  const char* p = text.data();
  if (sdp_parse(sdp, &p, (uint16_t)text.size()) != SDP_SUCCESS) state.SkipWithError("our parse failed");
  static char out[4096];
  for (auto _ : state) {
    char* cursor = out;
    if (sdp_build(sdp, &cursor, sizeof out) != SDP_SUCCESS) state.SkipWithError("our build failed");
    benchmark::DoNotOptimize(cursor);
    benchmark::ClobberMemory();
  }
  sdp_free_description(sdp);
  state.SetItemsProcessed(state.iterations());
}

void gstBuild(benchmark::State& state, const std::string& text) {
  GstSDPMessage* msg = nullptr;
  gst_sdp_message_new(&msg);
  if (gst_sdp_message_parse_buffer((const guint8*)text.data(), (guint)text.size(), msg) != GST_SDP_OK)
    state.SkipWithError("GStreamer parse failed");
  for (auto _ : state) {
    gchar* built = gst_sdp_message_as_text(msg);
    benchmark::DoNotOptimize(built);
    g_free(built);
  }
  gst_sdp_message_free(msg);
  state.SetItemsProcessed(state.iterations());
}

// Nanoseconds per operation by benchmark name: the median of the repetitions (Google
// Benchmark's own median aggregate when it reports one, else the median of the runs seen).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      if (r.error_occurred) continue;
      auto it = r.counters.find("items_per_second");
      if (it == r.counters.end() || it->second.value <= 0) continue;
      const double ns = 1e9 / it->second.value;
      const std::string name = r.run_name.function_name;
      if (r.run_type == Run::RT_Iteration) runs_[name].push_back(ns);
      else if (r.aggregate_name == "median") medians_[name] = ns;
    }
  }
  double median(const std::string& name) const {
    auto m = medians_.find(name);
    if (m != medians_.end()) return m->second;
    auto it = runs_.find(name);
    if (it == runs_.end() || it->second.empty()) return 0;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  }

 private:
  std::map<std::string, std::vector<double>> runs_;
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  // On a shared machine one run of each side can land in a busy moment: by default every
  // benchmark runs nine times, the repetitions of both sides interleaved at random, and the
  // ratio compares medians. Flags given on the command line come later and win.
  std::vector<char*> args{argv[0]};
  char repetitions[] = "--benchmark_repetitions=9";
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  char min_time[] = "--benchmark_min_time=0.1";
  char aggregates[] = "--benchmark_display_aggregates_only=true";
  for (char* a : {repetitions, interleave, min_time, aggregates}) args.push_back(a);
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  int count = (int)args.size();
  benchmark::Initialize(&count, args.data());
  const std::vector<Offer> offers = loadOffers();
  if (offers.empty()) {
    std::fprintf(stderr, "no baresip offers under %s\n", sdp_corpus_dir().c_str());
    return 1;
  }
  for (const Offer& o : offers) {
    benchmark::RegisterBenchmark(("OursParse/" + o.name).c_str(), oursParse, o.text);
    benchmark::RegisterBenchmark(("GstParse/" + o.name).c_str(), gstParse, o.text);
    benchmark::RegisterBenchmark(("OursBuild/" + o.name).c_str(), oursBuild, o.text);
    benchmark::RegisterBenchmark(("GstBuild/" + o.name).c_str(), gstBuild, o.text);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nours / GStreamer (time per description; below 1 means faster)\n");
  struct Goal {
    const char* op;
    double limit;
  } goals[] = {{"Parse", 1.0}, {"Build", 0.5}};
  for (const Goal& g : goals) {
    double ours_total = 0, gst_total = 0;
    for (const Offer& o : offers) {
      double ours = reporter.median(std::string("Ours") + g.op + "/" + o.name);
      double gst = reporter.median(std::string("Gst") + g.op + "/" + o.name);
      if (ours <= 0 || gst <= 0) continue;
      ours_total += ours;
      gst_total += gst;
      std::printf("  %-5s %-32s %8.0f ns vs %8.0f ns, ratio %.2f\n", g.op, o.name.c_str(), ours, gst, ours / gst);
    }
    if (gst_total > 0)
      std::printf("  %-5s %-32s %8.0f ns vs %8.0f ns, ratio %.2f (goal <= %.2f)\n", g.op, "all offers", ours_total, gst_total,
                  ours_total / gst_total, g.limit);
  }
  benchmark::Shutdown();
  return 0;
}
