// a=rtcp-fb (RFC 4585, RFC 5104): single and combined forms and the accessors.
#include "sipstack/sdp/tests/sdp_attr_line_util.h"

// Rows are walked here rather than handed to sdp_check_attr_cases, because that helper demands
// text back for every kept row, and here a kept record may build nothing.
TEST(SdpAttrRtcpFb, Lines) {
  const AttrCase cases[] = {
      {"a=rtcp-fb:* nack pli", true, ""},
      {"a=rtcp-fb:96 nack", true, ""},
      {"a=rtcp-fb:96 trr-int 100", true, ""},
      {"a=rtcp-fb:96 ccm tmmbr smaxpr=120", true, ""},
      {"a=rtcp-fb:96 ccm tmmbr smaxpr= 120", true, "a=rtcp-fb:96 ccm tmmbr smaxpr=120"},
      {"a=rtcp-fb:96 ccm tmmbr smaxpr =120", false, ""},
      {"a=rtcp-fb:96 ccm tmmbr", true, ""},
      {"a=rtcp-fb:96 ccm tmmbr smaxpr=x", false, ""},
      {"a=rtcp-fb:96 ccm vbcm 1 2", true, ""},
      {"a=rtcp-fb:96 ccm fir", true, ""},
      {"a=rtcp-fb:96 ccm", false, ""},
      {"a=rtcp-fb:96 ack app hello", true, ""},
      {"a=rtcp-fb:96 ack rpsi", true, ""},
      {"a=rtcp-fb:x nack", false, ""},
      {"a=rtcp-fb:96", false, ""},
      {"a=rtcp-fb:96 goodbye", true, "a=rtcp-fb:96 goodbye"},
  };
  // Records that cannot be written back are kept but build nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    AttrLineResult r = sdp_attr_line(c.line, "m=video 5000 RTP/AVP 96");
    EXPECT_EQ(r.count, c.kept ? 1 : 0);
    // A refused line leaves no record at media level 1, so there is no type to ask for and no text
    // to compare.
    if (!c.kept) continue;
    uint32_t type = sdp_get_attr_rtcp_fb_msg_type(r.sdp.get(), 1, 0, 1);
    // The type decides before the table does: a record with SDP_RTCP_FB_NOT_SET must write
    // nothing, whatever the row's rebuilt column says.
    if (type == SDP_RTCP_FB_NOT_SET) EXPECT_EQ(r.rebuilt, "");
    else EXPECT_EQ(r.rebuilt, std::string(*c.rebuilt ? c.rebuilt : c.line) + "\r\n");
  }
}

// Two or more kinds on one line have no single type, so the record reports SDP_RTCP_FB_COMBINED
// and the kinds survive as bits. The second row mixes nack and ccm kinds in one word of flags.
// Both rows must parse and still build an empty text.
TEST(SdpAttrRtcpFb, CombinedLinesKeepFlagsAndCannotBeBuilt) {
  struct Case {
    const char* line;
    uint32_t flags;
  } cases[] = {
      {"a=rtcp-fb:96 nack pli sli", SDP_RTCP_FB_FLAG_NACK | SDP_RTCP_FB_FLAG_NACK_PLI | SDP_RTCP_FB_FLAG_NACK_SLI},
      {"a=rtcp-fb:96 nack pli ccm fir", SDP_RTCP_FB_FLAG_NACK | SDP_RTCP_FB_FLAG_NACK_PLI | SDP_RTCP_FB_FLAG_CCM_FIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    AttrLineResult r = sdp_attr_line(c.line, "m=video 5000 RTP/AVP 96");
    EXPECT_EQ(sdp_get_attr_rtcp_fb_msg_type(r.sdp.get(), 1, 0, 1), (uint32_t)SDP_RTCP_FB_COMBINED);
    uint32_t flags = 0;
    EXPECT_EQ(sdp_get_attr_rtcp_fb_combined(r.sdp.get(), 1, 0, 1, &flags), SDP_SUCCESS);
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(r.rebuilt, "");
  }
}

TEST(SdpAttrRtcpFb, Accessors) {
  AttrLineResult r = sdp_attr_line("a=rtcp-fb:96 ack app hello", "m=video 5000 RTP/AVP 96");
  sdp_description_t* s = r.sdp.get();
  // "hello" needs six bytes with its terminator, so it fits big but misses small by one. The short
  // buffer makes the accessor answer 0 instead of handing out a cut string.
  char big[16], small[5];
  EXPECT_EQ(sdp_get_attr_rtcp_fb_ack(s, 1, 0, 1, big, sizeof big), (uint32_t)SDP_RTCP_FB_ACK_APP);
  EXPECT_STREQ(big, "hello");
  EXPECT_EQ(sdp_get_attr_rtcp_fb_ack(s, 1, 0, 1, small, sizeof small), 0u);
  // Starting from 5 makes the later zero meaningful: the refused call has to clear the output
  // itself.
  uint32_t flags = 5;
  EXPECT_EQ(sdp_get_attr_rtcp_fb_combined(s, 1, 0, 1, &flags), SDP_INVALID_PARAMETER);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(sdp_set_attr_rtcp_fb_msg_type(s, 1, 0, 1, 6), SDP_INVALID_PARAMETER);
  uint16_t list[30];
  // The array is longer than the 24 values offered below, so the refusal rests on the count and
  // not on running out of input. A count of 23 is the largest accepted.
  for (uint16_t i = 0; i < 30; ++i) list[i] = i;
  EXPECT_EQ(sdp_set_attr_rtcp_fb_ccm(s, 1, 0, 1, SDP_RTCP_FB_CCM_VBCM, 0, 24, list), SDP_INVALID_PARAMETER);
  EXPECT_EQ(sdp_set_attr_rtcp_fb_ccm(s, 1, 0, 1, SDP_RTCP_FB_CCM_VBCM, 0, 23, list), SDP_SUCCESS);
}

// The line carries 0 to 39, and the first 23 are kept in order, so list[22] is 22. The surplus is
// dropped without failing the parse, which sdp_attr_line checks.
TEST(SdpAttrRtcpFb, H271ListIsBoundedTo23Values) {
  std::string line = "a=rtcp-fb:96 ccm vbcm";
  for (int i = 0; i < 40; ++i) line += " " + std::to_string(i);
  AttrLineResult r = sdp_attr_line(line, "m=video 5000 RTP/AVP 96");
  uint16_t count = 0, list[23];
  uint32_t smaxpr;
  EXPECT_EQ(sdp_get_attr_rtcp_fb_ccm(r.sdp.get(), 1, 0, 1, &smaxpr, &count, list, 23), (uint32_t)SDP_RTCP_FB_CCM_VBCM);
  EXPECT_EQ(count, 23);
  EXPECT_EQ(list[22], 22);
}
