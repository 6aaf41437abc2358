// Text parser and builder: ordering rules, line parsers, end-of-parse validation, the m= line
// and the builder's overflow failure.
#include <cstring>

#include "sipstack/sdp/tests/fakes/sdp_log_capture.h"
#include "sipstack/sdp/tests/sdp_test_util.h"

namespace {
// The lines stand in the order and spelling the builder uses, so the parsed text can be compared
// with the built one character for character. Changing a line here also changes the sizes tried in
// the buffer test.
const char kBasic[] =
    "v=0\r\no=- 123 1 IN IP4 10.0.0.1\r\ns=-\r\nc=IN IP4 10.0.0.1\r\nt=0 0\r\nm=audio 16384 RTP/AVP 0 101\r\n"
    "a=rtpmap:101 telephone-event/8000\r\n";
// A complete session part that parses successfully by itself, so a test can append one more
// session line or a media line and put the result down to that addition.
const char kHead[] = "v=0\r\no=- 1 1 IN IP4 10.0.0.1\r\ns=-\r\nc=IN IP4 10.0.0.1\r\nt=0 0\r\n";
}  // namespace

TEST(SdpParse, BasicDescriptionParsesAndBuildsBackTheSameLines) {
  sdp_result_code_e rc;
  SdpPtr sdp = sdp_parse_text(kBasic, &rc);
  ASSERT_EQ(rc, SDP_SUCCESS);
  EXPECT_EQ(sdp_get_num_media_lines(sdp.get()), 1);
  EXPECT_EQ(sdp_get_media_num_payload_types(sdp.get(), 1), 2);
  EXPECT_EQ(sdp_build_text(sdp.get(), &rc), kBasic);
  EXPECT_EQ(rc, SDP_SUCCESS);
}

TEST(SdpParse, ResultCodesOfWholeTexts) {
  // Several numbers are picked because a wrap would make them acceptable: 65536 cut to 16 bits and
  // 4294967296 cut to 32 bits are both 0, the valid version, and 4294967297 as a TTL would become
  // 1. Rows without an s= line can succeed, while a missing t= line ends in SDP_FAILURE. A t= line
  // is skipped at media level, but a second c= line at session level is an ordering error.
  struct Case {
    const char* name;
    std::string text;
    sdp_result_code_e rc;
  } cases[] = {
      {"first line unknown", "x=1\r\n", SDP_NOT_SDP_DESCRIPTION},
      {"empty", "", SDP_NOT_SDP_DESCRIPTION},
      {"version 1", "v=1\r\n", SDP_INVALID_PARAMETER},
      {"trailing x= line", std::string(kBasic) + "x=1\r\n", SDP_UNRECOGNIZED_TOKEN},
      {"trailing boundary", std::string(kBasic) + "--boundary\r\n", SDP_SUCCESS},
      {"two c= at session", std::string(kHead) + "c=IN IP4 10.0.0.2\r\n", SDP_INVALID_TOKEN_ORDERING},
      {"t= at media level is skipped", std::string(kHead) + "m=audio 1 RTP/AVP 0\r\nt=0 0\r\n", SDP_SUCCESS},
      {"no t=", "v=0\r\no=- 1 1 IN IP4 10.0.0.1\r\nc=IN IP4 10.0.0.1\r\n", SDP_FAILURE},
      {"multicast without mcast address", std::string("v=0\r\no=- 1 1 IN IP4 1.1.1.1\r\nc=IN IP4 10.0.0.1/127\r\nt=0 0\r\n"),
       SDP_INVALID_PARAMETER},
      {"ttl 300", "v=0\r\no=- 1 1 IN IP4 1.1.1.1\r\nc=IN IP4 224.2.1.1/300\r\nt=0 0\r\n", SDP_INVALID_PARAMETER},
      {"address count 0", "v=0\r\no=- 1 1 IN IP4 1.1.1.1\r\nc=IN IP4 224.2.1.1/127/0\r\nt=0 0\r\n", SDP_INVALID_PARAMETER},
      {"port $ not allowed", std::string(kHead) + "m=audio $ RTP/AVP 0\r\n", SDP_INVALID_PARAMETER},
      {"bandwidth modifier X-YZ", std::string(kHead) + "b=X-YZ:5\r\n", SDP_INVALID_PARAMETER},
      {"a= with blanks only", std::string(kHead) + "a=   \r\n", SDP_INVALID_PARAMETER},
      // Numbers that do not fit their field are refused, never wrapped into range.
      {"version 65536", "v=65536\r\n", SDP_INVALID_PARAMETER},
      {"version beyond 32 bits", "v=4294967296\r\n", SDP_INVALID_PARAMETER},
      {"port 65535", std::string(kHead) + "m=audio 65535 RTP/AVP 0\r\n", SDP_SUCCESS},
      {"port 65536", std::string(kHead) + "m=audio 65536 RTP/AVP 0\r\n", SDP_INVALID_PARAMETER},
      {"port beyond 32 bits", std::string(kHead) + "m=audio 99999999999 RTP/AVP 0\r\n", SDP_INVALID_PARAMETER},
      {"port count 65536", std::string(kHead) + "m=audio 5000/65536 RTP/AVP 0\r\n", SDP_INVALID_PARAMETER},
      {"ttl beyond 32 bits", "v=0\r\no=- 1 1 IN IP4 1.1.1.1\r\nc=IN IP4 224.2.1.1/4294967297\r\nt=0 0\r\n", SDP_INVALID_PARAMETER},
      {"address count beyond 32 bits", "v=0\r\no=- 1 1 IN IP4 1.1.1.1\r\nc=IN IP4 224.2.1.1/127/4294967298\r\nt=0 0\r\n",
       SDP_INVALID_PARAMETER},
      // A bandwidth beyond its field is the most the field holds; one beyond 64 bits is a line ignored.
      {"bandwidth 2147483647", std::string(kHead) + "b=AS:2147483647\r\n", SDP_SUCCESS},
      {"bandwidth 2147483648", std::string(kHead) + "b=AS:2147483648\r\n", SDP_SUCCESS},
      {"bandwidth beyond 32 bits", std::string(kHead) + "b=TIAS:4294967296\r\n", SDP_SUCCESS},
      {"bandwidth beyond 64 bits", std::string(kHead) + "b=TIAS:18446744073709551616\r\n", SDP_SUCCESS},
      // Words longer than the 80 characters a field holds are refused, never cut short.
      {"o= name of 80 characters", "v=0\r\no=" + std::string(80, 'n') + " 1 1 IN IP4 10.0.0.1\r\nc=IN IP4 10.0.0.1\r\nt=0 0\r\n",
       SDP_SUCCESS},
      {"o= name of 81 characters", "v=0\r\no=" + std::string(81, 'n') + " 1 1 IN IP4 10.0.0.1\r\nc=IN IP4 10.0.0.1\r\nt=0 0\r\n",
       SDP_INVALID_PARAMETER},
      {"o= session id of 81 digits", "v=0\r\no=- " + std::string(81, '1') + " 1 IN IP4 10.0.0.1\r\n", SDP_INVALID_PARAMETER},
      {"o= address of 81 characters", "v=0\r\no=- 1 1 IN IP4 " + std::string(81, 'h') + "\r\n", SDP_INVALID_PARAMETER},
      {"c= address of 81 characters", "v=0\r\no=- 1 1 IN IP4 1.1.1.1\r\nc=IN IP4 " + std::string(81, 'h') + "\r\nt=0 0\r\n",
       SDP_INVALID_PARAMETER},
      {"c= network type of 81 characters", "v=0\r\no=- 1 1 IN IP4 1.1.1.1\r\nc=" + std::string(81, 'N') + " IP4 1.1.1.1\r\nt=0 0\r\n",
       SDP_INVALID_PARAMETER},
      {"t= start of 81 digits", "v=0\r\no=- 1 1 IN IP4 1.1.1.1\r\nc=IN IP4 1.1.1.1\r\nt=" + std::string(81, '1') + " 0\r\n",
       SDP_INVALID_PARAMETER},
      {"b= modifier of 81 characters", std::string(kHead) + "b=" + std::string(81, 'A') + ":5\r\n", SDP_INVALID_PARAMETER},
      {"k= key of 81 characters", std::string(kHead) + "k=clear:" + std::string(81, 'k') + "\r\n", SDP_INVALID_PARAMETER},
      {"m= media word of 81 characters", std::string(kHead) + "m=" + std::string(81, 'a') + " 5000 RTP/AVP 0\r\n",
       SDP_INVALID_PARAMETER},
      {"m= port word of 81 characters", std::string(kHead) + "m=audio " + std::string(81, '$') + " RTP/AVP 0\r\n",
       SDP_INVALID_PARAMETER},
      {"m= transport of 81 characters", std::string(kHead) + "m=audio 5000 " + std::string(81, 'T') + " 0\r\n",
       SDP_INVALID_PARAMETER},
      {"a= name of 81 characters is dropped", std::string(kHead) + "a=" + std::string(81, 'x') + ":1\r\n", SDP_SUCCESS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sdp_result_code_e rc;
    SdpPtr sdp = sdp_parse_text(c.text, &rc);
    EXPECT_EQ(rc, c.rc) << sdp_get_result_name(rc);
  }
}

// A peer's bandwidth never wraps: a value beyond 32 bits is kept as the most a value holds, and
// one too long for 64 bits is refused with one error line while the rest of the description
// stands, as if the line were not there.
TEST(SdpParse, ABandwidthBeyondItsFieldIsTheMostAndOneBeyond64BitsIsALineIgnored) {
  // Each text has the tested line followed by b=AS:64. Two kept lines mean the tested one is first
  // and supplies the value. One kept line means it was ignored, so the first value is the 64 of
  // the line after it. The row of leading zeros shows that magnitude counts and not the number of
  // digits: it is simply 1.
  struct Case {
    const char* line;
    int32_t value;  // of the media level's first b= line
    int32_t lines;  // b= lines kept at the media level
  } cases[] = {
      {"b=TIAS:2147483647", SDP_MAX_BW_VALUE, 2},
      {"b=TIAS:2147483648", SDP_MAX_BW_VALUE, 2},
      {"b=AS:4294967295", SDP_MAX_BW_VALUE, 2},
      {"b=CT:18446744073709551615", SDP_MAX_BW_VALUE, 2},
      {"b=AS:18446744073709551616", 64, 1},
      {"b=TIAS:000000000000000000000000000000000000000001", 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Set up before the parse and once per row, so the messages searched below belong to this
    // row's line.
    SdpLogCapture log;
    sdp_result_code_e rc;
    SdpPtr sdp = sdp_parse_text(std::string(kHead) + "m=audio 5000 RTP/AVP 0\r\n" + c.line + "\r\nb=AS:64\r\na=ptime:20\r\n", &rc);
    ASSERT_EQ(rc, SDP_SUCCESS);
    EXPECT_EQ(sdp_get_num_bw_lines(sdp.get(), 1), c.lines);
    EXPECT_EQ(sdp_get_bw_value(sdp.get(), 1, 1), c.value);
    // The ptime line comes after both b= lines, so reading 20 proves that parsing went on past a
    // refused bandwidth.
    EXPECT_EQ(sdp_attr_get_simple_u32(sdp.get(), SDP_ATTR_PTIME, 1, 0, 1), 20u);
    const std::string text = log.text();
    const std::string refusal = " Error: b= value 18446744073709551616 does not fit 64 bits, line ignored.";
    const size_t at = text.find(refusal);
    // A single kept line marks the row whose value is refused. Its message must appear once, and a
    // search for a second " Error:" makes sure that no other error, however worded, accompanies
    // it.
    if (c.lines == 1) {
      ASSERT_NE(at, std::string::npos) << text;
      EXPECT_EQ(text.find(refusal, at + 1), std::string::npos) << text;
      EXPECT_EQ(text.find(" Error:", text.find(" Error:") + 1), std::string::npos) << text;
    } else {
      EXPECT_EQ(text.find(" Error:"), std::string::npos) << text;
    }
  }
}

// The parser moves the caller's cursor, and a second v= line ends the first description. The
// cursor must stand exactly at that line, so a caller can go on to parse the next description from
// the same buffer.
TEST(SdpParse, CursorStopsAtSecondDescription) {
  std::string two = std::string(kBasic) + kBasic;
  SdpPtr sdp = sdp_new();
  const char* p = two.c_str();
  ASSERT_EQ(sdp_parse(sdp.get(), &p, (uint16_t)two.size()), SDP_SUCCESS);
  EXPECT_EQ(p, two.c_str() + strlen(kBasic));
}

// The m= line lacks its line feed and is left out, yet the parse succeeds because the session part
// is complete. A caller that forgets the final line feed loses the last line with no error code to
// tell it.
TEST(SdpParse, LastLineWithoutLineFeedIsNotParsed) {
  std::string text = std::string(kHead) + "m=audio 1 RTP/AVP 0";
  sdp_result_code_e rc;
  SdpPtr sdp = sdp_parse_text(text, &rc);
  EXPECT_EQ(rc, SDP_SUCCESS);
  EXPECT_EQ(sdp_get_num_media_lines(sdp.get()), 0);
}

TEST(SdpParse, TextNeedNotBeTerminatedWithinItsLength) {
  // The length ends the text in the middle of a line: nothing past it is read.
  std::string text = std::string(kBasic) + "m=video 5 RTP/AVP 96";
  // A heap block of exactly the text's size, with no terminator, so a read beyond the length would
  // leave the allocation, where a memory checker can catch it. The unfinished m=video line is not
  // counted, which leaves one media line.
  std::unique_ptr<char[]> exact(new char[text.size()]);
  memcpy(exact.get(), text.data(), text.size());
  SdpPtr sdp = sdp_new();
  const char* p = exact.get();
  EXPECT_EQ(sdp_parse(sdp.get(), &p, (uint16_t)text.size()), SDP_SUCCESS);
  EXPECT_EQ(sdp_get_num_media_lines(sdp.get()), 1);
}

// The same unsupported network type has two outcomes. On the o= line it fails the parse; on the c=
// line it is recorded as SDP_NT_UNSUPPORTED, and the caller has to look for that value itself.
TEST(SdpParse, UnsupportedNetworkTypeFailsOwnerButOnlyWarnsConnection) {
  sdp_config_t* conf = sdp_test_config();
  sdp_nettype_supported(conf, SDP_NT_INTERNET, false);
  sdp_result_code_e rc;
  SdpPtr a = sdp_parse_text("v=0\r\no=- 1 1 IN IP4 10.0.0.1\r\n", &rc, conf);
  EXPECT_EQ(rc, SDP_INVALID_PARAMETER);
  // The second text has no o= line, so the owner must be made optional for the c= line to be what
  // is tested.
  sdp_require_owner(conf, false);
  SdpPtr b = sdp_parse_text("v=0\r\nc=IN IP4 10.0.0.1\r\nt=0 0\r\n", &rc, conf);
  EXPECT_EQ(sdp_get_conn_nettype(b.get(), SDP_SESSION_LEVEL), SDP_NT_UNSUPPORTED);
  sdp_test_config();
}

TEST(SdpParse, MulticastConnectionBuildsBack) {
  std::string text = "v=0\r\no=- 1 1 IN IP4 1.1.1.1\r\ns=-\r\nc=IN IP4 224.2.1.1/127/3\r\nt=0 0\r\n";
  sdp_result_code_e rc;
  SdpPtr sdp = sdp_parse_text(text, &rc);
  ASSERT_EQ(rc, SDP_SUCCESS);
  EXPECT_STREQ(sdp_get_conn_address(sdp.get(), SDP_SESSION_LEVEL), "224.2.1.1");
  EXPECT_TRUE(sdp_is_mcast_addr(sdp.get(), SDP_SESSION_LEVEL));
  EXPECT_EQ(sdp_get_mcast_ttl(sdp.get(), SDP_SESSION_LEVEL), 127);
  EXPECT_EQ(sdp_get_mcast_num_of_addresses(sdp.get(), SDP_SESSION_LEVEL), 3);
  EXPECT_EQ(sdp_build_text(sdp.get(), &rc), text);
}

// A bad payload type costs only itself: "0 65536 8" keeps two entries. A list of thirty is cut to
// the first 23 and still succeeds. A bad port, in contrast, fails the parse and leaves no port to
// read at level 1. For udptl the word t38 counts as a payload, while 0 parses but adds none.
TEST(SdpParse, MediaLineCases) {
  struct Case {
    const char* line;
    sdp_result_code_e rc;
    int payloads;
    int32_t port;
  } cases[] = {
      {"m=audio 5000/2 RTP/AVP 0", SDP_SUCCESS, 1, 5000},
      {"m=image 5000 udptl t38", SDP_SUCCESS, 1, 5000},
      {"m=image 5000 udptl 0", SDP_SUCCESS, 0, 5000},
      {"m=audio 5000 RTP/AVP 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29", SDP_SUCCESS, 23, 5000},
      {"m=application 5000 UDP/BFCP *", SDP_SUCCESS, 1, 5000},
      {"m=audio 65535 RTP/AVP 0", SDP_SUCCESS, 1, 65535},
      // A payload type that does not fit an entry is refused; the rest of the list stays.
      {"m=audio 5000 RTP/AVP 0 65536 8", SDP_SUCCESS, 2, 5000},
      {"m=audio 5000 RTP/AVP 0 99999999999 8", SDP_SUCCESS, 2, 5000},
      {"m=audio 5000 RTP/AVP 0 123456789012345678901234567890123456789012345678901234567890123456789012345678901 8", SDP_SUCCESS, 2,
       5000},
      {"m=audio 99999999999 RTP/AVP 0", SDP_INVALID_PARAMETER, 0, SDP_INVALID_VALUE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    sdp_result_code_e rc;
    SdpPtr sdp = sdp_parse_text(std::string(kHead) + c.line + "\r\n", &rc);
    EXPECT_EQ(rc, c.rc);
    EXPECT_EQ(sdp_get_media_num_payload_types(sdp.get(), 1), c.payloads);
    EXPECT_EQ(sdp_get_media_portnum(sdp.get(), 1), c.port);
  }
}

// A stream whose transport we do not know must not sink the call: it stays a media line of
// unsupported transport that an answer can refuse with port 0.
TEST(SdpParse, UnknownTransportKeepsTheMediaLine) {
  const char* transports[] = {"RTP/AVPF", "RTP/SAVPF", "TCP/BFCP", "UDP/TLS/RTP/SAVPF"};
  for (const char* t : transports) {
    SCOPED_TRACE(t);
    std::string text = std::string(kHead) + "m=audio 5000 RTP/AVP 0\r\nm=video 5002 " + t + " 96 97\r\na=rtpmap:96 VP8/90000\r\n";
    sdp_result_code_e rc;
    SdpPtr sdp = sdp_parse_text(text, &rc);
    ASSERT_EQ(rc, SDP_SUCCESS);
    ASSERT_EQ(sdp_get_num_media_lines(sdp.get()), 2);
    // The type alone cannot tell these transports apart, since each reads as
    // SDP_TRANSPORT_UNSUPPORTED. The word from the line is kept beside it, and it is what has to
    // be written back.
    EXPECT_EQ(sdp_get_media_transport(sdp.get(), 2), SDP_TRANSPORT_UNSUPPORTED);
    EXPECT_STREQ(sdp_get_media_transport_name(sdp.get(), 2), t);
    EXPECT_EQ(sdp_get_media_portnum(sdp.get(), 2), 5002);
    // The line was parsed and kept although it is not valid, so code that walks the media lines
    // must check validity before using one and still count it, or the answer's lines no longer
    // match the offer's.
    EXPECT_FALSE(sdp_media_line_valid(sdp.get(), 2));
    // Refusing the stream: port 0, same transport word.
    sdp_set_media_portnum(sdp.get(), 2, 0);
    std::string built = sdp_build_text(sdp.get(), &rc);
    EXPECT_EQ(rc, SDP_SUCCESS);
    // The payload list must survive as well: 96 and 97 are written back although the transport
    // they belong to is unknown.
    EXPECT_NE(built.find(std::string("m=video 0 ") + t + " 96 97\r\n"), std::string::npos) << built;
  }
}

// Here the media type is unknown as well as the transport, and the format is a bare *. Both words
// and the format have to come back unchanged, with only the port altered.
TEST(SdpParse, UnknownMediaTypeAndTransportKeepTheirWords) {
  std::string text = std::string(kHead) + "m=audio 5000 RTP/AVP 0\r\nm=message 7394 TCP/MSRP *\r\n";
  sdp_result_code_e rc;
  SdpPtr sdp = sdp_parse_text(text, &rc);
  ASSERT_EQ(rc, SDP_SUCCESS);
  EXPECT_EQ(sdp_get_media_type(sdp.get(), 2), SDP_MEDIA_UNSUPPORTED);
  EXPECT_STREQ(sdp_get_media_type_name(sdp.get(), 2), "message");
  sdp_set_media_portnum(sdp.get(), 2, 0);
  std::string built = sdp_build_text(sdp.get(), &rc);
  EXPECT_EQ(rc, SDP_SUCCESS);
  EXPECT_NE(built.find("m=message 0 TCP/MSRP *\r\n"), std::string::npos) << built;
}

TEST(SdpBuild, TooSmallBufferIsAFailureNeverATruncatedText) {
  sdp_result_code_e rc;
  SdpPtr sdp = sdp_parse_text(kBasic, &rc);
  ASSERT_EQ(rc, SDP_SUCCESS);
  // The sizes run up to the length of the text itself, which still fails because the terminator
  // needs one byte more.
  for (size_t size = 1; size <= strlen(kBasic); ++size) {
    SCOPED_TRACE(size);
    std::string buf(size, 'Z');
    char* p = &buf[0];
    EXPECT_EQ(sdp_build(sdp.get(), &p, (uint16_t)size), SDP_POTENTIAL_SDP_OVERFLOW);
    EXPECT_LE(p, &buf[0] + size);
    // Even after an overflow the buffer holds a terminator inside its bounds, so treating it as a
    // C string stays within it. The result code still has to be checked, as the text is
    // incomplete.
    EXPECT_NE(memchr(buf.data(), '\0', size), nullptr);
  }
  // One byte for the terminator beyond the text is enough, so the builder must not ask for spare
  // room.
  std::string exact(strlen(kBasic) + 1, 'Z');
  char* p = &exact[0];
  EXPECT_EQ(sdp_build(sdp.get(), &p, (uint16_t)exact.size()), SDP_SUCCESS);
}

TEST(SdpBuild, VersionRules) {
  SdpPtr sdp = sdp_new();
  // Owner and time lines are made optional first, so the version is what decides the results
  // below.
  sdp_require_owner(sdp->conf_p, false);
  sdp_require_timespec(sdp->conf_p, false);
  sdp_set_version(sdp.get(), (uint16_t)0);
  // Written directly into the field, SDP_INVALID_VALUE marks the version as not set. While a
  // version is required the build fails with SDP_INVALID_PARAMETER; once it is optional the line
  // is left out, and this empty description builds to an empty text.
  sdp->version = (uint32_t)SDP_INVALID_VALUE;
  sdp_result_code_e rc;
  sdp_build_text(sdp.get(), &rc);
  EXPECT_EQ(rc, SDP_INVALID_PARAMETER);
  sdp_require_version(sdp->conf_p, false);
  EXPECT_EQ(sdp_build_text(sdp.get(), &rc), "");
  sdp_test_config();
}

TEST(SdpParse, BandwidthEncryptionAndInfoLines) {
  std::string text = std::string(kHead) + "b=AS\r\nk=prompt\r\nm=audio 1 RTP/AVP 0\r\ni=info\r\nb=TIAS:64000\r\nk=clear:secret\r\n";
  sdp_result_code_e rc;
  SdpPtr sdp = sdp_parse_text(text, &rc);
  ASSERT_EQ(rc, SDP_SUCCESS);
  EXPECT_EQ(sdp_get_bw_modifier(sdp.get(), SDP_SESSION_LEVEL, 1), SDP_BW_MODIFIER_AS);
  // A b= line with no value is accepted and reads as 0, so it comes back as b=AS:0 and not in the
  // form it had.
  EXPECT_EQ(sdp_get_bw_value(sdp.get(), SDP_SESSION_LEVEL, 1), 0);
  EXPECT_EQ(sdp_get_bw_value(sdp.get(), 1, 1), 64000);
  EXPECT_EQ(sdp_get_encryption_method(sdp.get(), SDP_SESSION_LEVEL), SDP_ENCRYPT_PROMPT);
  EXPECT_STREQ(sdp_get_encryption_key(sdp.get(), 1), "secret");
  std::string built = sdp_build_text(sdp.get(), &rc);
  // The builder uses its own order: the session's b= line came after t= in the input and is
  // written before it. The i= line is accepted but not written, so the media level goes straight
  // from m= to b=. Text with such lines therefore does not come back identical.
  EXPECT_NE(built.find("b=AS:0\r\nt=0 0\r\nk=prompt\r\nm=audio 1 RTP/AVP 0\r\nb=TIAS:64000\r\nk=clear:secret\r\n"),
            std::string::npos)
      << built;
}

// An AAL2 line may carry several profiles, each with its own payload list: 0 and 8 belong to the
// first, 18 to the second. The transport also decides how the port field is read: 7/8 before ces10
// is VPI 7 and VCI 8, whereas 5000/2 before RTP/AVP gives port 5000.
TEST(SdpParse, Aal2ProfilesAndAtmPortFormats) {
  sdp_result_code_e rc;
  SdpPtr sdp = sdp_parse_text(std::string(kHead) + "m=audio 5000 AAL2/ITU 0 8 AAL2/ATMF 18\r\nm=audio 7/8 ces10 0\r\n", &rc);
  ASSERT_EQ(rc, SDP_SUCCESS);
  EXPECT_EQ(sdp_get_media_num_profiles(sdp.get(), 1), 2);
  EXPECT_EQ(sdp_get_media_profile(sdp.get(), 1, 2), SDP_TRANSPORT_AAL2_ATMF);
  EXPECT_EQ(sdp_get_media_profile_num_payload_types(sdp.get(), 1, 1), 2);
  EXPECT_EQ(sdp_get_media_vpi(sdp.get(), 2), 7);
  EXPECT_EQ(sdp_get_media_vci(sdp.get(), 2), 8u);
  std::string built = sdp_build_text(sdp.get(), &rc);
  EXPECT_EQ(rc, SDP_SUCCESS);
  // The AAL2 line is written with a blank after its last payload type and the ces10 line without
  // one, so the expected text has to include it.
  EXPECT_NE(built.find("m=audio 5000 AAL2/ITU 0 8 AAL2/ATMF 18 \r\nm=audio 7/8 ces10 0\r\n"), std::string::npos) << built;
}

// Eighty characters is the most these fields hold, and the 81-character rows of the result table
// cover the refusal just above it. Comparing the getters and the rebuilt text shows that no last
// character is lost to the terminator.
TEST(SdpParse, FieldsOfEightyCharactersAreKeptWhole) {
  const std::string name(80, 'n'), addr(80, 'h');
  const std::string text = "v=0\r\no=" + name + " 1 1 IN IP4 10.0.0.1\r\ns=-\r\nc=IN IP4 " + addr + "\r\nt=0 0\r\n";
  sdp_result_code_e rc;
  SdpPtr sdp = sdp_parse_text(text, &rc);
  ASSERT_EQ(rc, SDP_SUCCESS);
  EXPECT_EQ(sdp_get_owner_username(sdp.get()), name);
  EXPECT_EQ(sdp_get_conn_address(sdp.get(), SDP_SESSION_LEVEL), addr);
  EXPECT_EQ(sdp_build_text(sdp.get(), &rc), text);
}

// Every refusal says what was refused and why; a long number shows its start only.
TEST(SdpParse, RefusedTokensAndDroppedPayloadsAreLogged) {
  // Rows whose parse fails, like the bad port, stand beside rows whose parse succeeds, like the
  // long payload list, so the result code is left unchecked and only the message counts. The list
  // has 30 types: 23 are kept and 7 dropped. The name of 10000 characters still leaves the whole
  // text within the 16-bit length that sdp_parse takes.
  struct Case {
    const char* name;
    std::string text;
    const char* logged;
  } cases[] = {
      {"port", std::string(kHead) + "m=audio 99999999999 RTP/AVP 0\r\n",
       " Error: m= port field 99999999999 is larger than 65535, the most its field holds, refused."},
      {"long number", std::string(kHead) + "m=audio 5000 RTP/AVP 0 " + std::string(30, '9') + "\r\n",
       " Error: payload type 999999999999999999999999... is larger than 65535, the most its field holds, refused."},
      {"encoding name", std::string(kHead) + "m=audio 5000 RTP/AVP 96\r\na=rtpmap:96 " + std::string(10000, 'e') + "/8000\r\n",
       " Error: encoding name of 10000 characters is longer than the 80 its field holds, refused."},
      {"owner name", "v=0\r\no=" + std::string(81, 'n') + " 1 1 IN IP4 10.0.0.1\r\n",
       " Error: o= user name of 81 characters is longer than the 80 its field holds, refused."},
      {"payload list", std::string(kHead) + "m=audio 5000 RTP/AVP 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29\r\n",
       " Warning: Too many payload types found, kept the first 23 and dropped 7."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SdpLogCapture log;
    sdp_result_code_e rc;
    SdpPtr sdp = sdp_parse_text(c.text, &rc);
    // The message may stand anywhere in the captured log, so further messages from the same parse
    // do not fail the row.
    EXPECT_TRUE(log.contains(c.logged)) << log.text();
  }
}
