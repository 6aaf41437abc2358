// Token helpers: words, numbers, the choose token, fixed-point numbers and range checks.
#include <cctype>
#include <random>
#include <cstring>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "sipstack/sdp/sdp_private.h"
#include "sipstack/sdp/tests/sdp_test_util.h"

// Runs the SDP parser's lowest-level readers on short literal strings, with no whole description
// around them. The token readers give back a value, a result code and an end pointer, so the tests
// look at all three: a caller reads on from the end pointer even after a refusal. Lookups and
// comparisons are checked for exact matches and for near misses. The block-wise search and
// comparison are held against plain reference versions on seeded random input, and the last test
// parses and builds from several threads over one shared configuration.
TEST(SdpToken, Helpers) {
  sdp_result_code_e r;
  const char* end;
  sdp_getnextnumtok("12a", &end, " \t", &r);
  EXPECT_EQ(r, SDP_FAILURE);
  EXPECT_EQ(sdp_getnextnumtok(" 42 x", &end, " \t", &r), 42u);
  EXPECT_EQ(r, SDP_SUCCESS);
  // The end pointer lands past the delimiter, not on it: for "$/5" it points at the 5, ready for
  // the next number.
  const char* text = "$/5";
  EXPECT_TRUE(sdp_getchoosetok(text, &end, "/", &r));
  EXPECT_EQ(*end, '5');
  // The number comes back without its point and fitted to two digits: 1.5 gives 15, 1 is filled up
  // to 10, and 12.5 loses its fraction and gives 12.
  EXPECT_EQ(sdp_getnextfloattok("1.5", &end, 2, " ", &r), 15u);
  EXPECT_EQ(sdp_getnextfloattok("12.5", &end, 2, " ", &r), 12u);
  EXPECT_EQ(sdp_getnextfloattok("1", &end, 2, " ", &r), 10u);
  bool null_ind;
  // A dash stands for null and also returns 0, so the flag alone tells it from a real zero.
  EXPECT_EQ(sdp_getnextnumtok_or_null(" - 5", &end, " ", &null_ind, &r), 0u);
  EXPECT_TRUE(null_ind);
  char tok[SDP_MAX_STRING_LEN + 1];
  // A line end closes a token though the delimiter set holds only a blank; with nothing before it
  // there is no token, and the read fails.
  sdp_getnextstrtok("abc\r\ndef", tok, sizeof tok, " ", &r);
  EXPECT_STREQ(tok, "abc");
  sdp_getnextstrtok("\r\ndef", tok, sizeof tok, " ", &r);
  EXPECT_EQ(r, SDP_FAILURE);
  std::string longtok(100, 'x');
  // This reader cuts: 80 characters are kept and the end pointer stays inside the word, so a next
  // read would start with the other 20. sdp_getnextfieldtok, tested below, refuses such a word
  // instead.
  end = sdp_getnextstrtok(longtok.c_str(), tok, sizeof tok, " ", &r);
  EXPECT_EQ(strlen(tok), 80u);
  EXPECT_EQ(end, longtok.c_str() + 80);
  // Without skipping, a leading comma ends an empty token, and that counts as success.
  sdp_getnextstrtok_noskip(",,x", tok, sizeof tok, ",", &r);
  EXPECT_EQ(r, SDP_SUCCESS);
  EXPECT_STREQ(tok, "");
}

TEST(SdpToken, CheckRange) {
  SdpPtr sdp = sdp_new();
  uint32_t v;
  // 4294967296 is 2^32, the first value that no longer fits; one less is the largest accepted.
  EXPECT_FALSE(sdp_checkrange(sdp.get(), "4294967296", &v));
  EXPECT_TRUE(sdp_checkrange(sdp.get(), "4294967295", &v));
  EXPECT_EQ(v, 4294967295u);
  // Letters after the digits are tolerated here, while sdp_getnextnumtok fails on "12a".
  EXPECT_TRUE(sdp_checkrange(sdp.get(), "42abc", &v));
  EXPECT_EQ(v, 42u);
  EXPECT_FALSE(sdp_checkrange(sdp.get(), "-1", &v));
  EXPECT_FALSE(sdp_checkrange(sdp.get(), "", &v));
}

TEST(SdpToken, NumbersBeyondThirtyTwoBitsAreRefusedNotWrapped) {
  sdp_result_code_e r;
  const char* end;
  EXPECT_EQ(sdp_getnextnumtok(" 4294967295 x", &end, SDP_DELIM_BLANK, &r), 4294967295u);
  EXPECT_EQ(r, SDP_SUCCESS);
  // Wrapped to 32 bits this would also read as 0, so only the result code shows the refusal.
  EXPECT_EQ(sdp_getnextnumtok(" 4294967296 x", &end, SDP_DELIM_BLANK, &r), 0u);
  EXPECT_EQ(r, SDP_INVALID_PARAMETER);
  // The end pointer has passed the whole refused number, so reading can go on with what follows
  // it.
  EXPECT_STREQ(end, " x");
  // A hundred nines overflow 64 bits as well; the digits must still be consumed to the last one.
  std::string digits(100, '9');
  sdp_getnextnumtok(digits.c_str(), &end, SDP_DELIM_BLANK, &r);
  EXPECT_EQ(r, SDP_INVALID_PARAMETER);
  EXPECT_EQ(end, digits.c_str() + digits.size());
}

TEST(SdpToken, FieldReadersRefuseWhatDoesNotFitTheirField) {
  SdpPtr sdp = sdp_new();
  sdp_result_code_e r;
  const char* end;
  // A number over its limit gives 0, but "12a" gives the 12 read so far along with SDP_FAILURE.
  // Callers therefore have to test the code and not the value.
  const struct {
    const char* text;
    uint32_t max;
    sdp_result_code_e result;
    uint32_t value;
  } numbers[] = {
      {"65535", 0xFFFF, SDP_SUCCESS, 65535}, {"65536", 0xFFFF, SDP_INVALID_PARAMETER, 0},
      {"255", 255, SDP_SUCCESS, 255},        {"256", 255, SDP_INVALID_PARAMETER, 0},
      {"12a", 0xFFFF, SDP_FAILURE, 12},      {"", 0xFFFF, SDP_FAILURE, 0},
      {"99999999999", 0xFFFFFFFF, SDP_INVALID_PARAMETER, 0},
  };
  for (const auto& n : numbers) {
    SCOPED_TRACE(n.text);
    EXPECT_EQ(sdp_getnextfieldnum(sdp.get(), "test number", n.text, &end, SDP_DELIM_BLANK, n.max, &r), n.value);
    EXPECT_EQ(r, n.result);
  }

  char field[SDP_MAX_STRING_LEN + 1];
  // The lengths sit on both sides of the limit of 80: 79 and 80 are kept, 81 is the first one
  // refused.
  for (size_t len : {1u, 79u, 80u, 81u, 10000u}) {
    SCOPED_TRACE(len);
    std::string text = std::string(len, 'w') + " next";
    end = sdp_getnextfieldtok(sdp.get(), "test word", text.c_str(), field, sizeof field, SDP_DELIM_BLANK, &r);
    // Kept whole or refused whole: what follows is never the rest of a cut word.
    EXPECT_EQ(end, text.c_str() + len);
    if (len <= SDP_MAX_STRING_LEN) {
      EXPECT_EQ(r, SDP_SUCCESS);
      EXPECT_EQ(std::string(field), std::string(len, 'w'));
    } else {
      EXPECT_EQ(r, SDP_INVALID_PARAMETER);
      // A refusal leaves an empty string, not the first 80 characters.
      EXPECT_STREQ(field, "");
    }
  }
  // A smaller field holds fewer characters.
  char small[8];
  // Eight bytes hold seven characters and the terminator, so "12345678" is one too long.
  sdp_getnextfieldtok(sdp.get(), "test word", "12345678", small, sizeof small, SDP_DELIM_BLANK, &r);
  EXPECT_EQ(r, SDP_INVALID_PARAMETER);
  sdp_getnextfieldtok(sdp.get(), "test word", "1234567", small, sizeof small, SDP_DELIM_BLANK, &r);
  EXPECT_EQ(r, SDP_SUCCESS);
}

TEST(SdpToken, DelimiterSetsAndCaseFolding) {
  constexpr sdp_delims d{"/ "};
  // Being a delimiter and ending a token are separate questions: NUL and CR are not in the set,
  // yet both end a token.
  static_assert(d.is_delim('/') && d.is_delim(' ') && !d.is_delim('\0') && !d.is_delim('\r'), "members");
  static_assert(d.ends_token('\0') && d.ends_token('\r') && d.ends_token('\n') && !d.ends_token('a'), "line ends");
  // Bytes above 127 are never delimiters and never fold.
  EXPECT_FALSE(d.is_delim('\xA0'));
  EXPECT_TRUE(sdp_streq_nocase("RtPmAp", "rtpmap"));
  EXPECT_FALSE(sdp_streq_nocase("rtpmap", "rtpma"));
  // These two bytes differ only in bit 0x20, just as the two cases of an ASCII letter do, so
  // folding by that bit alone would wrongly match them.
  EXPECT_FALSE(sdp_streq_nocase("\xC9", "\xE9"));
  EXPECT_TRUE(sdp_prefix_nocase("INLINE:abc", "inline:"));
  EXPECT_FALSE(sdp_prefix_nocase("inlin", "inline:"));
}

// Every kind is found by its name in any letter case, and nothing else is.
TEST(SdpToken, AttributeNamesAreFoundByTheirHash) {
  for (int kind = 0; kind < SDP_MAX_ATTR_TYPES; ++kind) {
    std::string name = sdp_get_attr_name((sdp_attr_e)kind);
    SCOPED_TRACE(name);
    EXPECT_EQ(sdp_attr_lookup(name.data(), name.size()), kind);
    std::string upper = name;
    // toupper is undefined for negative values, hence the cast to unsigned char first.
    for (char& c : upper) c = (char)toupper((unsigned char)c);
    EXPECT_EQ(sdp_attr_lookup(upper.data(), upper.size()), kind);
    // One extra character must miss, so a lookup has to compare the whole name and its length.
    std::string longer = name + "x";
    EXPECT_EQ(sdp_attr_lookup(longer.data(), longer.size()), SDP_ATTR_INVALID);
  }
  EXPECT_EQ(sdp_attr_lookup("", 0), SDP_ATTR_INVALID);
  EXPECT_EQ(sdp_attr_lookup("tool", 4), SDP_ATTR_INVALID);
}

// The block-at-a-time line-end search answers as the plain loop does, for every length and
// position, and reads nothing past the end it is given.
TEST(SdpToken, LineEndSearchMatchesTheReference) {
  // A fixed seed gives the same inputs on every run, so the round number in a failure is enough to
  // reproduce it.
  std::mt19937 rng(7);
  const char alphabet[] = {'a', ' ', '\r', '\n', '\0', '=', '\xFF'};
  for (int round = 0; round < 2000; ++round) {
    const size_t len = rng() % 70;
    std::vector<char> text(len + 1);
    for (size_t i = 0; i < len; ++i) text[i] = rng() % 8 ? 'x' : alphabet[rng() % sizeof alphabet];
    text[len] = '\n';  // a line end just past the given length must not be found
    // Varying the start shifts the alignment, and from may equal len, which searches an empty
    // range.
    const size_t from = len ? rng() % (len + 1) : 0;
    SCOPED_TRACE(round);
    EXPECT_EQ(sdp_find_line_end(text.data() + from, text.data() + len),
              sdp_find_line_end_reference(text.data() + from, text.data() + len));
  }
}

// The eight-at-a-time comparison answers as the plain one, around every letter boundary and
// for bytes above 127, which never fold.
TEST(SdpToken, CaseFoldingCompareMatchesTheReference) {
  std::mt19937 rng(11);
  // '@' and '`', like '[' and '{', are 0x20 apart without being letters, so they catch a fold that
  // reaches too far.
  const char pool[] = {'A', 'Z', 'a', 'z', '@', '[', '`', '{', '0', '-', '\xC1', '\xE1', '\x80', '\xFF', 'm', 'M'};
  for (int round = 0; round < 20000; ++round) {
    // Lengths run from 0 to 23, which covers no block, one or two blocks of eight, and each
    // possible remainder.
    const size_t n = rng() % 24;
    std::string a(n, ' '), b(n, ' ');
    for (size_t i = 0; i < n; ++i) {
      a[i] = pool[rng() % sizeof pool];
      // Mostly the same letter in another case, sometimes another character.
      b[i] = rng() % 4 ? (char)(a[i] ^ ((a[i] | 0x20) >= 'a' && (a[i] | 0x20) <= 'z' && rng() % 2 ? 0x20 : 0)) : pool[rng() % sizeof pool];
    }
    SCOPED_TRACE(a + " / " + b);
    EXPECT_EQ(sdp_equal_nocase(a.data(), b.data(), n), sdp_equal_nocase_ref(a.data(), b.data(), n));
  }
}

// The configuration is shared by every task that parses or builds; its counters are atomic.
TEST(SdpConfig, CountersAreSharedSafely) {
  static_assert(std::is_same<decltype(sdp_config_t::num_parses), std::atomic<uint32_t>>::value, "atomic counter");
  sdp_config_t* conf = sdp_test_config();
  // sdp_test_config switches every debug flag on; left on, each of the thousand parses would write
  // trace lines.
  for (int d = 0; d < SDP_MAX_DEBUG_TYPES; ++d) sdp_appl_debug(conf, (sdp_debug_e)d, false);
  const std::string text = "v=0\r\no=- 1 1 IN IP4 1.1.1.1\r\ns=-\r\nc=IN IP4 1.1.1.1\r\nt=0 0\r\nm=audio 1 RTP/AVP 0\r\n";
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Each thread owns its descriptions and shares only conf and text, which outlive it because of
    // the join below.
    threads.emplace_back([&] {
      for (int i = 0; i < 250; ++i) {
        sdp_result_code_e rc;
        SdpPtr sdp = sdp_parse_text(text, &rc, conf);
        sdp_build_text(sdp.get(), &rc);
      }
    });
  }
  for (auto& t : threads) t.join();
  // Four threads times 250 rounds make 1000; one lost increment would leave the total short.
  EXPECT_EQ(conf->num_parses.load(), 1000u);
  EXPECT_EQ(conf->num_builds.load(), 1000u);
  sdp_test_config();
}
