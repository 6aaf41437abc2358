// Token helpers: words, numbers, the choose token, fixed-point numbers and range checks.
#include <cstring>
#include <thread>
#include <type_traits>
#include <vector>

#include "sipstack/sdp/sdp_private.h"
#include "sipstack/sdp/tests/sdp_test_util.h"

TEST(SdpToken, Helpers) {
  sdp_result_code_e r;
  const char* end;
  sdp_getnextnumtok("12a", &end, " \t", &r);
  EXPECT_EQ(r, SDP_FAILURE);
  EXPECT_EQ(sdp_getnextnumtok(" 42 x", &end, " \t", &r), 42u);
  EXPECT_EQ(r, SDP_SUCCESS);
  const char* text = "$/5";
  EXPECT_TRUE(sdp_getchoosetok(text, &end, "/", &r));
  EXPECT_EQ(*end, '5');
  EXPECT_EQ(sdp_getnextfloattok("1.5", &end, 2, " ", &r), 15u);
  EXPECT_EQ(sdp_getnextfloattok("12.5", &end, 2, " ", &r), 12u);
  EXPECT_EQ(sdp_getnextfloattok("1", &end, 2, " ", &r), 10u);
  bool null_ind;
  EXPECT_EQ(sdp_getnextnumtok_or_null(" - 5", &end, " ", &null_ind, &r), 0u);
  EXPECT_TRUE(null_ind);
  char tok[SDP_MAX_STRING_LEN + 1];
  sdp_getnextstrtok("abc\r\ndef", tok, sizeof tok, " ", &r);
  EXPECT_STREQ(tok, "abc");
  sdp_getnextstrtok("\r\ndef", tok, sizeof tok, " ", &r);
  EXPECT_EQ(r, SDP_FAILURE);
  std::string longtok(100, 'x');
  end = sdp_getnextstrtok(longtok.c_str(), tok, sizeof tok, " ", &r);
  EXPECT_EQ(strlen(tok), 80u);
  EXPECT_EQ(end, longtok.c_str() + 80);
  sdp_getnextstrtok_noskip(",,x", tok, sizeof tok, ",", &r);
  EXPECT_EQ(r, SDP_SUCCESS);
  EXPECT_STREQ(tok, "");
}

TEST(SdpToken, CheckRange) {
  SdpPtr sdp = sdp_new();
  uint32_t v;
  EXPECT_FALSE(sdp_checkrange(sdp.get(), "4294967296", &v));
  EXPECT_TRUE(sdp_checkrange(sdp.get(), "4294967295", &v));
  EXPECT_EQ(v, 4294967295u);
  EXPECT_TRUE(sdp_checkrange(sdp.get(), "42abc", &v));
  EXPECT_EQ(v, 42u);
  EXPECT_FALSE(sdp_checkrange(sdp.get(), "-1", &v));
  EXPECT_FALSE(sdp_checkrange(sdp.get(), "", &v));
}

// The configuration is shared by every task that parses or builds; its counters are atomic.
TEST(SdpConfig, CountersAreSharedSafely) {
  static_assert(std::is_same<decltype(sdp_config_t::num_parses), std::atomic<uint32_t>>::value, "atomic counter");
  sdp_config_t* conf = sdp_test_config();
  for (int d = 0; d < SDP_MAX_DEBUG_TYPES; ++d) sdp_appl_debug(conf, (sdp_debug_e)d, false);
  const std::string text = "v=0\r\no=- 1 1 IN IP4 1.1.1.1\r\ns=-\r\nc=IN IP4 1.1.1.1\r\nt=0 0\r\nm=audio 1 RTP/AVP 0\r\n";
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 250; ++i) {
        sdp_result_code_e rc;
        SdpPtr sdp = sdp_parse_text(text, &rc, conf);
        sdp_build_text(sdp.get(), &rc);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(conf->num_parses.load(), 1000u);
  EXPECT_EQ(conf->num_builds.load(), 1000u);
  sdp_test_config();
}
