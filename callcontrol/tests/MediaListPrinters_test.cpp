// Lists of resolutions and codecs print their elements joined with ", ", nothing after the last.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "callcontrol/src/utilities/MediaListPrinters.h"

namespace {

using namespace nuv::ecc;

template <typename List>
std::string printed(const List& list) {
  std::ostringstream out;
  out << list;
  return out.str();
}

TEST(MediaListPrinters, ResolutionsJoinedWithCommaSpace) {
  struct Case {
    std::vector<Resolution> list;
    const char* text;
  };
  const Case cases[] = {
      {{}, ""},
      {{Resolution(640, 360)}, "640x360"},
      {{Resolution(1280, 720), Resolution(640, 360), Resolution(0, 0)}, "1280x720, 640x360, 0x0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.text, printed(c.list));
  }
}

TEST(MediaListPrinters, CodecsJoinedWithCommaSpaceAndUnknownsNumbered) {
  struct Case {
    std::vector<MediaCodec::MediaCodecType> list;
    const char* text;
  };
  const Case cases[] = {
      {{}, ""},
      {{MediaCodec::H264}, "H264"},
      {{MediaCodec::G711, MediaCodec::G729A, MediaCodec::iLBC}, "G711, G729A, iLBC"},
      {{MediaCodec::G722, static_cast<MediaCodec::MediaCodecType>(0)}, "G722, Unknown 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.text, printed(c.list));
  }
}

TEST(MediaListPrinters, ContinuesAnExistingLine) {
  std::ostringstream out;
  out << "setMediaCodecWhitelist(" << std::vector<MediaCodec::MediaCodecType>{MediaCodec::G711,
                                                                             MediaCodec::G722}
      << ")";
  EXPECT_EQ("setMediaCodecWhitelist(G711, G722)", out.str());
}

}  // namespace
