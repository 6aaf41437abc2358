// RFC 5168 media-control bodies.

#include "sipstack/src-common/ccxml_media_info.h"

#include <gtest/gtest.h>

#include "sipstack/src-common/tests/ccxml_test_util.h"

// Decodes media-control bodies and checks the four record fields against a table, then confirms
// that such a record has no text form. fast_update_seen notes that the element was there and
// picture_fast_update holds the number inside it, so an element containing 2 gives 1 and 2, and
// one without a number gives 1 and 0. Under another root the same element is ignored, yet a record
// is still returned.
TEST(CcxmlMediaInfo, Rfc5168ExamplesAndServerBodies) {
  const struct {
    const char* name;
    std::string body;
    int32_t seen;
    int32_t number;
    const char* stream_id;
    const char* error;
  } cases[] = {
      {"RFC 5168 fast update", sample_body("rfc5168-fast-update.xml"), 1, 0, "", ""},
      {"RFC 5168 stream ids, the last wins", sample_body("rfc5168-stream.xml"), 1, 0, "22222222", ""},
      {"RFC 5168 general error", sample_body("rfc5168-error.xml"), 0, 0, "", "\n    Unable to parse XML request\n  "},
      {"number inside the element",
       "<media_control><vc_primitive><to_encoder><picture_fast_update>2</picture_fast_update></to_encoder>"
       "</vc_primitive></media_control>",
       1, 2, "", ""},
      {"other root", "<media><picture_fast_update/></media>", 0, 0, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EventBody record = decode_body(CC_SUBSCRIPTIONS_MEDIA_INFO_EXT, c.body);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->type, EVT_BODY_MEDIA_INFO);
    const media_info_rec_t& m = record->u.media_info;
    EXPECT_EQ(m.fast_update_seen, c.seen);
    EXPECT_EQ(m.picture_fast_update, c.number);
    EXPECT_STREQ(m.stream_id, c.stream_id);
    // The error text is kept with its line breaks and indentation, so a consumer that wants to
    // show it has to trim it.
    EXPECT_STREQ(m.general_error, c.error);
  }
}

// The type is known to encode_body, but the result is an empty optional, which callers must check
// before using the text.
TEST(CcxmlMediaInfo, IsNeverEncoded) {
  EventBody record = new_body(EVT_BODY_MEDIA_INFO);
  EXPECT_FALSE(encode_body(*record));
}
