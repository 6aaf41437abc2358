// The window's layout arithmetic, without a display.
#include "render/VonkRender/src/x11/OverlayLayout.h"

#include <gtest/gtest.h>

#include <memory>

#include "render/VonkRender/src/VideoStack.h"
#include "render/VonkRender/src/VisualFX.h"
#include "render/tests/VonkFakes.h"

namespace {

// Inputs and expected geometry for one picture. The raster position is the corner where drawing
// starts: the bottom edge of dest, and its left edge or, when mirrored, its right one.
struct PictureCase {
  const char* name;
  int h;
  RECT rect;
  int bw, bh;
  bool border, mirror;
  RECT dest;
  int drawnWidth, drawnHeight;
  float rasterX, rasterY, zoomX, zoomY;
  int borderWidth;
};

TEST(PictureGeometry, FitsPicturesIntoTheirRectangles) {
  // The picture keeps its shape and is centred in whole points. 1280x720 in 640x480 becomes
  // 640x360, leaving (480 - 360) / 2 = 60 above and below. In the self view 160 * 640 / 480 is cut
  // to 213, so the two zooms differ slightly: 213/640 across and 1/3 down. Mirroring leaves dest
  // alone and only makes the horizontal zoom negative.
  const PictureCase cases[] = {
      {"640x480 fills the view at zoom 1", 480, {0, 0, 640, 480}, 640, 480, false, false,
       {0, 0, 640, 480}, 640, 480, 0, 480, 1, 1, 0},
      {"1280x720 drawn 640x360 with 60-point bars", 480, {0, 0, 640, 480}, 1280, 720, false, false,
       {0, 60, 640, 420}, 640, 360, 0, 420, 0.5f, 0.5f, 0},
      {"self view in the bottom-right third", 480, {426, 320, 640, 480}, 640, 480, true, false,
       {426, 320, 639, 480}, 213, 160, 426, 480, 213 / 640.0f, 1 / 3.0f, 1},
      {"mirrored starts at the right edge", 480, {0, 0, 640, 480}, 320, 240, false, true,
       {0, 0, 640, 480}, 640, 480, 640, 480, -2, 2, 0},
      {"tall picture gets side bars", 480, {0, 0, 640, 480}, 240, 480, false, false,
       {200, 0, 440, 480}, 240, 480, 200, 480, 1, 1, 0},
      {"border never wider than 5", 1080, {0, 0, 1920, 1080}, 1920, 1080, true, false,
       {0, 0, 1920, 1080}, 1920, 1080, 0, 1080, 1, 1, 5},
      {"border 2 at 300 points", 400, {0, 0, 300, 200}, 300, 200, true, false,
       {0, 0, 300, 200}, 300, 200, 0, 200, 1, 1, 2},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PictureGeometry g = ComputePictureGeometry(c.h, c.rect, c.bw, c.bh, c.border, c.mirror);
    // Checked first, because the other fields matter only when there is something to draw.
    ASSERT_TRUE(g.draw);
    EXPECT_EQ(g.dest, c.dest);
    EXPECT_EQ(g.drawnWidth, c.drawnWidth);
    EXPECT_EQ(g.drawnHeight, c.drawnHeight);
    EXPECT_FLOAT_EQ(g.rasterX, c.rasterX);
    EXPECT_FLOAT_EQ(g.rasterY, c.rasterY);
    EXPECT_FLOAT_EQ(g.zoomX, c.zoomX);
    EXPECT_FLOAT_EQ(g.zoomY, c.zoomY);
    // The border grows with the width, 1 at 213 points and 2 at 300, and stops at 5.
    EXPECT_EQ(g.border, c.borderWidth);
  }
}

// A zero in any of the four sizes is enough. Zoom is the drawn size over the picture size, so an
// empty picture has none.
TEST(PictureGeometry, EmptyRectangleOrPictureDrawsNothing) {
  EXPECT_FALSE(ComputePictureGeometry(480, {0, 0, 0, 480}, 640, 480, false, false).draw);
  EXPECT_FALSE(ComputePictureGeometry(480, {0, 0, 640, 0}, 640, 480, false, false).draw);
  EXPECT_FALSE(ComputePictureGeometry(480, {0, 0, 640, 480}, 0, 480, false, false).draw);
  EXPECT_FALSE(ComputePictureGeometry(480, {0, 0, 640, 480}, 640, 0, false, false).draw);
}

TEST(PictureGeometry, BorderLineSitsHalfItsWidthInside) {
  // t = 4 at 600 points: shrunk by 4, grown by 2.
  const PictureGeometry g = ComputePictureGeometry(400, {0, 0, 600, 400}, 600, 400, true, false);
  EXPECT_EQ(g.border, 4);
  EXPECT_EQ(g.borderRect, (RECT{2, 2, 598, 398}));
}

// State of the view and the row expected for it; shown is indexed by button id, and count is the
// number of entries set.
struct RowCase {
  const char* name;
  int w, h;
  bool fullScreenAllowed, selfViewOnTop, callSelected;
  int count;
  float radius;
  bool shown[6];
};

TEST(ButtonRow, ButtonsAndSizesPerState) {
  // With n buttons the row is 3n - 1 radii wide: two for each circle and one for each gap. Five at
  // r = 33 take 14 * 33 = 462. In a 400-point view the row may use 320, so r = 320 / 14, about
  // 22.9. The radius stays 33 even when no button is shown.
  const RowCase cases[] = {
      {"call: five buttons, r = 33", 1000, 1000, true, true, true, 5, 33, {1, 1, 1, 1, 1, 0}},
      {"narrow view shrinks to 80 %", 400, 1000, true, true, true, 5, 320.0f / 14, {1, 1, 1, 1, 1, 0}},
      {"call without full screen", 1000, 1000, false, false, true, 4, 33, {1, 1, 1, 0, 1, 0}},
      {"no call, self view on top", 1000, 1000, true, true, false, 4, 33, {1, 1, 1, 1, 0, 0}},
      {"no call, no self view: full screen only", 1000, 1000, true, false, false, 1, 33, {0, 0, 0, 1, 0, 0}},
      {"no call, nothing allowed", 1000, 1000, false, false, false, 0, 33, {0, 0, 0, 0, 0, 0}},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ButtonRow row = ComputeButtonRow(c.w, c.h, c.fullScreenAllowed, c.selfViewOnTop, c.callSelected);
    EXPECT_EQ(row.count, c.count);
    EXPECT_NEAR(row.radius, c.radius, 1e-3);
    for (int id = 0; id < 6; ++id) EXPECT_EQ(row.shown[id], c.shown[id]) << id;
  }
}

TEST(ButtonRow, FiveButtonsOnAThousandPointsMakeA462PointRowCentred) {
  const ButtonRow row = ComputeButtonRow(1000, 1000, true, true, true);
  EXPECT_NEAR(row.total, 462, 1e-3);
  // Centres lie three radii apart. The row starts at 500 - 231 = 269, which puts the first centre
  // at 302 and the fifth at 698, equally far from the middle.
  EXPECT_NEAR(row.circle[W2D_BTN_MIC].point.x, 500 - 231 + 33, 1e-3);
  EXPECT_NEAR(row.circle[W2D_BTN_PHONE].point.x, 500 - 231 + 3 * 33 * 4 + 33, 1e-3);
  // The circles end 10 points above the bottom of the view.
  EXPECT_NEAR(row.circle[W2D_BTN_MIC].point.y, 990 - 33, 1e-3);
  // A button that is not shown has radius 0.
  EXPECT_FLOAT_EQ(row.circle[W2D_BTN_SPARE].radiusX, 0);
}

TEST(ButtonRow, LoneFullScreenButtonIsCentred) {
  const ButtonRow row = ComputeButtonRow(640, 480, true, false, false);
  // The place in the row comes from the order among the shown buttons, not from the id; otherwise
  // a lone button would sit off centre.
  EXPECT_NEAR(row.circle[W2D_BTN_FULLSCREEN].point.x, 320, 1e-3);
}

TEST(Dialpad, KeysStartOneKeyPitchInAndGoRowMajor) {
  const DialpadGeometry pad = ComputeDialpad(1000, 1000);
  // For a pad 200 wide, k is about 57.14 and gap about 7.14. The pad is 290 high and centred
  // vertically, so top is 355.
  const float P = 200, k = P / 3.5f, gap = (P - 3 * k) / 4, left = 20, top = (1000 - 1.45f * P) / 2;
  const float m = 0.075f * P;
  EXPECT_FLOAT_EQ(pad.width, P);
  EXPECT_FLOAT_EQ(pad.height, 1.45f * P);
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 3; ++column) {
      SCOPED_TRACE(row * 3 + column);
      const D2D_RECT_F& key = pad.key[row * 3 + column];
      // The first column starts at 20 + 7.14 + 64.29 = 91.43, a whole pitch after the left gap,
      // because of the + 1.
      EXPECT_NEAR(key.left, left + gap + (k + gap) * (column + 1), 1e-3);
      EXPECT_NEAR(key.top, top + 3.5f * m + (k + gap) * row, 1e-3);
      EXPECT_NEAR(key.right - key.left, k, 1e-3);
      EXPECT_NEAR(key.bottom - key.top, k, 1e-3);
    }
  }
  // The centre is at 20 + 176 = 196 and the radius is 15, so the circle ends at 211, inside the
  // pad's right edge at 220.
  EXPECT_NEAR(pad.closeCircle.point.x, left + 0.88f * P, 1e-3);
  EXPECT_NEAR(pad.closeCircle.radiusX, m, 1e-3);
}

TEST(Dialpad, ShortViewShrinksThePad) {
  // The width alone would give a pad 200 by 290, taller than the view, so the height decides and
  // the width follows from the fixed ratio.
  const DialpadGeometry pad = ComputeDialpad(1000, 200);
  EXPECT_NEAR(pad.height, 180, 1e-3);  // 0.9 h
  EXPECT_NEAR(pad.width, 180 / 1.45f, 1e-3);
}

TEST(Dialpad, LabelsSplitIntoDigitAndLetters) {
  // Indices run row by row, so 9 to 11 are the bottom row. Star and hash have no letters and must
  // give an empty string.
  const struct {
    int index;
    const char* digit;
    const char* letters;
  } cases[] = {{0, "1", "/.@"}, {1, "2", "ABC"}, {6, "7", "PQRS"}, {8, "9", "WXYZ"},
               {9, "*", ""},    {10, "0", "__"}, {11, "#", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    std::string digit, letters;
    SplitDialpadLabel(DialpadLabel(c.index), digit, letters);
    EXPECT_EQ(digit, c.digit);
    EXPECT_EQ(letters, c.letters);
  }
}

TEST(MuteIndicator, SitsAtTheLeftEdgeAboveTheMiddle) {
  // The left edge of the circle is at 1 and its lowest point at 238, two points above the middle
  // of the view.
  const D2D1_ELLIPSE circle = MuteIndicatorCircle(700, 480);
  EXPECT_FLOAT_EQ(circle.radiusX, 20);
  EXPECT_FLOAT_EQ(circle.point.x, 21);
  EXPECT_FLOAT_EQ(circle.point.y, 240 - 20 - 2);
}

TEST(Texts, VideoSizeToText) {
  // A name needs both dimensions to match: 640 wide is VGA or 360P depending on the height. Sizes
  // without a name fall back to width x height.
  const struct {
    int w, h;
    const char* text;
  } cases[] = {{640, 480, "VGA"}, {640, 360, "360P"}, {1280, 720, "720P"}, {352, 288, "CIF"},
               {320, 240, "320x240"}, {1920, 1080, "1920x1080"}};
  for (const auto& c : cases) EXPECT_EQ(VideoSizeToText(c.w, c.h), c.text) << c.w << "x" << c.h;
}

TEST(Texts, VideoRate) {
  // A k is 1000 bits. Below a million the fraction is cut, so 999999 stays 999k and does not round
  // up to 1000k.
  const struct {
    int bps;
    const char* text;
  } cases[] = {{384000, "384k"}, {1500000, "1.50M"}, {999999, "999k"}, {1000000, "1.00M"}, {0, "0k"}};
  for (const auto& c : cases) EXPECT_EQ(VideoRate(c.bps), c.text) << c.bps;
}

TEST(Rectangles, InclusiveStrictAndInflate) {
  const RECT r{10, 10, 20, 20};
  EXPECT_TRUE(PtInRect(&r, {10, 10}));
  // The right and bottom edges count as inside, unlike in the Windows function of the same name.
  // The float version below excludes a point on the edge.
  EXPECT_TRUE(PtInRect(&r, {20, 20}));
  EXPECT_FALSE(PtInRect(&r, {21, 20}));
  const D2D_RECT_F f{10, 10, 20, 20};
  EXPECT_FALSE(PtInRectF(&f, 10, 15));
  EXPECT_TRUE(PtInRectF(&f, 10.5f, 15));
  RECT grown = r;
  InflateRect(&grown, 2, 3);
  EXPECT_EQ(grown, (RECT{8, 7, 22, 23}));
  D2D_RECT_F shrunk = f;
  // Moves each side inwards: left 10 + 1, bottom 20 - 2.
  ShrinkRectF(&shrunk, 1, 2);
  EXPECT_FLOAT_EQ(shrunk.left, 11);
  EXPECT_FLOAT_EQ(shrunk.bottom, 18);
}

// Reset with 1500 ms: full up to one second past the deadline, half at 1.5 s, gone at 2 s.
TEST(ToolbarFade, FullThenFadingThenGone) {
  // Must exist before the effects object, whose timer is measured against it.
  vonktest::ManualClock clock;
  CVisualFX fx;
  fx.ResetToolbarTimer(1500);
  // After 2500 ms alpha is (3500 - elapsed) / 1000, so 2750 gives 0.75. Once the toolbar is gone
  // alpha comes back as 1, not 0, so a caller has to look at the returned flag first.
  const struct {
    uint32_t afterReset;
    bool shown;
    float alpha;
  } cases[] = {{0, true, 1},         {1500, true, 1},      {2500, true, 1},
               {2501, true, 0.999f}, {2750, true, 0.75f},  {3000, true, 0.5f},
               {3499, true, 0.001f}, {3500, false, 1},     {9000, false, 1}};
  uint32_t elapsed = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.afterReset);
    // The cases hold times since the reset and the clock takes steps, so they must be in rising
    // order; a smaller value would wrap the unsigned difference.
    clock.advance(c.afterReset - elapsed);
    elapsed = c.afterReset;
    // Out of range on purpose: it shows that alpha is written even when the answer is false.
    float alpha = -1;
    EXPECT_EQ(fx.ShouldShowToolbar(alpha), c.shown);
    EXPECT_NEAR(alpha, c.alpha, 1e-4);
  }
}

}  // namespace
