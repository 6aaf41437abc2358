// Picture sizes: construction from values and from static table entries, and their text.

#include <gtest/gtest.h>

#include <sstream>

#include "media/src/media/contract/Resolution.h"

namespace {

using namespace nuv::ecc;

TEST(Resolution, ConstructorsKeepWidthThenHeight) {
  const Resolution none;
  EXPECT_EQ(0u, none.width);
  EXPECT_EQ(0u, none.height);
  const ResolutionData table[] = {{1920, 1080}, {640, 360}};
  const Resolution fromTable(table[1]);
  EXPECT_EQ(Resolution(640, 360), fromTable);
  EXPECT_NE(Resolution(360, 640), fromTable);
}

TEST(Resolution, PrintsWidthXHeight) {
  struct Case {
    Resolution resolution;
    const char* text;
  };
  const Case cases[] = {{{640, 360}, "640x360"},
                        {{0, 0}, "0x0"},
                        {{1920, 1080}, "1920x1080"},
                        {{4294967295u, 1}, "4294967295x1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.text, toString(c.resolution));
    std::ostringstream out;
    out << c.resolution;
    EXPECT_EQ(c.text, out.str());
  }
}

}  // namespace
