// a=imageattr (RFC 6236): sets, values, lists, ranges and the whole-record accessors.
#include "sipstack/sdp/sdp_private.h"
#include "sipstack/sdp/tests/sdp_attr_line_util.h"

// Takes image size offers through parse, storage and build. Table rows check the text as a whole,
// while the other tests read the parsed sets, build from a record filled by hand, and call the
// bracket and set readers directly.
TEST(SdpAttrImageattr, Lines) {
  // Omitted sar and q are written out as 1.0000 and 0.50. A value list keeps its first three
  // entries. An unknown key ends the reading of its set, so the y after foo=1 is lost, while an
  // unclosed set leaves only the payload type.
  const AttrCase cases[] = {
      {"a=imageattr:* send *", true, ""},
      {"a=imageattr:abc send *", false, ""},
      {"a=imageattr:*abc send *", true, "a=imageattr:* send *"},
      {"a=imageattr:97 send [x=640,y=480] recv *", true, "a=imageattr:97 send [x=640,y=480,sar=1.0000,q=0.50] recv *"},
      {"a=imageattr:97 SEND [X=320,Y=240]", true, "a=imageattr:97 send [x=320,y=240,sar=1.0000,q=0.50]"},
      {"a=imageattr:97 send [x=[320:640],y=240]", true, "a=imageattr:97 send [x=[320:640:0],y=240,sar=1.0000,q=0.50]"},
      {"a=imageattr:97 send [x=[320-640],y=[240-480]]", true, "a=imageattr:97 send [x=[320-640],y=[240-480],sar=1.0000,q=0.50]"},
      {"a=imageattr:97 send [x=[320,640,1280,1920],y=240]", true, "a=imageattr:97 send [x=[320,640,1280],y=240,sar=1.0000,q=0.50]"},
      {"a=imageattr:97 send [x=640,y=480,q=0.5]", true, "a=imageattr:97 send [x=640,y=480,sar=1.0000,q=0.50]"},
      {"a=imageattr:97 send [x=640,q=0.5,y=480]", true, "a=imageattr:97 send [x=640,y=480,sar=1.0000,q=0.50]"},
      {"a=imageattr:97 send [x=640,y=480,par=1.33]", true, "a=imageattr:97 send [x=640,y=480,par=1.3300,sar=1.0000,q=0.50]"},
      {"a=imageattr:97 send [x=640,foo=1,y=480]", true, "a=imageattr:97 send [x=640,sar=1.0000,q=0.50]"},
      {"a=imageattr:97 recv [x=320,y=240] send [x=640,y=480]", true, "a=imageattr:97 recv [x=320,y=240,sar=1.0000,q=0.50]"},
      {"a=imageattr:97 send [x=640,y=480", true, "a=imageattr:97\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    AttrLineResult r = sdp_attr_line(c.line, "m=video 5000 RTP/AVP 97");
    EXPECT_EQ(r.count, c.kept ? 1 : 0);
    if (!c.kept) continue;
    std::string want = *c.rebuilt ? c.rebuilt : c.line;
    // One row already ends in a line break, so it is added only where absent. The size test keeps
    // substr from starting before the string.
    if (want.size() < 2 || want.substr(want.size() - 2) != "\r\n") want += "\r\n";
    EXPECT_EQ(r.rebuilt, want);
  }
}

TEST(SdpAttrImageattr, SevenSetsKeepFive) {
  std::string line = "a=imageattr:97 send";
  // Widths run from 100 to 106, so finding 104 in the fifth slot shows that the first five sets
  // stay. A single value is held in min.
  for (int i = 0; i < 7; ++i) line += " [x=" + std::to_string(100 + i) + ",y=100]";
  AttrLineResult r = sdp_attr_line(line, "m=video 5000 RTP/AVP 97");
  sdp_image_attribute_t ia = sdp_attr_get_image_attr(r.sdp.get(), 1, 0, 1);
  EXPECT_EQ(ia.send.count, 5);
  EXPECT_EQ(ia.send.sets[4].x.min, 104);
}

TEST(SdpAttrImageattr, SetBuildsStepRanges) {
  SdpPtr sdp = sdp_new();
  sdp_insert_media_line(sdp.get(), 1);
  uint16_t inst;
  ASSERT_EQ(sdp_add_new_attr(sdp.get(), 1, 0, SDP_ATTR_IMAGEATTR, &inst), SDP_SUCCESS);
  sdp_image_attribute_t ia{};
  ia.payload_type = 97;
  ia.recv.count = 1;
  // The fields are minimum 160, maximum 640, step 1, but the text puts the step in the middle:
  // [160:1:640].
  ia.recv.sets[0].x = {SDP_IMAGE_ATTR_STEP_RANGE, 160, 640, 1, 0, {0, 0, 0}};
  ia.recv.sets[0].y = {SDP_IMAGE_ATTR_STEP_RANGE, 120, 480, 1, 0, {0, 0, 0}};
  // Ratios are stored in ten-thousandths, so 13333 is written as 1.3333, and q in hundredths, so
  // 100 is 1.00.
  ia.recv.sets[0].par = {SDP_IMAGE_ATTR_NUMBER, 13333, 0, 0, 0, {0, 0, 0}};
  ia.recv.sets[0].q = 100;
  EXPECT_EQ(sdp_attr_set_image_attr(sdp.get(), 1, 0, inst, ia), SDP_SUCCESS);
  sdp_attr_t* a = sdp_find_attr(sdp.get(), 1, 0, SDP_ATTR_IMAGEATTR, inst);
  std::string buf(256, '\0');
  char* p = &buf[0];
  sdp_build_attr_image_attr(sdp.get(), a, &p, 256);
  EXPECT_STREQ(buf.c_str(), "a=imageattr:97 recv [x=[160:1:640],y=[120:1:480],par=1.3333,q=1.00]\r\n");
  // An instance that does not exist yields a zeroed record, not an error code.
  sdp_image_attribute_t none = sdp_attr_get_image_attr(sdp.get(), 1, 0, 9);
  EXPECT_EQ(none.payload_type, 0);
  EXPECT_EQ(none.send.count, 0);
}

TEST(SdpAttrImageattr, ListAndBracketReaders) {
  const char* text = "[x=[1:2:3],y=4] rest";
  // The inner bracket closes at offset 9 and must be passed over; the outer one closes at 14.
  EXPECT_EQ(sdp_find_image_attribute_corresponding_square_bracket(text), text + 14);
  EXPECT_EQ(sdp_find_image_attribute_corresponding_square_bracket("[x=[1"), nullptr);
  EXPECT_EQ(sdp_find_image_attribute_corresponding_square_bracket("x"), nullptr);
  SdpPtr sdp = sdp_new();
  sdp_image_attribute_list_t list{};
  // The returned pointer has also moved past the space after the last set, so the caller can go on
  // at the next word.
  const char* after = sdp_process_image_attribute_lists(sdp.get(), "[x=1,y=2] [x=3,y=4] tail", &list);
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(list.sets[1].y.min, 4);
  EXPECT_STREQ(after, "tail");
}
