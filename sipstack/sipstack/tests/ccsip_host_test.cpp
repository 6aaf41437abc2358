// Host checks of URIs and Via headers, and the SDP glue's pair of descriptions.

#include "sipstack/sipstack/ccsip_host.h"

#include <string>

#include "sipstack/sipstack/ccsip_sdp.h"
#include "sipstack/sipstack/tests/sip_test_util.h"

// Checks which host texts are accepted, and how a pair of session descriptions is created, filled,
// written and freed. In a pair, the destination side holds what was received and the source side
// is what gets written out. A pair can lose one side and live on; its pointer becomes null once
// both sides are gone. The SDP tests need the library initialised first, which their fixture does
// once for the whole suite.
TEST(SipHost, Acceptance) {
  // Addresses are expected bare, so an IPv6 address in brackets is refused. An empty label is
  // skipped in the middle of a name, but a dot at either end is refused.
  struct Case {
    const char* text;
    bool acceptable;
  } const cases[] = {
      {"192.0.2.1", true},
      {"0.0.0.0", true},
      {"2001:db8::1", true},
      {"::1", true},
      {"host.example.com", true},
      {"a-b.c-d.example", true},
      {"1host.example", true},
      {"999.1.1.1", true},  // judged as a name of digit labels
      {"localhost", true},
      {"a..b", true},  // empty labels are skipped
      {"-host.example", false},
      {"host-.example", false},
      {"host_name.example", false},
      {"host.example.", false},
      {".host", false},
      {"ho st", false},
      {"", false},
      {"[2001:db8::1]", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(sipSPI_validate_ip_addr_name(c.text), c.acceptable);
  }
  EXPECT_FALSE(sipSPI_validate_ip_addr_name(nullptr));
  EXPECT_TRUE(sipSPI_validate_hostname("2001:db8::1"));
  EXPECT_TRUE(sipSPICheckDomainToken("a-1"));
  // A single label is judged more strictly than a whole name: an empty one fails here, though
  // "a..b" passes above.
  EXPECT_FALSE(sipSPICheckDomainToken("a-"));
  EXPECT_FALSE(sipSPICheckDomainToken(""));
}

namespace {

// The tests read these values back: session id 123, one media line, port 49170 with payloads 0 and
// 8.
const char kOffer[] =
    "v=0\r\no=- 123 456 IN IP4 192.0.2.10\r\ns=-\r\nc=IN IP4 192.0.2.10\r\nt=0 0\r\n"
    "m=audio 49170 RTP/AVP 0 8\r\na=rtpmap:0 PCMU/8000\r\na=rtpmap:8 PCMA/8000\r\n";

class SipSdpGlue : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(sip_sdp_init(), 1); }
};

}  // namespace

TEST_F(SipSdpGlue, PairLifeAndWriting) {
  sdp_src_dest_pair_t* pair = nullptr;
  sipsdp_src_dest_create(SIPSDP_DEST, &pair);
  ASSERT_NE(pair, nullptr);
  // Starting from 99 proves that a failed write sets the length to 0 and does not just leave it
  // alone.
  uint32_t length = 99;
  EXPECT_EQ(sipsdp_write_to_buf(pair, &length), nullptr);  // no source description
  EXPECT_EQ(length, 0u);
  sipsdp_src_dest_free(SIPSDP_DEST, &pair);
  EXPECT_EQ(pair, nullptr);

  // The size leaves out the terminating NUL. Passing no pair makes the call create one, which the
  // caller then owns.
  pair = sipsdp_create_from_buf(kOffer, sizeof(kOffer) - 1, nullptr);
  ASSERT_NE(pair, nullptr);
  ASSERT_NE(pair->dest_sdp, nullptr);
  EXPECT_EQ(sdp_get_num_media_lines(pair->dest_sdp), 1);
  EXPECT_STREQ(sdp_get_owner_sessionid(pair->dest_sdp), "123");
  // The received description is also a valid local one: parse it into the source and write.
  const char* cursor = kOffer;
  ASSERT_EQ(sdp_parse(pair->src_sdp, &cursor, sizeof(kOffer) - 1), SDP_SUCCESS);
  char* text = sipsdp_write_to_buf(pair, &length);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(strlen(text), length);
  EXPECT_NE(std::string(text).find("m=audio 49170 RTP/AVP 0 8"), std::string::npos);
  // The written text belongs to the caller and is released separately from the pair.
  zpr_free(text);
  sipsdp_src_dest_free(SIPSDP_SRC, &pair);
  ASSERT_NE(pair, nullptr);  // the destination is still there
  sipsdp_free(&pair);
  EXPECT_EQ(pair, nullptr);
}

TEST_F(SipSdpGlue, ParseFailureFreesOnlyWhatItMade) {
  const char bad[] = "v=9\r\nnonsense\r\n";
  EXPECT_EQ(sipsdp_create_from_buf(bad, sizeof(bad) - 1, nullptr), nullptr);
  // With no pair given, a failed parse returns null and leaves nothing to free. With the caller's
  // pair it also returns null, but frees only the destination it had made, so the caller must
  // still free the pair.
  sdp_src_dest_pair_t* pair = sipsdp_info_create();
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(sipsdp_create_from_buf(bad, sizeof(bad) - 1, pair), nullptr);
  EXPECT_EQ(pair->dest_sdp, nullptr);  // the caller's pair stays valid
  sipsdp_free(&pair);
  EXPECT_EQ(sipsdp_create_from_buf(nullptr, 0, nullptr), nullptr);
}

TEST_F(SipSdpGlue, OverflowIsAFailure) {
  // A description that cannot be built into 4,096 bytes is not sent cut short.
  std::string big = "v=0\r\no=- 1 1 IN IP4 192.0.2.10\r\ns=-\r\nc=IN IP4 192.0.2.10\r\nt=0 0\r\n"
                    "m=audio 49170 RTP/AVP 0\r\n";
  // Each line takes 31 to 33 bytes, so 200 of them add 6,490 bytes: well past 4,096, yet small
  // enough for the 16-bit length passed to the parser.
  for (int i = 0; i < 200; ++i) big += "a=label:" + std::string(20, 'x') + std::to_string(i) + "\r\n";
  sdp_src_dest_pair_t* pair = nullptr;
  sipsdp_src_dest_create(SIPSDP_SRC, &pair);
  ASSERT_NE(pair, nullptr);
  const char* cursor = big.c_str();
  if (sdp_parse(pair->src_sdp, &cursor, static_cast<uint16_t>(big.size())) != SDP_SUCCESS) {
    // GTEST_SKIP returns from the test at once, so the pair has to be freed before it.
    sipsdp_free(&pair);
    GTEST_SKIP() << "the SDP library does not take the padding attribute";
  }
  uint32_t length = 1;
  EXPECT_EQ(sipsdp_write_to_buf(pair, &length), nullptr);
  EXPECT_EQ(length, 0u);
  sipsdp_free(&pair);
}
