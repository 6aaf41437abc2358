// The builders' writer: the same result and the same bytes as vsnprintf for every piece the
// builders write, whole or cut at any room, and the cut never moves the cursor past the buffer.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "sipstack/sdp/sdp_private.h"
#include "sipstack/sdp/tests/fakes/sdp_log_capture.h"
#include "sipstack/sdp/tests/sdp_test_util.h"

namespace {
int ours(char* out, size_t room, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = sdp_vformat(out, room, fmt, ap);
  va_end(ap);
  return n;
}
int reference(char* out, size_t room, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(out, room, fmt, ap);
  va_end(ap);
  return n;
}

// Runs one piece through both at every room from 0 to past its length.
#define SDP_CHECK_FORMAT(...)                                                             \
  do {                                                                                    \
    char probe[256];                                                                      \
    const int whole = reference(probe, sizeof probe, __VA_ARGS__);                       \
    for (size_t room = 0; room <= (size_t)whole + 2; ++room) {                            \
      char a[256], b[256];                                                                \
      memset(a, 'Z', sizeof a);                                                           \
      memset(b, 'Z', sizeof b);                                                           \
      SCOPED_TRACE(room);                                                                 \
      EXPECT_EQ(ours(a, room, __VA_ARGS__), reference(b, room, __VA_ARGS__));             \
      EXPECT_EQ(memcmp(a, b, sizeof a), 0) << std::string(a, strnlen(a, sizeof a));      \
    }                                                                                     \
  } while (0)
}  // namespace

TEST(SdpWriter, PiecesMatchVsnprintfWholeAndCut) {
  SDP_CHECK_FORMAT("a=%s:%u %s/%u\r\n", "rtpmap", 96u, "opus", 48000u);
  SDP_CHECK_FORMAT("b=%s:%d\r\n", "AS", -2147483647 - 1);
  SDP_CHECK_FORMAT("%d %d %d", 0, 2147483647, -7);
  SDP_CHECK_FORMAT("%u %u", 0u, 4294967295u);
  SDP_CHECK_FORMAT("%.*s.%s", 3, "12345", "67");
  SDP_CHECK_FORMAT("%.*s|", -1, "whole");
  SDP_CHECK_FORMAT("%.*s|", 10, "short");
  SDP_CHECK_FORMAT("100%% of %s", "it");
  SDP_CHECK_FORMAT("%s", "");
  SDP_CHECK_FORMAT("plain text only");
  SDP_CHECK_FORMAT("");
  // Conversions the builders do not use are handed to vsnprintf whole.
  SDP_CHECK_FORMAT("%05u/%x/%lu %s", 42u, 255u, 123456789ul, "tail");
}

TEST(SdpWriter, AppendStopsAtTheBufferEndAndMarksTheBuild) {
  SdpPtr sdp = sdp_new();
  char buf[8];
  char* p = buf;
  EXPECT_TRUE(sdp_append(sdp.get(), &p, buf + sizeof buf, "v=%u", 0u));
  EXPECT_EQ(p, buf + 3);
  EXPECT_FALSE(sdp->build_overflow);
  EXPECT_FALSE(sdp_append(sdp.get(), &p, buf + sizeof buf, "%s", "toolong"));
  EXPECT_EQ(p, buf + sizeof buf - 1);
  EXPECT_STREQ(buf, "v=0tool");
  EXPECT_TRUE(sdp->build_overflow);
}

// The library's own debug lines come out exactly as the stack's buginf writes them, cut at the
// same length.
TEST(SdpWriter, DebugLinesMatchTheStackLogger) {
  const std::string long_word(2000, 'w');
  std::string ours_text, stack_text;
  {
    SdpLogCapture log;
    sdp_buginf("%s loop processing - cur_token:%s", "nack", "pli");
    sdp_buginf("%s Parsed bw type %s, value %d", "[sdp]", "AS", -5);
    sdp_buginf("%s %s", "[sdp]", long_word.c_str());
    sdp_buginf("%s ttl= %lu", "x", 7ul);
    ours_text = log.text();
  }
  {
    SdpLogCapture log;
    buginf("%s loop processing - cur_token:%s", "nack", "pli");
    buginf("%s Parsed bw type %s, value %d", "[sdp]", "AS", -5);
    buginf("%s %s", "[sdp]", long_word.c_str());
    buginf("%s ttl= %lu", "x", 7ul);
    stack_text = log.text();
  }
  EXPECT_EQ(ours_text, stack_text);
  EXPECT_NE(ours_text.find("nack loop processing - cur_token:pli\n"), std::string::npos);
}
