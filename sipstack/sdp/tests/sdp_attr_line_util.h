#pragma once
// Parses one a= line at media level 1 and gives back what the builder writes for it.
#include "sipstack/sdp/tests/sdp_test_util.h"

struct AttrLineResult {
  SdpPtr sdp;
  uint16_t count = 0;     // attributes kept at media level 1
  std::string rebuilt;    // the a= lines written for media level 1
};

inline AttrLineResult sdp_attr_line(const std::string& line, const std::string& media = "m=audio 5000 RTP/AVP 0 8 18 96 97 101") {
  AttrLineResult r;
  sdp_result_code_e rc;
  r.sdp = sdp_parse_text(sdp_with_media_attr(media, line), &rc);
  EXPECT_EQ(rc, SDP_SUCCESS) << line;
  sdp_get_total_attrs(r.sdp.get(), 1, 0, &r.count);
  std::string built = sdp_build_text(r.sdp.get(), &rc);
  EXPECT_EQ(rc, SDP_SUCCESS);
  size_t m = built.find(media + "\r\n");
  if (m != std::string::npos) r.rebuilt = built.substr(m + media.size() + 2);
  return r;
}

// Table row: the line, whether it is kept, and what it builds back as ("" = the same line).
struct AttrCase {
  const char* line;
  bool kept;
  const char* rebuilt;
};

inline void sdp_check_attr_cases(const AttrCase* cases, size_t n, const std::string& media = "m=audio 5000 RTP/AVP 0 8 18 96 97 101") {
  for (size_t i = 0; i < n; ++i) {
    const AttrCase& c = cases[i];
    SCOPED_TRACE(c.line);
    AttrLineResult r = sdp_attr_line(c.line, media);
    EXPECT_EQ(r.count, c.kept ? 1 : 0);
    if (c.kept) {
      EXPECT_EQ(r.rebuilt, std::string(*c.rebuilt ? c.rebuilt : c.line) + "\r\n");
    }
  }
}
#define SDP_CHECK_CASES(arr, ...) sdp_check_attr_cases(arr, sizeof(arr) / sizeof(arr[0]), ##__VA_ARGS__)
