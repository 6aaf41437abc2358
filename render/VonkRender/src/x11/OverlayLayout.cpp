/*
 * Computes positions and sizes for the video window's overlay from plain numbers, without drawing
 * or keeping state. The picture, button row and dial pad functions each turn view dimensions into
 * a filled structure, scaling down where the space is short. The point tests and rectangle helpers
 * work on such shapes, and the text functions turn sizes, rates and key indexes into labels.
 */
#include "render/VonkRender/src/x11/OverlayLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

PictureGeometry ComputePictureGeometry(int h, const RECT& rect, int bw, int bh, bool border,
                                       bool mirror) {
  PictureGeometry g;
  const int rw = rect.right - rect.left;
  const int rh = rect.bottom - rect.top;
  // The default result has draw = false, and returning here also avoids dividing by a zero picture
  // size.
  if (rw <= 0 || rh <= 0 || bw <= 0 || bh <= 0) return g;
  const double sx = static_cast<double>(rw) / bw;
  const double sy = static_cast<double>(rh) / bh;
  // Fits the picture whole, keeping its proportions. For 1280 x 720 in an 800 x 600 rectangle, sx
  // = 0.625 gives a height of 450, which fits, so the picture is 800 x 450 with 75 free above and
  // below.
  const double scale = sx * bh > rh ? sy : sx;
  g.drawnWidth = std::min(rw, static_cast<int>(scale * bw));
  g.drawnHeight = std::min(rh, static_cast<int>(scale * bh));
  const int ox = (rw - g.drawnWidth) / 2;
  const int oy = (rh - g.drawnHeight) / 2;
  g.dest = {rect.left + ox, rect.top + oy, rect.left + ox + g.drawnWidth,
            rect.top + oy + g.drawnHeight};
  if (border) {
    // A width of 800 gives 800 / 150 = 5. Then grow is 2 and the rectangle moves in by 3 on each
    // side; a border of 1 leaves it on the picture's edge.
    g.border = std::clamp(rw / 150, 1, 5);
    // The border line sits on the picture's edge: shrunk by its width, then grown by half of it.
    const int grow = std::max(1, static_cast<int>(0.5 * g.border));
    g.borderRect = g.dest;
    InflateRect(&g.borderRect, grow - g.border, grow - g.border);
  }
  g.rasterX = static_cast<float>(rect.left + ox + (mirror ? g.drawnWidth : 0));
  g.rasterY = static_cast<float>(std::min(h, rect.top + oy + g.drawnHeight));
  // Taken from the rounded drawn size, not from scale, so the zoomed picture matches dest.
  g.zoomX = static_cast<float>(g.drawnWidth) / bw * (mirror ? -1.0f : 1.0f);
  g.zoomY = static_cast<float>(g.drawnHeight) / bh;
  g.draw = true;
  return g;
}

ButtonRow ComputeButtonRow(int w, int h, bool fullScreenAllowed, bool selfViewOnTop,
                           bool callSelected) {
  ButtonRow row;
  const bool noCallNoSelfView = !selfViewOnTop && !callSelected;
  // This count has to agree with the ids that the loop below lets through, since it sets the width
  // in which the slots are centred.
  int n = 5;
  if (!fullScreenAllowed) n -= 1;
  if (noCallNoSelfView) n -= 3;
  if (!callSelected) n -= 1;
  row.count = n;
  float s = 0.033f;
  float r = 0, total = 0;
  // Twice, so a row shrunk to 80 % of the width is measured again at its new size.
  for (int pass = 0; pass < 2; ++pass) {
    r = h * s;
    // Buttons are 2r wide with gaps of r. Five at a height of 720 have r = 23.76 and take 14r =
    // 332.64; in a view 300 wide that exceeds 240, so the first pass shrinks them and the second
    // measures about 240.
    total = n * 2 * r + (n - 1) * r;
    if (total > 0.8f * w) s *= 0.8f * w / total;
  }
  r = h * s;
  row.radius = r;
  row.total = total;
  int slot = 0;
  for (int id = 0; id <= 4; ++id) {
    if (id == W2D_BTN_FULLSCREEN && !fullScreenAllowed) continue;
    if (id <= W2D_BTN_DIALPAD && noCallNoSelfView) continue;
    if (id == W2D_BTN_PHONE && !callSelected) continue;
    row.shown[id] = true;
    // Slots count only the shown buttons, so a skipped id leaves no hole. Centres are 3r apart,
    // and the row's lower edge sits at 99 % of the height.
    row.circle[id] = {{w / 2.0f - total / 2 + 3 * r * slot + r, 0.99f * h - r}, r, r};
    ++slot;
  }
  return row;
}

DialpadGeometry ComputeDialpad(int w, int h) {
  DialpadGeometry pad;
  float P = 0.2f * w;
  float Q = 1.45f * P;
  // Keeps the pad within 90 % of the height at the same proportions: a 2000 x 500 view starts with
  // 400 x 580 and ends at about 310 x 450.
  if (Q > 0.9f * h) {
    P *= 0.9f * h / Q;
    Q = 1.45f * P;
  }
  pad.width = P;
  pad.height = Q;
  const float left = 0.02f * w;
  const float top = (h - Q) / 2;
  const float m = 0.075f * P;
  pad.closeCircle = {{left + 0.88f * P, top + 1.75f * m}, m, m};
  const float k = P / 3.5f;
  const float gap = (P - 3 * k) / 4;
  pad.keySize = k;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 3; ++column) {
      // The first column starts one key pitch in, as the pad has always been drawn.
      const float x = left + gap + (k + gap) * (column + 1);
      const float y = top + 3.5f * m + (k + gap) * row;
      pad.key[row * 3 + column] = {x, y, x + k, y + k};
    }
  }
  return pad;
}

const char* DialpadLabel(int index) {
  static const char* const kLabels[12] = {"1\n/.@", "2\nABC", "3\nDEF",  "4\nGHI",
                                          "5\nJKL", "6\nMNO", "7\nPQRS", "8\nTUV",
                                          "9\nWXYZ", "*\n",   "0\n__",   "#\n"};
  return index >= 0 && index < 12 ? kLabels[index] : "";
}

// "2\nABC" splits into "2" and "ABC", while "*\n" has no letters. The length check also keeps
// substr from throwing on labels shorter than two characters.
void SplitDialpadLabel(const std::string& label, std::string& digit, std::string& letters) {
  digit = label.substr(0, 1);
  letters = label.size() >= 3 ? label.substr(2) : std::string();
}

D2D1_ELLIPSE MuteIndicatorCircle(int w, int h) {
  // For 700 x 480 the radius is 20 and the centre (21, 218), so the circle ends 1 point from the
  // left edge and 2 above the middle.
  const float r = static_cast<float>(w / 35.0);
  return {{r + 1, static_cast<float>(h / 2) - r - 2}, r, r};
}

std::string VideoSizeToText(int w, int h) {
  if (w == 640 && h == 480) return "VGA";
  if (w == 640 && h == 360) return "360P";
  if (w == 1280 && h == 720) return "720P";
  if (w == 352 && h == 288) return "CIF";
  char text[32];
  std::snprintf(text, sizeof text, "%dx%d", w, h);
  return text;
}

std::string VideoRate(int bitsPerSecond) {
  // The division drops the remainder, so 999999 still reads "999k".
  const int k = bitsPerSecond / 1000;
  char text[32];
  if (k < 1000)
    std::snprintf(text, sizeof text, "%dk", k);
  else
    std::snprintf(text, sizeof text, "%0.2fM", k * 0.001);
  return text;
}

bool PtInRect(const RECT* rect, const tagPOINT& p) {
  return p.x >= rect->left && p.x <= rect->right && p.y >= rect->top && p.y <= rect->bottom;
}

bool PtInRectF(const D2D_RECT_F* rect, float x, float y) {
  return x > rect->left && x < rect->right && y > rect->top && y < rect->bottom;
}

// Compares with radiusX alone, so it suits circles; a point on the rim counts as inside.
bool PtInEllipse(const D2D1_ELLIPSE& circle, float x, float y) {
  const float dx = x - circle.point.x, dy = y - circle.point.y;
  return std::sqrt(dx * dx + dy * dy) <= circle.radiusX;
}

// Moves each side, so the width changes by twice dx; negative values shrink, as the picture border
// needs.
void InflateRect(RECT* rect, int dx, int dy) {
  rect->left -= dx;
  rect->right += dx;
  rect->top -= dy;
  rect->bottom += dy;
}

void D2D1_InflateRect(D2D_RECT_F* rect, float dx, float dy) {
  rect->left -= dx;
  rect->right += dx;
  rect->top -= dy;
  rect->bottom += dy;
}

void ShrinkRectF(D2D_RECT_F* rect, float dx, float dy) { D2D1_InflateRect(rect, -dx, -dy); }
