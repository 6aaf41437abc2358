// What the parser traces: the per-line detail lines operators read, and the rtcp-fb progress
// lines that are logged whatever the debug flags say.
#include "sipstack/sdp/tests/fakes/sdp_log_capture.h"
#include "sipstack/sdp/tests/sdp_test_util.h"

namespace {

// Parses one attribute line under one media line and searches the captured log for text that must
// or must not be there. A table drives the single test: each case picks its two lines, whether the
// debug flags are off, and the fragments to look for. The log is captured around the parse alone,
// and the description that comes out is not examined beyond the result code.
sdp_config_t* quiet_config() {
  sdp_config_t* c = sdp_test_config();
  // sdp_test_config ends by switching every flag on, so they can only be cleared after it.
  for (int d = 0; d < SDP_MAX_DEBUG_TYPES; ++d) sdp_appl_debug(c, (sdp_debug_e)d, false);
  return c;
}

// Fragments are plain substrings, looked up one at a time, so neither their order nor how often
// they appear is checked.
struct TraceCase {
  const char* media_line;
  const char* attr_line;
  bool quiet;  // all debug flags off
  std::vector<std::string> expected;
  // Text that fails the case when found. It shows that a flag silences a line, or that another
  // branch was taken: the event list "0-15" must not produce the annexes line.
  std::vector<std::string> absent;
};

}  // namespace

TEST(SdpTrace, LinesPerAttributeAndMediaLine) {
  // Several lines appear twice, with flags on and off, so that only the flag can explain the
  // difference. Some expected values are not in the input: the unset PROFILE prints as 4294967294,
  // which is 2^32 - 2, and payload "*" prints as 255. For "ccm vbcm 7 9" two payload types are
  // counted, so index 1 holds the 9.
  const TraceCase cases[] = {
      {"m=video 5000 RTP/AVP 96", "a=fmtp:96 QCIF=2;CIF=1;MAXBR=300;CUSTOM=352,288,4;PAR=12:11;CPCF=30;BPP=8;HRD=1;D;F",
       false,
       {" Parsed a=fmtp, payload type 96, bitrate 0, mode 0 QCIF = 2, CIF = 1, MAXBR= 300, SQCIF=0, CIF4= 0, CIF16=0, "
        "CUSTOM=352,288,4 , PAR=12:11,CPCF=30, BPP=8, HRD=1 \n",
        // PROFILE and LEVEL not given: the "not set" value, printed unsigned.
        " Parsed a=fmtp, payload type 96,PROFILE=4294967294,LEVEL=4294967294, INTERLACE - NO",
        " Parsed H.264 attributes: profile-level-id=, parameter-sets=, packetization-mode=0 level-asymmetry-allowed=1 "
        "interleaving-depth=0 deint-buf-req=0 max-don-diff=0, init_buf-time=0\n",
        " Parsed H.264 opt attributes: max-mbps=0, max-fs=0, max-cpb=0 max-dpb=0 max-br=0 redundant-pic-cap=0, "
        "deint-buf-cap=0, max-rcmd-nalu-size=0 , parameter-add=1\n",
        " Parsed annexes are : D=1 F=1 I=0 J=0 T=0, K=0 N=0 P=0,0\n"},
       {}},
      {"m=video 5000 RTP/AVP 96", "a=fmtp:96 profile-level-id=42e01f;packetization-mode=1;max-mbps=40500;INTERLACE ", false,
       {" Parsed H.264 attributes: profile-level-id=42e01f, parameter-sets=, packetization-mode=1 ",
        " Parsed H.264 opt attributes: max-mbps=40500, ", "INTERLACE - YES"},
       {}},
      {"m=audio 5000 RTP/AVP 101", "a=fmtp:101 0-15", false, {" Parsed a=fmtp, payload type 101, "}, {"Parsed annexes"}},
      {"m=audio 5000 RTP/AVP 101", "a=fmtp:101 0-15", true, {}, {"Parsed a=fmtp"}},
      {"m=audio 5000/2 RTP/AVP 0 8", "a=sendrecv", false,
       {" Parsed media type audio, Port num 5000, count 2, Transport RTP/AVP, Num payloads 2"}, {}},
      {"m=video 5000 RTP/AVP 96", "a=sendrecv", false, {" Parsed media type video, Port num 5000, Transport RTP/AVP, Num payloads 1"},
       {}},
      {"m=video 5000 RTP/AVP 96", "a=sendrecv", true, {}, {"Parsed media type"}},
      {"m=bogus 5000 TCP/BFCP *", "a=sendrecv", false, {" Parsed media type bogus, Port num 5000, Transport TCP/BFCP, "}, {}},
      // A combined line: the progress lines appear with every flag off, the traces do not.
      {"m=video 5000 RTP/AVP 96", "a=rtcp-fb:96 nack pli sli", true,
       {"outer loop processing - cur_token:nack", "nack loop processing - cur_token:pli",
        "nack go extract next token - new cur_token:sli",
        "nack go set indication for combined handling because more tokens than expected"},
       {"combined nack - token:", "attr.rtcp_fb.payload_num"}},
      {"m=video 5000 RTP/AVP 96", "a=rtcp-fb:96 nack pli sli", false,
       {"attr.rtcp_fb.payload_num = 96", "combined nack - token:sli"}, {"attr.rtcp_fb.nack.type"}},
      {"m=video 5000 RTP/AVP 96", "a=rtcp-fb:* ccm tmmbr smaxpr=120", false,
       {"ccm loop processing - cur_token:tmmbr", "attr.rtcp_fb.payload_num = 255", "attr.rtcp_fb.fb_msg_type = 4",
        "attr.rtcp_fb.ccm.type = 2", "attr.rtcp_fb.ccm.tmmbr.session_max_packet_rate_val = 120"},
       {}},
      {"m=video 5000 RTP/AVP 96", "a=rtcp-fb:96 ccm vbcm 7 9", false,
       {"next value: 7", "attr.rtcp_fb.ccm.vbcm.num_h271_payload_type = 2",
        "attr.rtcp_fb.ccm.vbcm.h271_payload_type_val[1] = 9"},
       {}},
      {"m=video 5000 RTP/AVP 96", "a=rtcp-fb:96 trr-int 100", false,
       {"trr-int processing - cur_token:trr-int", "attr.rtcp_fb.fb_msg_type = 3", "attr.rtcp_fb.trr_int.interval_val = 100"},
       {}},
      {"m=video 5000 RTP/AVP 96", "a=rtcp-fb:96 ack app hello", false,
       {"attr.rtcp_fb.fb_msg_type = 1", "attr.rtcp_fb.ack.type = 3", "attr.rtcp_fb.ack.app.app_val = hello"}, {}},
  };
  for (const auto& c : cases) {
    // Names the case in a failure message, as all of them share the same assertions.
    SCOPED_TRACE(std::string(c.media_line) + " / " + c.attr_line + (c.quiet ? " (quiet)" : ""));
    // Has to exist before the parse, because the lines are logged while parsing; each case gets
    // its own capture.
    SdpLogCapture log;
    sdp_result_code_e rc;
    // A null configuration makes sdp_parse_text use sdp_test_config, which has every debug flag
    // on.
    SdpPtr sdp = sdp_parse_text(sdp_with_media_attr(c.media_line, c.attr_line), &rc, c.quiet ? quiet_config() : nullptr);
    // Even the unknown media type "bogus" has to parse. A failure here leaves the whole test, so
    // later cases do not run.
    ASSERT_EQ(rc, SDP_SUCCESS);
    const std::string logged = log.text();
    // The complete log goes into the message, since a missing fragment alone would not show what
    // was written instead.
    for (const auto& e : c.expected) EXPECT_NE(logged.find(e), std::string::npos) << "missing: " << e << "\n" << logged;
    // An empty list checks nothing, so a case without absent fragments says nothing about extra
    // lines.
    for (const auto& a : c.absent) EXPECT_EQ(logged.find(a), std::string::npos) << "unexpected: " << a << "\n" << logged;
  }
}
