// a=fmtp: parameter table, named-event lists (refused above 255, event 0 alone valid, no
// trailing comma) and the accessors and range operations.
#include "sipstack/sdp/sdp_private.h"
#include "sipstack/sdp/tests/sdp_attr_line_util.h"

namespace {
// Gives the tests direct sight of the stored fmtp fields, which a rebuilt line can't show. It
// returns the first fmtp record of the first media line, or null when the line was refused, so
// callers assert before reading. The pointer leads into the description owned by r, so r must stay
// alive while it is used.
sdp_fmtp_params_t* fmtp_of(const AttrLineResult& r) {
  sdp_attr_t* a = sdp_find_attr(r.sdp.get(), 1, 0, SDP_ATTR_FMTP, 1);
  return a ? &a->attr.fmtp : nullptr;
}
}  // namespace

TEST(SdpAttrFmtp, Lines) {
  // Events are stored as a set, so "0-15,16" is written back merged as 0-16. Event numbers above
  // 255 refuse the line, even 4294967297, which would wrap to 1 in 32 bits. Mode and codec
  // parameters are separate families, and only the codec part of a mixed line is written. QCIF
  // takes 1 to 32 after reduction to 16 bits: 65537 becomes 1, while 0 and 33 are refused. CPCF
  // drops its fraction, so 2.5 gives 2 and 0.5 gives 0, which is refused.
  const AttrCase cases[] = {
      {"a=fmtp:101 0-15", true, ""},
      {"a=fmtp:101 0-15,16", true, "a=fmtp:101 0-16"},
      {"a=fmtp:101 0-15, 16", true, "a=fmtp:101 0-16"},
      {"a=fmtp:101 0", true, ""},
      {"a=fmtp:101 0,5,7-9", true, ""},
      {"a=fmtp:101 300", false, ""},
      {"a=fmtp:101 0-300", false, ""},
      {"a=fmtp:101 4294967297", false, ""},
      {"a=fmtp:101 x", false, ""},
      {"a=fmtp:18 annexb=no", true, ""},
      {"a=fmtp:18 annexb=No", true, "a=fmtp:18 annexb=no"},
      {"a=fmtp:18 annexb=n", false, ""},
      {"a=fmtp:18 annexb=noo", false, ""},
      {"a=fmtp:97 mode=30", true, ""},
      {"a=fmtp:97 mode=30;bitrate=8000", true, "a=fmtp:97 bitrate=8000"},
      {"a=fmtp:34 QCIF=0", false, ""},
      {"a=fmtp:34 QCIF=33", false, ""},
      {"a=fmtp:34 QCIF=x", false, ""},
      {"a=fmtp:34 QCIF=65537", true, "a=fmtp:34 QCIF=1"},
      {"a=fmtp:34 PAR=12:11", true, ""},
      {"a=fmtp:34 PAR=12:11,5", true, "a=fmtp:34 PAR=12:5"},
      {"a=fmtp:34 PAR=12,11", false, ""},
      {"a=fmtp:34 CUSTOM=352,288,2", true, ""},
      {"a=fmtp:34 CUSTOM=352,288", false, ""},
      {"a=fmtp:34 CPCF=2.5", true, "a=fmtp:34 CPCF=2"},
      {"a=fmtp:34 CPCF=0.5", false, ""},
      {"a=fmtp:97 packetization-mode=3;profile-level-id=42e01f", true, "a=fmtp:97 profile-level-id=42e01f"},
      {"a=fmtp:97 packetization-mode=3", false, ""},
      {"a=fmtp:97 sprop-deint-buf-req=4294967295", true, ""},
      {"a=fmtp:97 sprop-deint-buf-req=4294967296;max-fs=1", true, "a=fmtp:97 max-fs=1"},
      {"a=fmtp:97 parameter-add=5", true, "a=fmtp:97 "},
      {"a=fmtp:34 CIF=1;D;F", true, "a=fmtp:34 CIF=1;D;F"},
      {"a=fmtp:34 INTERLACE CIF=1", true, "a=fmtp:34 CIF=1;INTERLACE"},
      {"a=fmtp:34 INTERLACE;CIF=1", false, ""},
      {"a=fmtp:34 CIF=1/QCIF=2", true, "a=fmtp:34 QCIF=2;CIF=1"},
      {"a=fmtp:97 profile-level-id=42801e;packetization-mode=1;max-mbps=11880", true, ""},
      {"a=fmtp:97 profile-level-id=42e01f;packetization-mode=1;sprop-parameter-sets=Z0LgH9oBQBbpqAgICgAAAwACAAADAGR4wZU=,aM4ySA==",
       true, "a=fmtp:97 profile-level-id=42e01f;sprop-parameter-sets=Z0LgH9oBQBbpqAgICgAAAwACAAADAGR4wZU=,aM4ySA==;packetization-mode=1"},
      {"a=fmtp:97 level-asymmetry-allowed=1;packetization-mode=0;profile-level-id=42e01f", true,
       "a=fmtp:97 profile-level-id=42e01f;packetization-mode=0;level-asymmetry-allowed=1"},
  };
  // A bad parameter is dropped alone if a good one remains, but refuses the line when it stands by
  // itself, as packetization-mode=3 shows. Parameters come back in the builder's order, not the
  // input's, so expected text must follow that order.
  SDP_CHECK_CASES(cases);
}

TEST(SdpAttrFmtp, ParsedFieldValues) {
  AttrLineResult r = sdp_attr_line("a=fmtp:101 0-15,16");
  sdp_fmtp_params_t* f = fmtp_of(r);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->format, SDP_FMTP_FORMAT_EVENTS);
  EXPECT_EQ(f->event_max, 16u);
  // Events 0 to 16 set the 17 lowest bits, which is 0x1FFFF. The highest event is tracked
  // separately in event_max.
  EXPECT_EQ(f->event_bits[0], 0x1FFFFu);

  // Event 0 is bit 0, so the word is 1 and an event list holding only 0 is not mistaken for an
  // empty one.
  AttrLineResult zero = sdp_attr_line("a=fmtp:101 0");
  ASSERT_NE(fmtp_of(zero), nullptr);
  EXPECT_EQ(fmtp_of(zero)->event_bits[0], 1u);

  // An overlong profile-level-id is shortened to 79 characters and the line survives.
  AttrLineResult h264 = sdp_attr_line("a=fmtp:97 profile-level-id=" + std::string(90, 'a'));
  ASSERT_NE(fmtp_of(h264), nullptr);
  EXPECT_EQ(std::string(fmtp_of(h264)->profile_level_id), std::string(79, 'a'));
}

TEST(SdpAttrFmtp, ParameterValueEndingTheLineDoesNotReadTheNextLine) {
  // The empty max-fs value is directly followed by the line end. Only the second line may be kept,
  // so instance 1 must carry payload type 98.
  std::string text = sdp_audio_with("a=fmtp:97 max-fs=\r\na=fmtp:98 CIF=1");
  sdp_result_code_e rc;
  SdpPtr sdp = sdp_parse_text(text, &rc);
  uint16_t n = 0;
  sdp_attr_num_instances(sdp.get(), 1, 0, SDP_ATTR_FMTP, &n);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(sdp_attr_get_fmtp_payload_type(sdp.get(), 1, 0, 1), 98);
}

TEST(SdpAttrFmtp, BuilderWritesNoTrailingComma) {
  SdpPtr sdp = sdp_new();
  sdp_insert_media_line(sdp.get(), 1);
  uint16_t inst;
  ASSERT_EQ(sdp_add_new_attr(sdp.get(), 1, 0, SDP_ATTR_FMTP, &inst), SDP_SUCCESS);
  sdp_attr_t* a = sdp_find_attr(sdp.get(), 1, 0, SDP_ATTR_FMTP, inst);
  sdp_attr_set_fmtp_payload_type(sdp.get(), 1, 0, inst, 101);
  sdp_attr_set_fmtp_range(sdp.get(), 1, 0, inst, 0, 16);
  // Clearing 10 to 20 leaves events 0 to 9 but does not lower event_max, which stays 16. The
  // builder thus passes over cleared events after the last set one and still has to end the text
  // at 9.
  sdp_attr_clear_fmtp_range(sdp.get(), 1, 0, inst, 10, 20);
  EXPECT_EQ(a->attr.fmtp.event_max, 16u);
  std::string buf(128, '\0');
  char* p = &buf[0];
  sdp_build_attr_fmtp(sdp.get(), a, &p, 128);
  EXPECT_STREQ(buf.c_str(), "a=fmtp:101 0-9\r\n");
}

TEST(SdpAttrFmtp, NewRecordBuildsEmptyAndSettersChooseTheFamily) {
  SdpPtr sdp = sdp_new();
  sdp_insert_media_line(sdp.get(), 1);
  sdp_description_t* s = sdp.get();
  uint16_t inst;
  ASSERT_EQ(sdp_add_new_attr(s, 1, 0, SDP_ATTR_FMTP, &inst), SDP_SUCCESS);
  sdp_attr_t* a = sdp_find_attr(s, 1, 0, SDP_ATTR_FMTP, inst);
  sdp_attr_set_fmtp_payload_type(s, 1, 0, inst, 97);
  std::string buf(256, '\0');
  char* p = &buf[0];
  sdp_build_attr_fmtp(s, a, &p, 256);
  // Until a setter chooses a parameter family, the builder writes just the payload type and the
  // space after it.
  EXPECT_STREQ(buf.c_str(), "a=fmtp:97 \r\n");
  sdp_attr_set_fmtp_profile_level_id(s, 1, 0, inst, "42801e");
  sdp_attr_set_fmtp_pack_mode(s, 1, 0, inst, 1);
  sdp_attr_set_fmtp_max_mbps(s, 1, 0, inst, 11880);
  // The builder works through the address of p, so p is put back to the start before the buffer is
  // used again.
  p = &buf[0];
  sdp_build_attr_fmtp(s, a, &p, 256);
  EXPECT_STREQ(buf.c_str(), "a=fmtp:97 profile-level-id=42801e;packetization-mode=1;max-mbps=11880\r\n");
}

TEST(SdpAttrFmtp, AccessorRules) {
  SdpPtr sdp = sdp_new();
  sdp_description_t* s = sdp.get();
  sdp_insert_media_line(s, 1);
  uint16_t inst;
  ASSERT_EQ(sdp_add_new_attr(s, 1, 0, SDP_ATTR_FMTP, &inst), SDP_SUCCESS);
  EXPECT_EQ(sdp_attr_set_fmtp_qcif(s, 1, 0, inst, 0), SDP_INVALID_PARAMETER);
  EXPECT_EQ(sdp_attr_set_fmtp_qcif(s, 1, 0, inst, 33), SDP_INVALID_PARAMETER);
  // The refused QCIF values left the record without a format.
  EXPECT_EQ(sdp_attr_fmtp_get_fmtp_format(s, 1, 0, inst), SDP_FMTP_FORMAT_NONE);
  // Even though 0 is refused as a frame size, the call has already marked the record as a codec
  // one, which the next check pins.
  EXPECT_EQ(sdp_attr_set_fmtp_max_fs(s, 1, 0, inst, 0), SDP_FAILURE);
  EXPECT_EQ(sdp_attr_fmtp_get_fmtp_format(s, 1, 0, inst), SDP_FMTP_FORMAT_CODEC);
  EXPECT_EQ(sdp_attr_set_fmtp_pack_mode(s, 1, 0, inst, 3), SDP_INVALID_PARAMETER);
  // The three values are judged one by one: profile 11 is not stored and reads back as invalid,
  // level 40 is, and the call still reports success.
  EXPECT_EQ(sdp_attr_set_fmtp_h263_num_params(s, 1, 0, inst, 11, 40, 0), SDP_SUCCESS);
  EXPECT_EQ(sdp_attr_get_fmtp_profile(s, 1, 0, inst), SDP_INVALID_VALUE);
  EXPECT_EQ(sdp_attr_get_fmtp_level(s, 1, 0, inst), 40);
  // The preset 7 shows that a getter for an unset value leaves the caller's variable alone.
  uint32_t v = 7;
  EXPECT_EQ(sdp_attr_get_fmtp_deint_buf_req(s, 1, 0, inst, &v), SDP_FAILURE);
  EXPECT_EQ(v, 7u);

  // Event ranges: refused above 255 rather than wrapped.
  EXPECT_EQ(sdp_attr_set_fmtp_range(s, 1, 0, inst, 300, 301), SDP_INVALID_PARAMETER);
  EXPECT_EQ(sdp_attr_set_fmtp_range(s, 1, 0, inst, 0, 15), SDP_SUCCESS);
  EXPECT_EQ(sdp_attr_fmtp_is_range_set(s, 1, 0, inst, 0, 15), SDP_RANGE_MATCH_FULL);
  // With event 5 gone, part of 0 to 15 is still set, hence a partial match.
  sdp_attr_clear_fmtp_range(s, 1, 0, inst, 5, 5);
  EXPECT_EQ(sdp_attr_fmtp_is_range_set(s, 1, 0, inst, 0, 15), SDP_RANGE_MATCH_PARTIAL);
  // With the bounds reversed there is no event to look for, so nothing counts as absent and the
  // match is full.
  EXPECT_EQ(sdp_attr_fmtp_is_range_set(s, 1, 0, inst, 15, 0), SDP_RANGE_MATCH_FULL);
  EXPECT_EQ(sdp_attr_fmtp_is_range_set(s, 1, 0, inst, 20, 30), SDP_RANGE_MATCH_NONE);

  // Eight 32-bit words give one bit for each event from 0 to 255. The record is valid when the
  // application supports every event it names; support for event 5, which the record lacks, does
  // no harm.
  uint32_t app[8] = {0xFFFF, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(sdp_attr_fmtp_valid(s, 1, 0, inst, 15, app));
  // 0xFF7F clears bit 7, an event the record does contain.
  app[0] = 0xFF7F;
  EXPECT_FALSE(sdp_attr_fmtp_valid(s, 1, 0, inst, 15, app));
  // Event 16 lies above the highest event passed, 15, so the check fails even with bits 0 to 15
  // all supported.
  sdp_attr_set_fmtp_range(s, 1, 0, inst, 16, 16);
  app[0] = 0xFFFF;
  EXPECT_FALSE(sdp_attr_fmtp_valid(s, 1, 0, inst, 15, app));

  // A zeroed structure is not accepted as a description, and the answer depends on the accessor: a
  // getter with an output pointer, a setter and a getter returning its value each report it
  // differently.
  sdp_description_t bad;
  memset(&bad, 0, sizeof bad);
  EXPECT_EQ(sdp_attr_get_fmtp_max_fs(&bad, 1, 0, 1, &v), SDP_INVALID_SDP_PTR);
  EXPECT_EQ(sdp_attr_set_fmtp_max_fs(&bad, 1, 0, 1, 5), SDP_INVALID_PARAMETER);
  EXPECT_EQ(sdp_attr_get_fmtp_qcif(&bad, 1, 0, 1), SDP_INVALID_VALUE);
}

TEST(SdpAttrFmtp, CompareRanges) {
  SdpPtr a = sdp_new(), b = sdp_new();
  for (sdp_description_t* s : {a.get(), b.get()}) {
    sdp_insert_media_line(s, 1);
    uint16_t inst;
    sdp_add_new_attr(s, 1, 0, SDP_ATTR_FMTP, &inst);
  }
  // Two records without events count as a full match, not as no match.
  EXPECT_EQ(sdp_attr_compare_fmtp_ranges(a.get(), b.get(), 1, 1, 0, 0, 1, 1), SDP_RANGE_MATCH_FULL);
  sdp_attr_set_fmtp_range(a.get(), 1, 0, 1, 0, 15);
  // The two sets differ only in event 15, which is enough to make the match partial.
  sdp_attr_set_fmtp_range(b.get(), 1, 0, 1, 0, 14);
  EXPECT_EQ(sdp_attr_compare_fmtp_ranges(a.get(), b.get(), 1, 1, 0, 0, 1, 1), SDP_RANGE_MATCH_PARTIAL);
  EXPECT_EQ(sdp_attr_copy_fmtp_ranges(a.get(), b.get(), 1, 1, 0, 0, 1, 1), SDP_SUCCESS);
  EXPECT_EQ(sdp_attr_compare_fmtp_ranges(a.get(), b.get(), 1, 1, 0, 0, 1, 1), SDP_RANGE_MATCH_FULL);
}

TEST(SdpAttrFmtp, ModeForPayloadTypeSkipsCodecRecords) {
  // Both records carry payload type 97. The search must go past the bitrate record to find the one
  // holding a mode.
  std::string text = sdp_audio_with("a=fmtp:97 bitrate=8000\r\na=fmtp:97 mode=20");
  sdp_result_code_e rc;
  SdpPtr sdp = sdp_parse_text(text, &rc);
  EXPECT_EQ(sdp_attr_get_fmtp_mode_for_payload_type(sdp.get(), 1, 0, 97), 20u);
}

// H.264 fmtp lines are paired with rtpmap lines by payload type, whatever their order.
TEST(SdpMediaMap, PayloadTypeToCodecCodes) {
  // Each case pairs attribute lines with a position on the media line and the code expected for
  // it. The code is the payload type times 256 plus a codec number, so 97 with codec 126 gives
  // 24958.
  struct Case {
    const char* attrs;
    // Position in "0 8 96 97" counted from 1: 3 means 96 and 4 means 97.
    uint16_t pt_entry;
    // For H264 the low part depends on fmtp: packetization mode 1 lets the profile prefix choose
    // 126, 100 or 112, while mode 0 or no mode gives 97. In the case with two H264 types the fmtp
    // lines stand in reverse order, so pairing by position would give 97 the wrong mode. Payload
    // type 0 needs no rtpmap and maps to itself; 97 without one gives -1.
    int32_t code;
  } cases[] = {
      {"a=rtpmap:97 H264/90000\r\na=fmtp:97 packetization-mode=1;profile-level-id=42e01f", 4, 97 * 256 + 126},
      {"a=rtpmap:97 H264/90000\r\na=fmtp:97 packetization-mode=1;profile-level-id=64001f", 4, 97 * 256 + 100},
      {"a=rtpmap:97 H264/90000\r\na=fmtp:97 packetization-mode=1;profile-level-id=4d001f", 4, 97 * 256 + 112},
      {"a=rtpmap:97 H264/90000\r\na=fmtp:97 packetization-mode=0", 4, 97 * 256 + 97},
      {"a=rtpmap:97 H264/90000\r\na=fmtp:97 profile-level-id=42e01f", 4, 97 * 256 + 97},
      {"a=rtpmap:96 H264/90000\r\na=rtpmap:97 H264/90000\r\na=fmtp:97 packetization-mode=1;profile-level-id=64001f\r\n"
       "a=fmtp:96 packetization-mode=0",
       4, 97 * 256 + 100},
      {"a=rtpmap:96 iLBC/8000", 3, 96 * 256 + 116},
      {"a=rtpmap:96 G7221/16000\r\na=fmtp:96 bitrate=24000", 3, 96 * 256 + 105},
      {"", 1, 0},
      {"", 4, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attrs);
    sdp_result_code_e rc;
    std::string text = sdp_with_media_attr("m=video 5000 RTP/AVP 0 8 96 97", c.attrs);
    SdpPtr sdp = sdp_parse_text(text, &rc);
    sdp_payload_ind_e ind;
    EXPECT_EQ(sdp_get_map_media_payload_type(sdp.get(), 1, c.pt_entry, &ind), c.code);
  }
}
