#pragma once
// The arithmetic of the video window's painting, kept apart from OpenGL so it can be checked
// without a display: where a picture lands and how it is zoomed, the toolbar's button row, the
// dial pad's keys, the mute indicators, and the small texts and rectangle helpers. All
// coordinates are view points with the origin at the top left and y growing downwards.

#include <string>

#include "render/VonkRender/src/VonkRenderTypes.h"

/// How one picture is fitted into its rectangle.
struct PictureGeometry {
  bool draw = false;      // false: empty rectangle or picture, nothing is drawn
  int drawnWidth = 0;     // dw
  int drawnHeight = 0;    // dh
  RECT dest{};            // where the picture lands
  int border = 0;         // border line width, 0 without a border
  RECT borderRect{};      // the border line's corners
  float rasterX = 0;      // raster position: the picture's bottom-left (bottom-right mirrored)
  float rasterY = 0;
  float zoomX = 1;        // negative when mirrored
  float zoomY = 1;
};

/// `h` is the view height, which caps the raster position.
PictureGeometry ComputePictureGeometry(int h, const RECT& rect, int pictureWidth,
                                       int pictureHeight, bool border, bool mirror);

/// The toolbar's round buttons, indexed by W2D_TOOLBAR_BUTTONS 0..5; absent ones are zero.
struct ButtonRow {
  int count = 0;
  float radius = 0;
  float total = 0;  // width of the row
  bool shown[6] = {};
  D2D1_ELLIPSE circle[6] = {};
};
ButtonRow ComputeButtonRow(int w, int h, bool fullScreenAllowed, bool selfViewOnTop,
                           bool callSelected);

/// The dial pad at the view's left edge; keys row-major ("1" to "#").
struct DialpadGeometry {
  float width = 0;   // P
  float height = 0;  // Q
  float keySize = 0;
  D2D1_ELLIPSE closeCircle{};
  D2D_RECT_F key[12] = {};
};
DialpadGeometry ComputeDialpad(int w, int h);

/// The label of dial-pad key `index` (0..11): digit, newline, letters.
const char* DialpadLabel(int index);
/// Splits a label: the digit is its first character, the letters everything from the third.
void SplitDialpadLabel(const std::string& label, std::string& digit, std::string& letters);

/// The red microphone indicator's circle; the camera's sits 1.5 radii lower.
D2D1_ELLIPSE MuteIndicatorCircle(int w, int h);

/// "VGA", "360P", "720P", "CIF", else "WxH".
std::string VideoSizeToText(int w, int h);
/// "384k" below one megabit, else "1.50M".
std::string VideoRate(int bitsPerSecond);

/// Inclusive on all four sides.
bool PtInRect(const RECT* rect, const tagPOINT& point);
/// Strict on all four sides.
bool PtInRectF(const D2D_RECT_F* rect, float x, float y);
bool PtInEllipse(const D2D1_ELLIPSE& circle, float x, float y);
void InflateRect(RECT* rect, int dx, int dy);
void D2D1_InflateRect(D2D_RECT_F* rect, float dx, float dy);
void ShrinkRectF(D2D_RECT_F* rect, float dx, float dy);
