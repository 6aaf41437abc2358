// Parse and build of every attribute family, one table per family: a line, whether it is kept,
// and the line it builds back as.
#include "sipstack/sdp/tests/sdp_attr_line_util.h"

// Feeds single attribute lines through parse and build, and drives the same records through their
// setters and getters. The table tests pin what a line turns into: kept or dropped, and in which
// spelling it is written back. The accessor tests parse or add a record on the first media line,
// then address it by level 1, capability 0 and the instance number that sdp_add_new_attr hands
// out. Because the description outlives a single call, later steps in a test build on records and
// counts left by earlier ones, so their order matters.
TEST(SdpAttrSimple, Lines) {
  // Attribute names match whatever their case but must match whole, so RTPMAP is written back as
  // rtpmap while rtpmapx is refused. A number has to end at a separator: 20ms is refused, whereas
  // in "20 40" the 20 is complete and the rest is ignored. A flag value is stored as yes or no, so
  // 5 comes back as 1, and a flag with no value is refused.
  const AttrCase cases[] = {
      {"a=RTPMAP:0 PCMU/8000", true, "a=rtpmap:0 PCMU/8000"},
      {"a=rtpmapx:0 PCMU/8000", false, ""},
      {"a=ptime:20ms", false, ""},
      {"a=ptime:20 40", true, "a=ptime:20"},
      {"a=T38FaxFillBitRemoval:5", true, "a=T38FaxFillBitRemoval:1"},
      {"a=T38FaxFillBitRemoval", false, ""},
      {"a=label:main video", true, "a=label:main"},
      {"a=sendonly", true, ""},
      {"a=rtcp-mux", true, ""},
      {"a=rtcp-rsize", true, ""},
      {"a=maxprate:12.5", true, ""},
      {"a=maxprate:1e3", false, ""},
  };
  // An empty third column on a kept row means the line comes back unchanged. It can't express a
  // record that builds nothing, so those cases are asserted by hand in other tests.
  SDP_CHECK_CASES(cases);
}

TEST(SdpAttrMap, Lines) {
  // Lists keep what fits and end quietly: twelve group ids come back as ten, and a second source
  // address is left out. A group id of 0 is skipped, so "LS 0 2" keeps just 2, and words in place
  // of ids leave the group without ids. An rtpmap without a clock rate gets 8000. In mptime a 0 is
  // written as "-", and reading stops at the first word that is neither a number nor "-", so "20 x
  // 30" leaves 20.
  const AttrCase cases[] = {
      {"a=rtpmap:0 PCMU/8000", true, ""},
      {"a=rtpmap:96 opus/48000/2", true, ""},
      {"a=rtpmap:0 PCMU", true, "a=rtpmap:0 PCMU/8000"},
      {"a=rtpmap:0 PCMU/8000/", false, ""},
      {"a=rtpmap:PCMU/8000", false, ""},
      {"a=sprtmap:96 foo/8000", true, ""},
      {"a=group:ANAT 1 2", true, ""},
      {"a=group:FID audio video", true, "a=group:FID"},
      {"a=group:XYZ 1", true, "a=group:Unsupported 1"},
      {"a=group:LS 1 2 3 4 5 6 7 8 9 10 11 12", true, "a=group:LS 1 2 3 4 5 6 7 8 9 10"},
      {"a=group:LS 0 2", true, "a=group:LS 2"},
      {"a=X-sidin:abc", true, ""},
      {"a=X-sidout:def", true, ""},
      {"a=source-filter: incl IN IP4 232.3.4.5 192.0.2.10", true, "a=source-filter:incl IN IP4 232.3.4.5 192.0.2.10"},
      {"a=source-filter: incl IN IP4 232.3.4.5 192.0.2.10 192.0.2.11", true, "a=source-filter:incl IN IP4 232.3.4.5 192.0.2.10"},
      {"a=source-filter: excl IN * 232.3.4.5 192.0.2.10", true, "a=source-filter:excl IN * 232.3.4.5 192.0.2.10"},
      {"a=source-filter: incl IN IP4 232.3.4.5", false, ""},
      {"a=source-filter: incl ATM IP4 232.3.4.5 1.2.3.4", false, ""},
      {"a=rtcp-unicast:rsi", true, ""},
      {"a=rtcp-unicast:other", false, ""},
      {"a=mptime:20 - 30", true, ""},
      {"a=mptime:0", true, "a=mptime:-"},
      {"a=mptime:20 x 30", true, "a=mptime:20"},
  };
  SDP_CHECK_CASES(cases);
}

// A number that does not fit its field, or a word longer than the 80 characters a text field
// holds, refuses the line: it is never wrapped or cut into something else.
TEST(SdpAttrMap, TokensThatDoNotFitTheirFieldRefuseTheLine) {
  // The 80 and 81 character strings sit on either side of the text limit, so a limit moved by one
  // fails here. The 10000 character name covers input far beyond it.
  const std::string name80(80, 'e'), name81(81, 'e'), name10k(10000, 'e'), id81(81, 'i'), addr81(81, 'h');
  // The second column is only a flag: non-empty means kept. Number pairs straddle the field sizes,
  // 65535 and 65536 for 16 bits, 4294967295 and 4294967296 for 32 bits.
  const std::string lines[][2] = {
      {"a=rtpmap:96 " + name80 + "/8000", "kept"},
      {"a=rtpmap:96 " + name81 + "/8000", ""},
      {"a=rtpmap:96 " + name10k + "/8000", ""},
      {"a=rtpmap:65535 PCMU/8000", "kept"},
      {"a=rtpmap:65536 PCMU/8000", ""},
      {"a=rtpmap:0 PCMU/4294967295", "kept"},
      {"a=rtpmap:0 PCMU/4294967296", ""},
      {"a=rtpmap:96 opus/48000/65536", ""},
      {"a=sprtmap:96 " + name81 + "/8000", ""},
      {"a=group:ANAT 1 65536", ""},
      {"a=X-sidin:" + id81, ""},
      {"a=X-sidout:" + id81, ""},
      {"a=source-filter: incl IN IP4 " + addr81 + " 192.0.2.10", ""},
      {"a=source-filter: incl IN IP4 232.3.4.5 " + addr81, ""},
      {"a=mptime:20 65536", ""},
      {"a=ptime:4294967295", "kept"},
      {"a=ptime:4294967296", ""},
      {"a=T38FaxFillBitRemoval:4294967296", ""},
      {"a=label:" + id81, ""},
      {"a=maxprate:" + std::string(81, '1'), ""},
      {"a=subnet:IN IP4 " + addr81, ""},
      {"a=subnet:IN IP4 10.0.0.0/4294967296", ""},
      {"a=direction:active IN IP4 " + addr81 + " 5000", ""},
      {"a=X-pc-codec:0 65536", ""},
  };
  // The trace is cut to 40 characters so that a failure on the 10000 character name stays
  // readable.
  for (const auto& l : lines) {
    SCOPED_TRACE(l[0].substr(0, 40));
    AttrLineResult r = sdp_attr_line(l[0]);
    EXPECT_EQ(r.count, l[1].empty() ? 0 : 1);
    // A kept row is compared with its own input, so rows added here must already use the spelling
    // the builder writes.
    if (!l[1].empty()) {
      EXPECT_EQ(r.rebuilt, l[0] + "\r\n");
    }
  }
}

TEST(SdpAttrMap, MaxprateSyntax) {
  // The rule is digits with at most one dot, and no digit is required, which is why "." alone
  // passes. The empty string, signs, commas and exponents fail.
  const char* good[] = {"15", "12.5", ".5", "15.", "."};
  const char* bad[] = {"", "-1", "1,5", "1e3", "1.2.3"};
  for (const char* g : good) EXPECT_TRUE(sdp_validate_maxprate(g)) << g;
  for (const char* b : bad) EXPECT_FALSE(sdp_validate_maxprate(b)) << b;
}

TEST(SdpAttrMap, GroupAndSourceFilterAccessors) {
  AttrLineResult r = sdp_attr_line("a=group:ANAT 1 2");
  sdp_description_t* s = r.sdp.get();
  EXPECT_EQ(sdp_get_group_attr(s, 1, 0, 1), SDP_GROUP_ATTR_ANAT);
  // The last argument is a position counted from 1: position 2 of "1 2" holds id 2, and position 0
  // is invalid.
  EXPECT_EQ(sdp_get_group_id(s, 1, 0, 1, 2), 2);
  EXPECT_EQ(sdp_get_group_id(s, 1, 0, 1, 0), SDP_INVALID_VALUE);
  // The count may run from 1 to 10, the same ceiling that cut the twelve-id line in the table to
  // ten.
  EXPECT_EQ(sdp_set_group_num_id(s, 1, 0, 1, 0), SDP_INVALID_PARAMETER);
  EXPECT_EQ(sdp_set_group_num_id(s, 1, 0, 1, 11), SDP_INVALID_PARAMETER);
  EXPECT_EQ(sdp_set_group_num_id(s, 1, 0, 1, 10), SDP_SUCCESS);

  uint16_t inst;
  ASSERT_EQ(sdp_add_new_attr(s, 1, 0, SDP_ATTR_SOURCE_FILTER, &inst), SDP_SUCCESS);
  // This fills the single source slot, which the next two refusals depend on.
  EXPECT_EQ(sdp_include_new_filter_src_addr(s, 1, 0, inst, "1.2.3.4"), SDP_SUCCESS);
  EXPECT_EQ(sdp_include_new_filter_src_addr(s, 1, 0, inst, "1.2.3.5"), SDP_FAILURE);
  // The list holds one address: a second is refused, never stored past it.
  EXPECT_EQ(sdp_set_source_filter(s, 1, 0, inst, SDP_FILTER_MODE_INCL, SDP_NT_INTERNET, SDP_AT_IP4, "232.1.1.1", "9.9.9.9"), SDP_FAILURE);
  // Starting from "junk" shows that a failed read clears the caller's buffer instead of leaving
  // old text in it. Positions count from 0 here, unlike group ids, so 1 is already past the only
  // entry.
  char addr[SDP_MAX_STRING_LEN + 1] = "junk";
  EXPECT_EQ(sdp_get_filter_source_address(s, 1, 0, inst, 1, addr), SDP_INVALID_PARAMETER);
  EXPECT_STREQ(addr, "");
  EXPECT_EQ(sdp_get_filter_source_address(s, 1, 0, inst, 0, addr), SDP_SUCCESS);
  EXPECT_STREQ(addr, "1.2.3.4");

  ASSERT_EQ(sdp_add_new_attr(s, 1, 0, SDP_ATTR_RTCP_UNICAST, &inst), SDP_SUCCESS);
  sdp_result_code_e rc;
  // No mode has been set yet, so this pins reflection as what a new record builds. The
  // out-of-range mode 2 is refused just below.
  EXPECT_NE(sdp_build_text(s, &rc).find("a=rtcp-unicast:reflection\r\n"), std::string::npos);
  EXPECT_EQ(sdp_set_rtcp_unicast_mode(s, 1, 0, inst, (sdp_rtcp_unicast_mode_e)2), SDP_INVALID_PARAMETER);

  ASSERT_EQ(sdp_add_new_attr(s, 1, 0, SDP_ATTR_MPTIME, &inst), SDP_SUCCESS);
  // A new record takes 23 intervals, and the 24th is refused rather than written past the end.
  for (int i = 0; i < 23; ++i) EXPECT_EQ(sdp_attr_add_mptime_interval(s, 1, 0, inst, 20), SDP_SUCCESS);
  EXPECT_EQ(sdp_attr_add_mptime_interval(s, 1, 0, inst, 20), SDP_INVALID_PARAMETER);
}

TEST(SdpAttrGateway, Lines) {
  const AttrCase cases[] = {
      {"a=subnet:IN IP4 10.0.0.0/24", true, ""},
      {"a=subnet:IN IP4 10.0.0.0", true, ""},
      {"a=subnet:IN IP4 10.0.0.0/", false, ""},
      {"a=subnet:ATM IP4 10.0.0.0", false, ""},
      {"a=rtr", true, ""},
      {"a=rtr:CONFIRM", true, "a=rtr:confirm"},
      {"a=rtr:yes", false, ""},
      {"a=silenceSupp:off - - - -", true, ""},
      {"a=silenceSupp:on 100 standard No SID 10", false, ""},
      {"a=silenceSupp:on 70000 custom - 5", true, "a=silenceSupp:on 4464 custom - 5"},
      {"a=direction:passive IN IP4 192.0.2.1 5000", true, "a=direction:passive"},
      {"a=direction:active IN IP4 192.0.2.1 5000", true, "a=direction:active"},
      {"a=direction:active", true, ""},
      {"a=direction:active XX IP4 192.0.2.1 5000", false, ""},
      {"a=direction:sideways", false, ""},
      {"a=T38FaxUdpEC:t38UDPFEC", true, ""},
      {"a=T38FaxUdpEC:foo", true, "a=T38FaxUdpEC:unknown"},
      {"a=T38FaxRateManagement", false, ""},
      {"a=T38FaxRateManagement:transferredTCF", true, ""},
  };
  SDP_CHECK_CASES(cases);
}

TEST(SdpAttrGateway, DirectionLineIsJudgedByItsOwnContentOnly) {
  // A bad direction line first, then a good one: the second is kept whatever the first did.
  std::string text = sdp_audio_with("a=direction:active XX IP4 1.2.3.4 5\r\na=direction:active IN IP4 192.0.2.1 5000");
  sdp_result_code_e rc;
  SdpPtr sdp = sdp_parse_text(text, &rc);
  uint16_t n = 0;
  sdp_attr_num_instances(sdp.get(), 1, 0, SDP_ATTR_DIRECTION, &n);
  // One instance means the XX line was dropped, so instance 1 below is the second line of the
  // text.
  EXPECT_EQ(n, 1);
  sdp_attr_t* a = sdp_find_attr(sdp.get(), 1, 0, SDP_ATTR_DIRECTION, 1);
  ASSERT_NE(a, nullptr);
  // Port and address are held in the record even though the built direction line leaves them out,
  // so they have to be checked here rather than by a round trip.
  EXPECT_EQ(a->attr.comediadir.src_port, 5000u);
  EXPECT_STREQ(a->attr.comediadir.conninfo.conn_addr, "192.0.2.1");
}

TEST(SdpAttrQos, Lines) {
  // Each word must come from the set for its position: "sendonly" is no direction here, "nowhere"
  // no status type, and "maybe" is not accepted in place of confirm. Words match in either case
  // and are written in lower case.
  const AttrCase cases[] = {
      {"a=curr:qos local sendrecv", true, ""},
      {"a=des:qos mandatory e2e send", true, ""},
      {"a=conf:unknown local send", false, ""},
      {"a=qos:mandatory sendrecv confirm", true, ""},
      {"a=qos:mandatory sendrecv maybe", false, ""},
      {"a=curr:qos local sendonly", false, ""},
      {"a=curr:QOS remote none", true, "a=curr:qos remote none"},
      {"a=secure:optional send", true, ""},
      {"a=curr:qos nowhere send", false, ""},
  };
  SDP_CHECK_CASES(cases);
}

TEST(SdpAttrQos, AccessorsPerKind) {
  AttrLineResult r = sdp_attr_line("a=secure:optional send");
  sdp_description_t* s = r.sdp.get();
  // The direction accessors do not serve the secure attribute: the getter answers unknown although
  // the line said "send", and the setter fails. The qos record added below takes the same
  // direction value without trouble.
  EXPECT_EQ(sdp_attr_get_qos_direction(s, 1, 0, SDP_ATTR_SECURE, 1), SDP_QOS_DIR_UNKNOWN);
  EXPECT_EQ(sdp_attr_set_qos_direction(s, 1, 0, SDP_ATTR_SECURE, 1, SDP_QOS_DIR_RECV), SDP_FAILURE);
  uint16_t inst;
  ASSERT_EQ(sdp_add_new_attr(s, 1, 0, SDP_ATTR_QOS, &inst), SDP_SUCCESS);
  EXPECT_EQ(sdp_attr_set_qos_direction(s, 1, 0, SDP_ATTR_QOS, inst, SDP_QOS_DIR_RECV), SDP_SUCCESS);
  EXPECT_EQ(sdp_attr_get_qos_direction(s, 1, 0, SDP_ATTR_QOS, inst), SDP_QOS_DIR_RECV);
  // Walking the whole enum also catches a kind accepted by mistake. A new quality-of-service
  // attribute must be added to this condition as well as to the validator.
  for (int k = 0; k < SDP_MAX_ATTR_TYPES; ++k) {
    bool q = k == SDP_ATTR_QOS || k == SDP_ATTR_CURR || k == SDP_ATTR_DES || k == SDP_ATTR_CONF || k == SDP_ATTR_SECURE ||
             k == SDP_ATTR_X_PC_QOS || k == SDP_ATTR_X_QOS;
    EXPECT_EQ(sdp_validate_qos_attr((sdp_attr_e)k), q) << k;
  }
}

TEST(SdpAttrFloor, Lines) {
  // Three roles fit in floorctrl, so a fourth is left out. Content words may be separated by
  // commas or spaces and are written with commas. A floorid needs a number; after it, up to ten
  // ids follow mstrm, and another word in that place is ignored.
  const AttrCase cases[] = {
      {"a=setup:actpass", true, ""},
      {"a=connection:EXISTING", true, "a=connection:existing"},
      {"a=floorctrl:c-only s-only", true, ""},
      {"a=floorctrl:c-only s-only c-s c-only", true, "a=floorctrl:c-only s-only c-s"},
      {"a=content:slides,main", true, ""},
      {"a=content:speaker alt", true, "a=content:speaker,alt"},
      {"a=floorid:2", true, ""},
      {"a=floorid:2 mstrm:10 11", true, ""},
      {"a=floorid:2 other", true, "a=floorid:2"},
      {"a=floorid:x", false, ""},
      {"a=floorid:2 mstrm:1 2 3 4 5 6 7 8 9 10 11 12", true, "a=floorid:2 mstrm:1 2 3 4 5 6 7 8 9 10"},
      {"a=X-confid:conf-1", true, ""},
      {"a=confid:7", true, ""},
      {"a=userid:9", true, ""},
  };
  SDP_CHECK_CASES(cases, "m=application 5000 UDP/BFCP *");
}

TEST(SdpAttrFloor, UnknownWordsAreKeptButNotWritten) {
  // The record counts as kept but yields no text, which is why count and rebuilt text are checked
  // separately.
  AttrLineResult setup = sdp_attr_line("a=setup:sideways");
  EXPECT_EQ(setup.count, 1);
  EXPECT_EQ(setup.rebuilt, "");
  // One unknown role suppresses the whole line, including the valid c-only before it.
  AttrLineResult fc = sdp_attr_line("a=floorctrl:c-only bogus");
  EXPECT_EQ(fc.rebuilt, "");
  sdp_description_t* s = fc.sdp.get();
  // The unknown role still occupies a slot: two are used, role 3 takes the third, and the next is
  // refused as full.
  EXPECT_EQ(sdp_get_attr_floorctrl_num_floorctrl_role(s, 1, 0, 1), 2);
  EXPECT_EQ(sdp_set_attr_floorctrl_role(s, 1, 0, 1, 3), SDP_SUCCESS);
  EXPECT_EQ(sdp_set_attr_floorctrl_role(s, 1, 0, 1, 1), SDP_INVALID_PARAMETER);
  EXPECT_EQ(sdp_get_attr_floorctrl_role(s, 1, 0, 1, 0), (uint32_t)SDP_INVALID_VALUE);
  uint16_t inst;
  // A conference id that was never set is skipped without making the build fail.
  ASSERT_EQ(sdp_add_new_attr(s, 1, 0, SDP_ATTR_X_CONFID, &inst), SDP_SUCCESS);
  sdp_result_code_e rc;
  EXPECT_EQ(sdp_build_text(s, &rc).find("X-confid"), std::string::npos);
  EXPECT_EQ(rc, SDP_SUCCESS);
}

TEST(SdpAttrCap, CapabilityWithParameterLine) {
  std::string text = sdp_audio_with("a=X-cap: 1 audio RTP/AVP 0 18\r\na=X-cpar: a=fmtp:18 annexb=no\r\na=X-cap: 3 audio RTP/AVP 8");
  sdp_result_code_e rc;
  SdpPtr sdp = sdp_parse_text(text, &rc);
  ASSERT_EQ(rc, SDP_SUCCESS);
  sdp_description_t* s = sdp.get();
  // The first line carries two payload types, 0 and 18, so it owns capability numbers 1 and 2 and
  // both find the same record. The next line therefore starts at 3.
  EXPECT_EQ(sdp_find_capability(s, 1, 1), sdp_find_capability(s, 1, 2));
  EXPECT_NE(sdp_find_capability(s, 1, 3), nullptr);
  // The parameter line hangs on the first capability, so it can be reached through number 2 as
  // well as 1.
  EXPECT_EQ(sdp_attr_get_fmtp_payload_type(s, 1, 2, 1), 18);
  // Here 2 picks the second X-cap line, not capability number 2, which would belong to the first
  // line.
  EXPECT_EQ(sdp_attr_get_xcap_first_cap_num(s, 1, 2), 3);
  std::string built = sdp_build_text(s, &rc);
  EXPECT_NE(built.find("a=X-cap: 1 audio RTP/AVP 0 18\r\na=X-cpar: a=fmtp:18 annexb=no\r\na=X-cap: 3 audio RTP/AVP 8\r\n"),
            std::string::npos)
      << built;
  // The parsed line already holds two payload types, so 21 more fill it to 23 and the next one is
  // refused.
  for (int i = 0; i < 21; ++i) EXPECT_EQ(sdp_attr_add_xcap_payload_type(s, 1, 1, 100, SDP_PAYLOAD_NUMERIC), SDP_SUCCESS);
  EXPECT_EQ(sdp_attr_add_xcap_payload_type(s, 1, 1, 100, SDP_PAYLOAD_NUMERIC), SDP_INVALID_PARAMETER);
}

TEST(SdpAttrCap, Lines) {
  // A parameter line with no capability before it is dropped, as is a capability with an
  // unsupported transport or a payload type that is not a number. The X-pc-codec builder puts a
  // space after every codec, the last included.
  const AttrCase cases[] = {
      {"a=X-cpar: a=fmtp:18 annexb=no", false, ""},
      {"a=X-cap: 1 audio AAL2/ITU 0", false, ""},
      {"a=X-cap: 1 audio RTP/AVP xyz", false, ""},
      {"a=cdsc: 1 audio RTP/AVP 0", true, ""},
      {"a=X-pc-codec: 0 8 18", true, "a=X-pc-codec: 0 8 18 "},
      {"a=X-pc-codec: x", false, ""},
  };
  SDP_CHECK_CASES(cases);
}

TEST(SdpAttrCap, ParameterLineCarryingForbiddenOrUnknownAttributeIsDropped) {
  const char* lines[] = {"a=X-cpar: a=sqn:1", "a=X-cpar: a=cdsc:1 audio RTP/AVP 0", "a=X-cpar: a=bogus:1", "a=X-cpar: b=fmtp:18 annexb=no"};
  for (const char* l : lines) {
    SCOPED_TRACE(l);
    sdp_result_code_e rc;
    // A valid capability comes first, so the parameter line has an owner and can only be dropped
    // for its own content.
    SdpPtr sdp = sdp_parse_text(sdp_audio_with(std::string("a=X-cap: 1 audio RTP/AVP 18\r\n") + l), &rc);
    ASSERT_EQ(rc, SDP_SUCCESS);
    // The preset 9 shows that the call really writes 0. The parse itself still succeeds, since a
    // dropped line is not an error.
    uint16_t n = 9;
    EXPECT_EQ(sdp_get_total_attrs(sdp.get(), 1, 1, &n), SDP_SUCCESS);
    EXPECT_EQ(n, 0);
  }
}

TEST(SdpAttrFloor, AccessorLimitsAndRecordsThatBuildNothing) {
  AttrLineResult r = sdp_attr_line("a=sendrecv", "m=application 5000 UDP/BFCP *");
  sdp_description_t* s = r.sdp.get();
  uint16_t fc = 0, ct = 0, cid = 0;
  ASSERT_EQ(sdp_add_new_attr(s, 1, 0, SDP_ATTR_FLOORCTRL, &fc), SDP_SUCCESS);
  ASSERT_EQ(sdp_add_new_attr(s, 1, 0, SDP_ATTR_CONTENT, &ct), SDP_SUCCESS);
  ASSERT_EQ(sdp_add_new_attr(s, 1, 0, SDP_ATTR_X_CONFID, &cid), SDP_SUCCESS);

  EXPECT_EQ(sdp_set_attr_floorctrl_role(s, 1, 0, fc, 4), SDP_INVALID_PARAMETER);
  // Roles 1, 2 and 3 are written as c-only, s-only and c-s in the order they were added. The
  // refusal of a valid role 1 afterwards is therefore about space, while 4 was refused for its
  // value.
  for (uint32_t role = 1; role <= 3; ++role) EXPECT_EQ(sdp_set_attr_floorctrl_role(s, 1, 0, fc, role), SDP_SUCCESS);
  EXPECT_EQ(sdp_set_attr_floorctrl_role(s, 1, 0, fc, 1), SDP_INVALID_PARAMETER);
  EXPECT_EQ(sdp_get_attr_floorctrl_num_floorctrl_role(s, 1, 0, fc), 3);

  // With one stored type, position 1 is the only valid one; 0 and 2 fall on either side of it.
  ASSERT_EQ(sdp_set_attr_content_type(s, 1, 0, ct, 2), SDP_SUCCESS);
  EXPECT_EQ(sdp_get_attr_content_type(s, 1, 0, ct, 1), 2u);
  EXPECT_EQ(sdp_get_attr_content_type(s, 1, 0, ct, 0), (uint32_t)SDP_INVALID_VALUE);
  EXPECT_EQ(sdp_get_attr_content_type(s, 1, 0, ct, 2), (uint32_t)SDP_INVALID_VALUE);

  sdp_result_code_e rc;
  std::string built = sdp_build_text(s, &rc);
  ASSERT_EQ(rc, SDP_SUCCESS);
  EXPECT_NE(built.find("a=floorctrl:c-only s-only c-s\r\n"), std::string::npos) << built;
  EXPECT_EQ(built.find("a=X-confid"), std::string::npos) << "an empty X-confid builds nothing";

  // A 0 role after a valid one: the whole attribute builds nothing.
  sdp_find_attr(s, 1, 0, SDP_ATTR_FLOORCTRL, fc)->attr.floorctrl.role[1] = 0;
  built = sdp_build_text(s, &rc);
  EXPECT_EQ(rc, SDP_SUCCESS);
  EXPECT_EQ(built.find("a=floorctrl"), std::string::npos) << built;
}

// Capability numbers are counted, not read: the numbers in the text do not matter, and a
// parameter line after a dropped capability has nothing to belong to.
TEST(SdpAttrCap, NumbersAreCountedAndParametersNeedAKeptCapability) {
  sdp_result_code_e rc;
  SdpPtr sdp = sdp_parse_text(sdp_audio_with("a=X-cap: 7 audio RTP/AVP 0 18\r\na=X-cap: 9 audio RTP/AVP 8"), &rc);
  ASSERT_EQ(rc, SDP_SUCCESS);
  std::string built = sdp_build_text(sdp.get(), &rc);
  // The first line uses up 1 and 2 for its two payload types, so 7 and 9 in the input become 1 and
  // 3.
  EXPECT_NE(built.find("a=X-cap: 1 audio RTP/AVP 0 18\r\na=X-cap: 3 audio RTP/AVP 8\r\n"), std::string::npos) << built;

  SdpPtr orphan = sdp_parse_text(sdp_audio_with("a=X-cap: 1 audio AAL2/ITU 0\r\na=X-cpar: a=fmtp:18 annexb=no"), &rc);
  ASSERT_EQ(rc, SDP_SUCCESS);
  uint16_t n = 9;
  // Capability 0 is the media line itself: the orphaned fmtp must not end up there as an ordinary
  // attribute.
  sdp_get_total_attrs(orphan.get(), 1, 0, &n);
  EXPECT_EQ(n, 0);
}
