// Real descriptions (RFC 4566, RFC 3264, RFC 4317 examples, user-agent offers) parse, build,
// and our text parses again to the same text.
#include "sipstack/sdp/tests/sdp_corpus_util.h"
#include "sipstack/sdp/tests/sdp_test_util.h"

class SdpCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(SdpCorpus, ParsesBuildsAndBuildsBackTheSame) {
  std::string original = sdp_read_file(sdp_corpus_dir() + "/" + GetParam());
  ASSERT_FALSE(original.empty());
  sdp_result_code_e rc;
  SdpPtr first = sdp_parse_text(original, &rc);
  ASSERT_EQ(rc, SDP_SUCCESS) << sdp_get_result_name(rc);
  std::string built = sdp_build_text(first.get(), &rc);
  ASSERT_EQ(rc, SDP_SUCCESS);
  SdpPtr second = sdp_parse_text(built, &rc);
  ASSERT_EQ(rc, SDP_SUCCESS) << built;
  EXPECT_EQ(sdp_get_num_media_lines(second.get()), sdp_get_num_media_lines(first.get()));
  EXPECT_EQ(sdp_build_text(second.get(), &rc), built);
  for (uint16_t level = 1; level <= sdp_get_num_media_lines(first.get()); ++level) {
    uint16_t a = 0, b = 0;
    sdp_get_total_attrs(first.get(), level, 0, &a);
    sdp_get_total_attrs(second.get(), level, 0, &b);
    EXPECT_EQ(a, b) << "level " << level;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, SdpCorpus, ::testing::ValuesIn(sdp_corpus_files()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string n = info.param.substr(0, info.param.size() - 4);
                           for (char& c : n)
                             if (!isalnum((unsigned char)c)) c = '_';
                           return n;
                         });
