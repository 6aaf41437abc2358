// Call-control wrappers: local writes, remote reads, absent members answered without a call.
#include "sipstack/sdp/ccsdp.h"
#include "sipstack/sdp/tests/sdp_attr_line_util.h"

// The handle passed to the wrappers is the address of a pair with the local description first and
// the remote one second. Here the remote one is null, so the reads must answer from that alone
// while the writes still reach the local one.
TEST(Ccsdp, MissingRemoteDescriptionAnswersAbsentValuesAndLocalWritesWork) {
  SdpPtr local = sdp_new();
  sdp_insert_media_line(local.get(), 1);
  sdp_src_dest_pair_t pair{local.get(), nullptr};
  void* h = &pair;
  // The absent value depends on the return type: -2 for bandwidth, 0 for the content type, a null
  // pointer for text, and an error code where the value comes back through a pointer.
  EXPECT_EQ(ccsdpGetBandwidthValue(h, 1, 1), -2);
  EXPECT_EQ(ccsdpGetBandwidthModifier(h, 1, 1), -2);
  EXPECT_EQ(ccsdpAttrGetContentType(h, 1, 0, 1, 1), 0u);
  EXPECT_EQ(ccsdpAttrGetFmtpProfileLevelId(h, 1, 0, 1), nullptr);
  uint32_t v;
  EXPECT_EQ(ccsdpAttrGetFmtpMaxFs(h, 1, 0, 1, &v), SDP_INVALID_PARAMETER);
  EXPECT_FALSE(ccsdpIsAttrRtcpMuxPresent(h, 1, 0, 1));
  EXPECT_EQ(ccsdpGetImageAttribute(h, 1).payload_type, 0);
  EXPECT_EQ(ccsdpFindThisLocalAttrInstInRemoteSdp(h, 1, 0, SDP_ATTR_LABEL, 1), SDP_INVALID_PARAMETER);

  uint16_t inst;
  // The add stores the new instance number in inst, which the later calls need, so a failed add
  // ends the test here.
  ASSERT_EQ(ccsdpAddNewAttr(h, 1, 0, SDP_ATTR_LABEL, &inst), SDP_SUCCESS);
  EXPECT_TRUE(ccsdpIsAttrAdded(h, 1, 0, inst, SDP_ATTR_LABEL));
  EXPECT_EQ(ccsdpAttrSetLabelValueNumeric(h, 1, 0, inst, 3), SDP_SUCCESS);
  EXPECT_STREQ(sdp_attr_get_simple_string(local.get(), SDP_ATTR_LABEL, 1, 0, inst), "3");
  ASSERT_EQ(ccsdpAddNewBandwidthLine(h, 1, SDP_BW_MODIFIER_TIAS, &inst), SDP_SUCCESS);
  EXPECT_EQ(ccsdpSetBandwidth(h, 1, inst, SDP_BW_MODIFIER_TIAS, 64000), SDP_SUCCESS);

  // Writes need the local description; without it they are refused.
  sdp_src_dest_pair_t empty{nullptr, nullptr};
  EXPECT_EQ(ccsdpAddNewAttr(&empty, 1, 0, SDP_ATTR_LABEL, &inst), SDP_INVALID_PARAMETER);
}

TEST(Ccsdp, RemoteReads) {
  sdp_result_code_e rc;
  SdpPtr remote = sdp_parse_text(sdp_with_media_attr("m=video 5000 RTP/AVP 97\r\nb=AS:384",
                                                     "a=label:12abc\r\na=imageattr:97 send [x=320,y=240]\r\n"
                                                     "a=imageattr:97 send [x=640,y=480]\r\na=content:slides\r\na=setup:holdconn\r\n"
                                                     "a=fmtp:97 profile-level-id=42e01f;max-fs=3600"),
                                 &rc);
  ASSERT_EQ(rc, SDP_SUCCESS);
  SdpPtr local = sdp_new();
  sdp_src_dest_pair_t pair{local.get(), remote.get()};
  void* h = &pair;
  // Only the leading digits of the label count: 12abc reads as 12.
  EXPECT_EQ(ccsdpAttrGetLabelValueNumeric(h, 1, 0, 1), 12u);
  // Two imageattr lines name payload type 97 and the second one answers, hence 640 and not 320.
  EXPECT_EQ(ccsdpGetImageAttribute(h, 1).send.sets[0].x.min, 640);
  EXPECT_EQ(ccsdpAttrGetContentType(h, 1, 0, 1, 1), (uint32_t)SDP_CONTENT_TYPE_SLIDES);
  EXPECT_EQ(ccsdpAttrGetSetupRole(h, 1, 0, 1), 4u);
  EXPECT_EQ(ccsdpGetBandwidthValue(h, 1, 1), 384);
  // AS counts kbit/s, so 384 becomes 384 * 1000 = 384000; TIAS already counts bit/s and passes
  // through unchanged.
  EXPECT_EQ(ccsdpGetAdjustedBandwidth(ccsdpGetBandwidthModifier(h, 1, 1), 384), 384000);
  EXPECT_EQ(ccsdpGetAdjustedBandwidth(SDP_BW_MODIFIER_TIAS, 384000), 384000);
  EXPECT_EQ(ccsdpGetAdjustedBandwidth(SDP_BW_MODIFIER_CT, 0), 0);
  // kbit/s beyond 32 bits of bit/s saturate instead of wrapping.
  EXPECT_EQ(ccsdpGetAdjustedBandwidth(SDP_BW_MODIFIER_AS, 2147483), 2147483000);
  // This is the first step past the limit: 2147484 * 1000 = 2147484000 exceeds 2147483647.
  EXPECT_EQ(ccsdpGetAdjustedBandwidth(SDP_BW_MODIFIER_AS, 2147484), SDP_MAX_BW_VALUE);
  EXPECT_EQ(ccsdpGetAdjustedBandwidth(SDP_BW_MODIFIER_CT, SDP_MAX_BW_VALUE), SDP_MAX_BW_VALUE);
  EXPECT_EQ(ccsdpGetAdjustedBandwidth(SDP_BW_MODIFIER_TIAS, SDP_MAX_BW_VALUE), SDP_MAX_BW_VALUE);
  EXPECT_STREQ(ccsdpAttrGetFmtpProfileLevelId(h, 1, 0, 1), "42e01f");
  uint32_t fs = 0;
  EXPECT_EQ(ccsdpAttrGetFmtpMaxFs(h, 1, 0, 1, &fs), SDP_SUCCESS);
  EXPECT_EQ(fs, 3600u);
  // The stored label becomes -2abc in place, and a leading sign must read as 0. This relies on the
  // label being the first attribute of the media section.
  remote->mca_p->media_attrs_p->attr.string_val[0] = '-';
  EXPECT_EQ(ccsdpAttrGetLabelValueNumeric(h, 1, 0, 1), 0u);
}
