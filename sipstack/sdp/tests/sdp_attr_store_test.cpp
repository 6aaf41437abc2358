// Attribute store: adding, numbering, finding, counting, deleting, copying and comparing
// records, media direction and dynamic payload checks.
#include "sipstack/sdp/sdp_private.h"
#include "sipstack/sdp/tests/sdp_attr_line_util.h"

// Instance numbers count per kind and positions count over the whole level. Added as rtpmap,
// ptime, rtpmap, the two rtpmap records are instances 1 and 2. Deleting the first leaves ptime at
// position 1 and the other rtpmap at position 2, now as instance 1, so an instance number held
// across a deletion may name another record or none.
TEST(SdpAttrStore, InstancesCountPerKindAndRenumberOnDelete) {
  SdpPtr sdp = sdp_new();
  sdp_description_t* s = sdp.get();
  sdp_insert_media_line(s, 1);
  uint16_t a, b, c;
  sdp_add_new_attr(s, 1, 0, SDP_ATTR_RTPMAP, &a);
  sdp_add_new_attr(s, 1, 0, SDP_ATTR_PTIME, &c);
  sdp_add_new_attr(s, 1, 0, SDP_ATTR_RTPMAP, &b);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  // Payload type 99 marks the second rtpmap, so it can be recognised after it has become instance
  // 1.
  sdp_attr_set_rtpmap_payload_type(s, 1, 0, 2, 99);
  EXPECT_EQ(sdp_delete_attr(s, 1, 0, SDP_ATTR_RTPMAP, 1), SDP_SUCCESS);
  EXPECT_EQ(sdp_attr_get_rtpmap_payload_type(s, 1, 0, 1), 99);
  sdp_attr_e type;
  uint16_t inst;
  EXPECT_EQ(sdp_get_attr_type(s, 1, 0, 2, &type, &inst), SDP_SUCCESS);
  EXPECT_EQ(type, SDP_ATTR_RTPMAP);
  EXPECT_EQ(inst, 1);
  // Positions start at 1. One past the end is a success with SDP_ATTR_INVALID, which lets a caller
  // walk until that type appears, while position 0 is a parameter error.
  EXPECT_EQ(sdp_get_attr_type(s, 1, 0, 9, &type, &inst), SDP_SUCCESS);
  EXPECT_EQ(type, SDP_ATTR_INVALID);
  EXPECT_EQ(sdp_get_attr_type(s, 1, 0, 0, &type, &inst), SDP_INVALID_PARAMETER);
}

TEST(SdpAttrStore, RefusedAdditions) {
  SdpPtr sdp = sdp_new();
  sdp_description_t* s = sdp.get();
  uint16_t inst;
  EXPECT_EQ(sdp_add_new_attr(s, SDP_SESSION_LEVEL, 0, SDP_ATTR_RTCP, &inst), SDP_INVALID_MEDIA_LEVEL);
  EXPECT_EQ(sdp_add_new_attr(s, SDP_SESSION_LEVEL, 0, SDP_ATTR_LABEL, &inst), SDP_INVALID_MEDIA_LEVEL);
  EXPECT_EQ(sdp_add_new_attr(s, SDP_SESSION_LEVEL, 1, SDP_ATTR_SQN, &inst), SDP_INVALID_PARAMETER);
  EXPECT_EQ(sdp_add_new_attr(s, 3, 0, SDP_ATTR_PTIME, &inst), SDP_INVALID_PARAMETER);
  // The variable was never initialised, so a zero here has to come from the refused calls.
  EXPECT_EQ(inst, 0);
}

// Within one level the last direction line wins: sendonly followed by recvonly reads as recvonly.
// A level with no direction line reads as sendrecv.
TEST(SdpAttrStore, MediaDirection) {
  struct Case {
    const char* attrs;
    sdp_direction_e dir;
  } cases[] = {
      {"a=sendonly\r\na=recvonly", SDP_DIRECTION_RECVONLY},
      {"a=ptime:20", SDP_DIRECTION_SENDRECV},
      {"a=inactive", SDP_DIRECTION_INACTIVE},
  };
  for (const auto& c : cases) {
    sdp_result_code_e rc;
    SdpPtr sdp = sdp_parse_text(sdp_audio_with(c.attrs), &rc);
    EXPECT_EQ(sdp_get_media_direction(sdp.get(), 1, 0), c.dir) << c.attrs;
  }
  sdp_result_code_e rc;
  std::string text = "v=0\r\no=- 1 1 IN IP4 1.1.1.1\r\ns=-\r\nc=IN IP4 1.1.1.1\r\nt=0 0\r\na=inactive\r\nm=audio 1 RTP/AVP 0\r\n";
  SdpPtr sdp = sdp_parse_text(text, &rc);
  // The session's inactive is not inherited: media level 1 has no direction line of its own and
  // answers sendrecv. A caller that wants the session's value must ask for it at
  // SDP_SESSION_LEVEL.
  EXPECT_EQ(sdp_get_media_direction(sdp.get(), 1, 0), SDP_DIRECTION_SENDRECV);
  EXPECT_EQ(sdp_get_media_direction(sdp.get(), SDP_SESSION_LEVEL, 0), SDP_DIRECTION_INACTIVE);
  EXPECT_EQ(sdp_delete_all_media_direction_attrs(sdp.get(), SDP_SESSION_LEVEL), SDP_SUCCESS);
  // With its direction records gone, the session level falls back to the same sendrecv default as
  // a level that never had one.
  EXPECT_EQ(sdp_get_media_direction(sdp.get(), SDP_SESSION_LEVEL, 0), SDP_DIRECTION_SENDRECV);
  EXPECT_EQ(sdp_delete_all_media_direction_attrs(sdp.get(), 5), SDP_INVALID_MEDIA_LEVEL);
}

TEST(SdpAttrStore, DynamicPayloadValid) {
  sdp_result_code_e rc;
  // Both 95 and 96 are listed on the m= line, so 95 is turned down for lying below the dynamic
  // range of 96 to 127 and not for being absent.
  SdpPtr sdp = sdp_parse_text(sdp_with_media_attr("m=audio 1 RTP/AVP 95 96", "a=ptime:20"), &rc);
  EXPECT_TRUE(sdp_media_dynamic_payload_valid(sdp.get(), 96, 1));
  EXPECT_FALSE(sdp_media_dynamic_payload_valid(sdp.get(), 95, 1));
  EXPECT_FALSE(sdp_media_dynamic_payload_valid(sdp.get(), 128, 1));
}

// Records copied into another description compare equal field by field; owned memory compares
// by identity.
TEST(SdpAttrStore, CopiedRecordsAreFoundEqualInTheOtherDescription) {
  // Seventeen lines of seventeen different kinds, so the loop below puts each kind's comparison to
  // work once.
  std::string attrs =
      "a=rtpmap:96 opus/48000/2\r\na=fmtp:101 0-15\r\na=ptime:20\r\na=label:7\r\na=group:FID 1 2\r\na=mptime:20 - 30\r\n"
      "a=rtcp-fb:96 nack pli\r\na=imageattr:96 send [x=640,y=480]\r\na=setup:active\r\na=floorctrl:c-only\r\n"
      "a=content:main\r\na=floorid:1 mstrm:2\r\na=curr:qos local send\r\na=silenceSupp:off - - - -\r\na=subnet:IN IP4 1.0.0.0/8\r\n"
      "a=X-crypto:AES_CM_128_HMAC_SHA1_32 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR||\r\na=sendrecv";
  sdp_result_code_e rc;
  SdpPtr src = sdp_parse_text(sdp_audio_with(attrs), &rc);
  ASSERT_EQ(rc, SDP_SUCCESS);
  SdpPtr dst = sdp_new();
  // The copy needs a target level that exists, and a new description has no media lines.
  sdp_insert_media_line(dst.get(), 1);
  ASSERT_EQ(sdp_copy_all_attrs(src.get(), dst.get(), 1, 1), SDP_SUCCESS);
  uint16_t total = 0;
  sdp_get_total_attrs(src.get(), 1, 0, &total);
  // Stops the test if the parser kept fewer records than the text has lines; otherwise the loop
  // would pass without comparing the missing kinds.
  ASSERT_EQ(total, 17);
  for (uint16_t i = 1; i <= total; ++i) {
    sdp_attr_e type;
    uint16_t inst;
    // Turns the position over the whole level into the kind and instance number that the search in
    // the other description takes.
    sdp_get_attr_type(src.get(), 1, 0, i, &type, &inst);
    SCOPED_TRACE(sdp_get_attr_name(type));
    EXPECT_EQ(sdp_find_this_attr_inst_in_other_sdp_buf(src.get(), dst.get(), 1, 0, type, inst), SDP_SUCCESS);
  }
  // A changed field breaks equality.
  sdp_attr_set_rtpmap_clockrate(dst.get(), 1, 0, 1, 8000);
  // The copy's clock rate went from 48000 to 8000 while the source kept its own, so the source's
  // rtpmap no longer has an equal in the copy.
  EXPECT_EQ(sdp_find_this_attr_inst_in_other_sdp_buf(src.get(), dst.get(), 1, 0, SDP_ATTR_RTPMAP, 1), SDP_FAILURE);
  // The source's ptime only says what to look for; the equal record is removed from dst. The count
  // n starts at 9 so that the 0 read below must have been written by the call.
  EXPECT_EQ(sdp_delete_this_attr_inst_in_other_sdp_buf(src.get(), dst.get(), 1, 0, SDP_ATTR_PTIME, 1), SDP_SUCCESS);
  uint16_t n = 9;
  sdp_attr_num_instances(dst.get(), 1, 0, SDP_ATTR_PTIME, &n);
  EXPECT_EQ(n, 0);
}

// A single copy can be refused for its kind, as with X-cap, or for an instance the source lacks,
// as with rtpmap 2. After the three refusals the record copied first still holds its 8000 clock
// rate.
TEST(SdpAttrStore, CopyAttrRules) {
  sdp_result_code_e rc;
  SdpPtr src = sdp_parse_text(sdp_audio_with("a=rtpmap:0 PCMU/8000\r\na=X-cap: 1 audio RTP/AVP 0"), &rc);
  SdpPtr dst = sdp_new();
  sdp_insert_media_line(dst.get(), 1);
  EXPECT_EQ(sdp_copy_attr(src.get(), dst.get(), 1, 1, 0, 0, SDP_ATTR_RTPMAP, 1), SDP_SUCCESS);
  EXPECT_EQ(sdp_copy_attr(src.get(), dst.get(), 1, 1, 0, 0, SDP_ATTR_X_CAP, 1), SDP_INVALID_PARAMETER);
  EXPECT_EQ(sdp_copy_attr(src.get(), dst.get(), 1, 1, 1, 0, SDP_ATTR_RTPMAP, 1), SDP_INVALID_PARAMETER);
  EXPECT_EQ(sdp_copy_attr(src.get(), dst.get(), 1, 1, 0, 0, SDP_ATTR_RTPMAP, 2), SDP_INVALID_PARAMETER);
  EXPECT_EQ(sdp_attr_get_rtpmap_clockrate(dst.get(), 1, 0, 1), 8000u);
}

TEST(SdpAttrStore, BuildingIntoAShortBufferNeverOverruns) {
  sdp_result_code_e rc;
  SdpPtr sdp = sdp_parse_text(sdp_audio_with("a=rtpmap:0 PCMU/8000\r\na=rtpmap:8 PCMA/8000\r\na=fmtp:101 0-15"), &rc);
  for (uint16_t size = 1; size < 40; ++size) {
    // Eight guard characters follow the room announced to the builder. With size 10 the string has
    // 18 bytes, and bytes 10 to 17 must still be '#'. The result code is not checked, since here
    // only the bounds count.
    std::string buf(size + 8, '#');
    char* p = &buf[0];
    sdp_build_attribute(sdp.get(), 1, &p, size);
    EXPECT_LE(p, &buf[0] + size);
    EXPECT_EQ(buf.substr(size), std::string(8, '#'));
  }
}

TEST(SdpAccess, LevelsAndFields) {
  SdpPtr sdp = sdp_new();
  sdp_description_t* s = sdp.get();
  // Level 1 is refused because no media line exists yet, and the session level is refused because
  // it has no media type to set.
  EXPECT_EQ(sdp_set_media_type(s, 1, SDP_MEDIA_AUDIO), SDP_INVALID_PARAMETER);
  EXPECT_EQ(sdp_set_media_type(s, SDP_SESSION_LEVEL, SDP_MEDIA_AUDIO), SDP_INVALID_PARAMETER);
  EXPECT_EQ(sdp_set_conn_address(s, SDP_SESSION_LEVEL, "1.2.3.4"), SDP_SUCCESS);
  EXPECT_STREQ(sdp->default_conn.conn_addr, "1.2.3.4");
  ASSERT_EQ(sdp_insert_media_line(s, 1), SDP_SUCCESS);
  ASSERT_EQ(sdp_insert_media_line(s, 2), SDP_SUCCESS);
  sdp_set_media_portnum(s, 1, 10);
  sdp_set_media_portnum(s, 2, 20);
  // Inserting at level 1 pushes the others down: the lines with ports 10 and 20 become levels 2
  // and 3. Deleting level 1 moves them back up, so a level number is good only until the next
  // insertion or deletion before it.
  ASSERT_EQ(sdp_insert_media_line(s, 1), SDP_SUCCESS);
  EXPECT_EQ(sdp->mca_p->next_p->port, 10);
  // Three lines exist, so level 5 would leave a gap and is refused.
  EXPECT_EQ(sdp_insert_media_line(s, 5), SDP_INVALID_PARAMETER);
  EXPECT_EQ(sdp_delete_media_line(s, 1), SDP_SUCCESS);
  EXPECT_EQ(sdp_get_num_media_lines(s), 2);
  EXPECT_EQ(sdp->mca_p->port, 10);
  // A media line holds 23 payload types; the 24th addition fails and the count stays at 23.
  for (int i = 0; i < 23; ++i) EXPECT_EQ(sdp_add_media_payload_type(s, 1, 0, SDP_PAYLOAD_NUMERIC), SDP_SUCCESS);
  EXPECT_EQ(sdp_add_media_payload_type(s, 1, 0, SDP_PAYLOAD_NUMERIC), SDP_INVALID_PARAMETER);
  EXPECT_EQ(sdp_get_media_num_payload_types(s, 1), 23);
  sdp_set_media_port_format(s, 1, SDP_PORT_VPI_VCI);
  // Port 10 was set earlier, but once the format is VPI/VCI the line has no port number to report.
  EXPECT_EQ(sdp_get_media_portnum(s, 1), SDP_INVALID_VALUE);
  EXPECT_EQ(sdp_get_media_profile(s, 1, 1), SDP_TRANSPORT_INVALID);
  // A success here does not mean both values were taken: a TTL of 300 is beyond the 255 an IP TTL
  // can reach and reads back as 0, while the address count of 4 is stored.
  EXPECT_EQ(sdp_set_mcast_addr_fields(s, 1, 300, 4), SDP_SUCCESS);
  EXPECT_EQ(sdp_get_mcast_ttl(s, 1), 0);
  EXPECT_EQ(sdp_get_mcast_num_of_addresses(s, 1), 4);
}

TEST(SdpAccess, BandwidthLines) {
  sdp_result_code_e rc;
  SdpPtr sdp = sdp_parse_text(sdp_with_media_attr("m=audio 1 RTP/AVP 0\r\nb=AS:64", "a=ptime:20"), &rc);
  sdp_description_t* s = sdp.get();
  uint16_t inst;
  EXPECT_EQ(sdp_add_new_bw_line(s, 1, SDP_BW_MODIFIER_AS, &inst), SDP_SUCCESS);
  EXPECT_EQ(inst, 1);
  EXPECT_EQ(sdp_add_new_bw_line(s, 1, SDP_BW_MODIFIER_CT, &inst), SDP_SUCCESS);
  EXPECT_EQ(inst, 2);
  // A line added but not yet given a value does not count as valid; sdp_set_bw makes it so.
  EXPECT_FALSE(sdp_bandwidth_valid(s, 1, 2));
  EXPECT_EQ(sdp_set_bw(s, 1, 2, SDP_BW_MODIFIER_CT, 128), SDP_SUCCESS);
  EXPECT_TRUE(sdp_bandwidth_valid(s, 1, 2));
  EXPECT_EQ(sdp_set_bw(s, 1, 2, (sdp_bw_modifier_e)3, 1), SDP_INVALID_PARAMETER);
  EXPECT_EQ(sdp_delete_bw_line(s, 1, 1), SDP_SUCCESS);
  EXPECT_EQ(sdp_get_bw_modifier(s, 1, 1), SDP_BW_MODIFIER_CT);
  EXPECT_EQ(sdp_get_bw_modifier(s, 1, 5), SDP_BW_MODIFIER_UNSUPPORTED);
  EXPECT_EQ(sdp_get_num_bw_lines(s, 9), SDP_INVALID_VALUE);
}
