// Real descriptions (RFC 4566, RFC 3264, RFC 4317 examples, user-agent offers) parse, build,
// and our text parses again to the same text.
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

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

// The parser takes the caller's text as const: it must read it without ever writing to it. The
// text sits in a read-only page, right at the page's end so that nothing past its length can be
// read either; any write or overread faults.
TEST_P(SdpCorpus, ParsesFromReadOnlyMemory) {
  std::string original = sdp_read_file(sdp_corpus_dir() + "/" + GetParam());
  ASSERT_FALSE(original.empty());
  const size_t page = (size_t)sysconf(_SC_PAGESIZE);
  const size_t size = (original.size() + page - 1) / page * page;
  void* map = mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  char* base = static_cast<char*>(map);
  char* text = base + size - original.size();
  memcpy(text, original.data(), original.size());
  ASSERT_EQ(mprotect(base, size, PROT_READ), 0);
  ASSERT_EQ(mprotect(base + size, page, PROT_NONE), 0);
  SdpPtr sdp = sdp_new();
  const char* p = text;
  EXPECT_EQ(sdp_parse(sdp.get(), &p, (uint16_t)original.size()), SDP_SUCCESS);
  EXPECT_EQ(memcmp(text, original.data(), original.size()), 0);
  munmap(map, size + page);
}

INSTANTIATE_TEST_SUITE_P(Files, SdpCorpus, ::testing::ValuesIn(sdp_corpus_files()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string n = info.param.substr(0, info.param.size() - 4);
                           for (char& c : n)
                             if (!isalnum((unsigned char)c)) c = '_';
                           return n;
                         });
