// Parsing a realistic 1.5 kB INVITE with SDP: our reader plus the parsers the dispatch runs
// (Via, From, To, Call-ID, CSeq, Contact, Max-Forwards) beside libosip2's osip_message_parse
// on the same bytes. Prints the ratio of our time to libosip2's (goal: at most 1.0).

#include <benchmark/benchmark.h>
#include <osipparser2/osip_parser.h>

#include <cstdio>
#include <map>
#include <string>

#include "platform/logging/NUVLog.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/sipstack/ccsip_pmh.h"
#include "sipstack/sipstack/httpish_reader.h"

namespace {

// Measures two SIP parsers on identical text within one run. Each iteration parses the message and
// frees the results, so allocation and release count on both sides. RatioReporter picks up the
// times on their way to the console, and main reads them from its map once the run is over to
// print the quotient.
std::string make_invite() {
  std::string sdp =
      "v=0\r\n"
      "o=- 3724185920 3724185920 IN IP4 192.0.2.45\r\n"
      "s=-\r\n"
      "c=IN IP4 192.0.2.45\r\n"
      "b=AS:2048\r\n"
      "t=0 0\r\n"
      "m=audio 24580 RTP/AVP 114 9 0 8 101\r\n"
      "a=rtpmap:114 opus/48000/2\r\n"
      "a=fmtp:114 maxplaybackrate=16000;sprop-maxcapturerate=16000;maxaveragebitrate=64000;useinbandfec=1\r\n"
      "a=rtpmap:9 G722/8000\r\n"
      "a=rtpmap:0 PCMU/8000\r\n"
      "a=rtpmap:8 PCMA/8000\r\n"
      "a=rtpmap:101 telephone-event/8000\r\n"
      "a=fmtp:101 0-15\r\n"
      "a=sendrecv\r\n"
      "m=video 24582 RTP/AVP 97 126\r\n"
      "b=TIAS:1920000\r\n"
      "a=rtpmap:97 H264/90000\r\n"
      "a=fmtp:97 profile-level-id=42801F;packetization-mode=0;max-mbps=108000;max-fs=3600\r\n"
      "a=rtpmap:126 H264/90000\r\n"
      "a=fmtp:126 profile-level-id=42801F;packetization-mode=1;max-mbps=108000;max-fs=3600\r\n"
      "a=rtcp-fb:* nack pli\r\n"
      "a=rtcp-fb:* ccm fir\r\n"
      "a=sendrecv\r\n";
  // Assembled after the body because Content-Length is taken from sdp.size(); editing the SDP
  // needs no change here.
  std::string head =
      "INVITE sip:2001@pbx.example.com:5060;transport=udp SIP/2.0\r\n"
      "Via: SIP/2.0/UDP 192.0.2.45:5060;branch=z9hG4bK7c2a4f19e0b3;rport\r\n"
      "Via: SIP/2.0/UDP 198.51.100.7:5060;branch=z9hG4bK3f1e0d9c8b7a6;received=198.51.100.7\r\n"
      "Record-Route: <sip:198.51.100.7;lr;ftag=8a1c2b3d>\r\n"
      "Max-Forwards: 69\r\n"
      "From: \"Reception Desk\" <sip:1001@pbx.example.com>;tag=8a1c2b3d-4e5f\r\n"
      "To: <sip:2001@pbx.example.com>\r\n"
      "Call-ID: 6f1d2c3b-4a59-4e8d-9c7b-1a2b3c4d5e6f@192.0.2.45\r\n"
      "CSeq: 101 INVITE\r\n"
      "Contact: <sip:1001@192.0.2.45:5060;transport=udp>;+sip.instance=\"<urn:uuid:00000000-0000-1000-8000-0021a0b1c2d3>\";video\r\n"
      "Allow: ACK,BYE,CANCEL,INFO,INVITE,NOTIFY,OPTIONS,PRACK,REFER,UPDATE\r\n"
      "Supported: replaces,join,norefersub,100rel,timer\r\n"
      "Session-Expires: 1800\r\n"
      "Min-SE: 90\r\n"
      "User-Agent: Soft client model 1\r\n"
      "Allow-Events: kpml,dialog\r\n"
      "Content-Type: application/sdp\r\n"
      "Content-Length: " + std::to_string(sdp.size()) + "\r\n\r\n";
  return head + sdp;
}

// Built on the first call. Both benchmarks call it ahead of their loop, so the assembly is not
// timed.
const std::string& invite() {
  static const std::string text = make_invite();
  return text;
}

void BM_OurReaderAndDispatchParsers(benchmark::State& state) {
  nuvlog::setLevel(ZPR_STACK_LOGGER_NAME, 0);
  const std::string& text = invite();
  for (auto _ : state) {
    // The reader receives the addresses of both variables and may move them, so each iteration
    // starts from fresh values.
    const char* cursor = text.c_str();
    uint32_t remaining = static_cast<uint32_t>(text.size());
    sip_message_rec_t* message = nullptr;
    // Without a message there is nothing for the parsers below to work on, so the loop ends at
    // once.
    if (ccsip_process_network_message(&message, &cursor, &remaining, nullptr, FALSE) != SIP_PROCESS_MSG_OK) {
      state.SkipWithError("our reader refused the INVITE");
      break;
    }
    sip_via_hdr_rec_t* via = sippmh_parse_via(httpish_msg_get_cached_header_val(message, CACHED_VIA));
    sip_location_hdr_rec_t* from =
        sippmh_parse_from_or_to(const_cast<char*>(httpish_msg_get_cached_header_val(message, CACHED_FROM)), TRUE);
    sip_location_hdr_rec_t* to =
        sippmh_parse_from_or_to(const_cast<char*>(httpish_msg_get_cached_header_val(message, CACHED_TO)), TRUE);
    const char* call_id = httpish_msg_get_cached_header_val(message, CACHED_CALL_ID);
    sip_cseq_hdr_rec_t* cseq = sippmh_parse_cseq(httpish_msg_get_cached_header_val(message, CACHED_CSEQ));
    sip_contact_hdr_rec_t* contact = sippmh_parse_contact(httpish_msg_get_cached_header_val(message, CACHED_CONTACT));
    // Max-Forwards is looked up by its name, while the other headers go through the CACHED_
    // constants.
    int max_forwards = sippmh_parse_max_forwards(httpish_msg_get_header_val(message, "Max-Forwards", nullptr));
    // All seven results are checked, Max-Forwards against the 69 written in make_invite, so a
    // parser that gives up early cannot pass for a fast one.
    if (!via || !from || !to || !call_id || !cseq || !contact || max_forwards != 69) {
      state.SkipWithError("a dispatch parser refused the INVITE");
    }
    // The call ID is only looked up, not parsed; this keeps the compiler from discarding it.
    benchmark::DoNotOptimize(call_id);
    sippmh_free_via(via);
    sippmh_free_location(from);
    sippmh_free_location(to);
    zpr_free(cseq);
    sippmh_free_contact(contact);
    // Released last, after the results parsed from its header values.
    httpish_msg_free(message);
  }
  // Lets the library report bytes per second beside the time per iteration.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_OurReaderAndDispatchParsers);

void BM_LibOsipMessageParse(benchmark::State& state) {
  // libosip2 needs its parser set up before the first message; doing it here keeps the setup out
  // of the timing.
  parser_init();
  const std::string& text = invite();
  for (auto _ : state) {
    // Parsing fills an existing message object, so each iteration creates a new one first.
    osip_message_t* message = nullptr;
    osip_message_init(&message);
    if (osip_message_parse(message, text.c_str(), text.size()) != 0) {
      state.SkipWithError("libosip2 refused the INVITE");
    }
    osip_message_free(message);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LibOsipMessageParse);

// Keeps each benchmark's time per iteration so that the ratio can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // The library calls this with finished runs. The times are stored first, then the base class
  // prints its usual table.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      // Aggregates such as mean and median are skipped. A later run under the same name replaces
      // the earlier value.
      if (run.run_type == Run::RT_Iteration) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Times are in each benchmark's own unit. Both use the default, nanoseconds; giving only one of
  // them another Unit() would distort the ratio.
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Must outlive the run, since the times are read from it afterwards.
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The keys are the registered function names, so renaming a benchmark means changing them here
  // too.
  auto ours = reporter.times_.find("BM_OurReaderAndDispatchParsers");
  auto theirs = reporter.times_.find("BM_LibOsipMessageParse");
  // A command-line filter can leave out either benchmark; then no ratio is printed. The last test
  // avoids dividing by zero. With 9000 ns for ours and 12000 ns for libosip2 the line shows 0.75.
  if (ours != reporter.times_.end() && theirs != reporter.times_.end() && theirs->second > 0) {
    std::printf("INVITE of %zu bytes: ours / libosip2 = %.2f (goal: at most 1.00)\n", invite().size(),
                ours->second / theirs->second);
  }
  benchmark::Shutdown();
  return 0;
}
