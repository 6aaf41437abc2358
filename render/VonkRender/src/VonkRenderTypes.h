#pragma once
// Plain records the external video window shares between its stack, sinks and painter: the
// picture header, rectangles and points, the paint record and the overlay's controls.

#include <cstdint>

#pragma pack(push, 1)
/// The 40-byte header in front of a picture's packed blue-green-red pixels (bottom row first).
struct tagBITMAPINFOHEADER {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};
#pragma pack(pop)
static_assert(sizeof(tagBITMAPINFOHEADER) == 40, "picture header is 40 bytes");

struct RECT {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct tagPOINT {
  int32_t x;
  int32_t y;
};

/// What the painter needs for one paint; it zero-fills the record before asking for it.
struct chip2d_paint_t {
  uint32_t crBackground;  // 0x00BBGGRR
  RECT rcSelfView;
  RECT rcRemote;
  tagBITMAPINFOHEADER* pbmiSelfView;
  tagBITMAPINFOHEADER* pbmiRemote;
  bool bSelfViewOnTop;
  bool bSelfViewPip;
  bool bCallSelected;
  bool bAudioMuted;
  bool bVideoMuted;
  bool bShowToolbar;
  bool bShowDialpad;
  float fToolbarAlpha;
  bool bFullScreenAllowed;
};

/// The overlay's controls, as DoButtonClicked receives them.
enum W2D_TOOLBAR_BUTTONS : int {
  W2D_BTN_MIC = 0,
  W2D_BTN_CAMERA = 1,
  W2D_BTN_DIALPAD = 2,
  W2D_BTN_FULLSCREEN = 3,
  W2D_BTN_PHONE = 4,
  W2D_BTN_SPARE = 5,
  W2D_BTN_DIAL_1 = 6,
  W2D_BTN_DIAL_2 = 7,
  W2D_BTN_DIAL_3 = 8,
  W2D_BTN_DIAL_4 = 9,
  W2D_BTN_DIAL_5 = 10,
  W2D_BTN_DIAL_6 = 11,
  W2D_BTN_DIAL_7 = 12,
  W2D_BTN_DIAL_8 = 13,
  W2D_BTN_DIAL_9 = 14,
  W2D_BTN_DIAL_STAR = 15,
  W2D_BTN_DIAL_0 = 16,
  W2D_BTN_DIAL_POUND = 17,
  W2D_BTN_DIALPAD_CLOSE = 18,
  W2D_BTN_UNMUTE_AUDIO = 19,
  W2D_BTN_UNMUTE_VIDEO = 20,
};

/// Floating-point rectangle, point-in-view units.
struct D2D_RECT_F {
  float left;
  float top;
  float right;
  float bottom;
};

struct D2D_POINT_2F {
  float x;
  float y;
};

/// A circle or ellipse of the overlay: centre and the two radii.
struct D2D1_ELLIPSE {
  D2D_POINT_2F point;
  float radiusX;
  float radiusY;
};

struct D2D1_ROUNDED_RECT {
  D2D_RECT_F rect;
  float radiusX;
  float radiusY;
};
