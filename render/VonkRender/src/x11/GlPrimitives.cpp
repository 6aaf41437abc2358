/*
 * Draws the overlay's shapes and stroke-font text with immediate-mode OpenGL calls. Colour and
 * line width are GL state shared by these functions: SetColor sets the colour for later shapes,
 * and a line width stays in force until another call changes it. The rounded shapes are put
 * together from plain rectangles and quarter arcs, whose vertices come from
 * GetRoundedCornerVertices. DoEllipseHover combines a hit test with a filled ellipse and puts the
 * caller's colour back.
 */
#include "render/VonkRender/src/x11/GlPrimitives.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;
float radians(float degrees) { return degrees * kPi / 180.0f; }

// Reads the current colour on construction and restores it at the end of the scope. Both ends must
// lie outside a glBegin/glEnd pair, where the query is not allowed.
struct SavedColor {
  SavedColor() { glGetFloatv(GL_CURRENT_COLOR, rgba); }
  ~SavedColor() { glColor4fv(rgba); }
  float rgba[4];
};

}  // namespace

void SetColor(float r, float g, float b, float a) { glColor4f(r, g, b, a); }

// The angular step shrinks as the radius grows, to keep the outline round: radiusX = 10 gives 360
// / 150 = 2.4 degrees. The filled fan starts at a rim vertex instead of the centre, which still
// covers the shape because an ellipse is convex.
void DrawEllipse(const D2D1_ELLIPSE& e, bool filled, float lineWidth) {
  // Zero radii give an infinite step and so a single vertex.
  const float step = 360.0f / (15.0f * e.radiusX);
  glLineWidth(lineWidth);
  glEnable(GL_LINE_SMOOTH);
  glPushMatrix();
  glTranslatef(e.point.x, e.point.y, 0);
  glBegin(filled ? GL_TRIANGLE_FAN : GL_LINE_LOOP);
  for (float a = 0; a <= 360.0f; a += step) {
    glVertex4f(e.radiusX * std::cos(radians(a)), e.radiusY * std::sin(radians(a)), 0, 1);
    // An infinite, NaN or negative step would never bring the angle past 360, so the loop ends
    // after one vertex.
    if (!std::isfinite(step) || step <= 0) break;
  }
  glEnd();
  glPopMatrix();
  glDisable(GL_LINE_SMOOTH);
}

void DrawRectangle(const D2D_RECT_F& r, float lineWidth) {
  glLineWidth(lineWidth);
  glBegin(GL_LINE_LOOP);
  glVertex2f(r.left, r.top);
  glVertex2f(r.right, r.top);
  glVertex2f(r.right, r.bottom);
  glVertex2f(r.left, r.bottom);
  glEnd();
}

void FillRectangle(const D2D_RECT_F& r) {
  glBegin(GL_QUADS);
  glVertex2f(r.left, r.top);
  glVertex2f(r.right, r.top);
  glVertex2f(r.right, r.bottom);
  glVertex2f(r.left, r.bottom);
  glEnd();
}

// With y growing downwards, 0 degrees is right, 90 bottom, 180 left and 270 top. Both ends are
// included, so 0 to 90 emits 46 vertices. The flag must agree with the order of the angles, or
// nothing is emitted.
void GetRoundedCornerVertices(float cx, float cy, float rx, float ry, float startDeg, float endDeg,
                              bool ascending) {
  if (ascending) {
    for (float a = startDeg; a <= endDeg; a += 2)
      glVertex2f(cx + rx * std::cos(radians(a)), cy + ry * std::sin(radians(a)));
  } else {
    for (float a = startDeg; a >= endDeg; a -= 2)
      glVertex2f(cx + rx * std::cos(radians(a)), cy + ry * std::sin(radians(a)));
  }
}

void FillRoundedCorner(float cx, float cy, float rx, float ry, float startDeg, float endDeg) {
  glEnable(GL_POLYGON_SMOOTH);
  glBegin(GL_TRIANGLE_FAN);
  glVertex2f(cx, cy);
  // The first rim point is given without cos and sin, so it lies exactly on the corner's edge.
  // Starts other than 180, 270 and 0 take the bottom point, which fits 90 but not 360.
  if (startDeg == 180)
    glVertex2f(cx - rx, cy);
  else if (startDeg == 270)
    glVertex2f(cx, cy - ry);
  else if (startDeg == 0)
    glVertex2f(cx + rx, cy);
  else
    glVertex2f(cx, cy + ry);
  GetRoundedCornerVertices(cx, cy, rx, ry, startDeg, endDeg, true);
  glEnd();
  glDisable(GL_POLYGON_SMOOTH);
}

void FillRoundedRectangle(const D2D1_ROUNDED_RECT& rr) {
  const D2D_RECT_F& r = rr.rect;
  const float rx = rr.radiusX, ry = rr.radiusY;
  // A full-width middle band, then a top and a bottom strip between the corners. For 100 x 40 with
  // radii of 10 they are {0, 10, 100, 30}, {10, 0, 90, 10} and {10, 30, 90, 40}. The parts share
  // edges without overlapping, which matters for a translucent colour.
  FillRectangle({r.left, r.top + ry, r.right, r.bottom - ry});
  FillRectangle({r.left + rx, r.top, r.right - rx, r.top + ry});
  FillRectangle({r.left + rx, r.bottom - ry, r.right - rx, r.bottom});
  FillRoundedCorner(r.left + rx, r.top + ry, rx, ry, 180, 270);
  FillRoundedCorner(r.right - rx, r.top + ry, rx, ry, 270, 360);
  FillRoundedCorner(r.right - rx, r.bottom - ry, rx, ry, 0, 90);
  FillRoundedCorner(r.left + rx, r.bottom - ry, rx, ry, 90, 180);
}

// Goes clockwise on the screen from the right edge, using whatever line width is in force.
void DrawRoundedRectangle(const D2D1_ROUNDED_RECT& rr) {
  const D2D_RECT_F& r = rr.rect;
  const float rx = rr.radiusX, ry = rr.radiusY;
  glEnable(GL_LINE_SMOOTH);
  glBegin(GL_LINES);
  glVertex2f(r.right, r.top + ry);
  glVertex2f(r.right, r.bottom - ry);
  GetRoundedCornerVertices(r.right - rx, r.bottom - ry, rx, ry, 0, 90, true);
  glVertex2f(r.right - ry, r.bottom);
  glVertex2f(r.left + ry, r.bottom);
  GetRoundedCornerVertices(r.left + rx, r.bottom - ry, rx, ry, 90, 180, true);
  glVertex2f(r.left, r.bottom - ry);
  glVertex2f(r.left, r.top + ry);
  GetRoundedCornerVertices(r.left + rx, r.top + ry, rx, ry, 180, 270, true);
  glVertex2f(r.left + ry, r.top);
  glVertex2f(r.right - ry, r.top);
  GetRoundedCornerVertices(r.right - rx, r.top + ry, rx, ry, 270, 360, true);
  glEnd();
  glDisable(GL_LINE_SMOOTH);
}

bool DoEllipseHover(const tagPOINT& p, const D2D1_ELLIPSE& circle, float alpha, float grow,
                    bool pressed) {
  const float dx = p.x - circle.point.x, dy = p.y - circle.point.y;
  // The test uses the unscaled radius, so the highlight's change of size does not move the
  // sensitive area. With a radius of 20 and grow = 0.1 the highlight has 22 when pressed and 18
  // when hovered.
  if (std::sqrt(dx * dx + dy * dy) > circle.radiusX) return false;
  D2D1_ELLIPSE shown = circle;
  const float factor = pressed ? 1 + grow : 1 - grow;
  shown.radiusX *= factor;
  shown.radiusY *= factor;
  SavedColor saved;
  SetColor(126 / 255.0f, 203 / 255.0f, 4 / 255.0f, (pressed ? 1.0f : 0.18f) * alpha);
  DrawEllipse(shown, true, 2 * grow);
  return true;
}

void DrawText(const char* text, const D2D_RECT_F& box, DWRITE_TEXT_ALIGNMENT alignment) {
  if (text == nullptr) return;
  const float length =
      static_cast<float>(glutStrokeLength(GLUT_STROKE_ROMAN, reinterpret_cast<const unsigned char*>(text)));
  const float m = static_cast<float>(glutStrokeWidth(GLUT_STROKE_ROMAN, 'M'));
  // Empty text has no length, and both values are divisors below.
  if (length == 0 || m == 0) return;
  const float boxWidth = box.right - box.left, boxHeight = box.bottom - box.top;
  // The smaller scale wins, with the width of M standing in for the text height. A length of 400
  // and an M of 100 in a 100 x 20 box give min(0.25, 0.2) = 0.2, so the text is 80 wide and
  // centring shifts it by 10.
  const float f = std::min(boxWidth / length, boxHeight / m);
  glLineWidth(std::min(2.0f, m / 50));
  glEnable(GL_LINE_SMOOTH);
  glPushMatrix();
  glTranslatef(alignment == kTextAlignCentre ? box.left + (boxWidth - length * f) / 2 : box.left,
               box.bottom, 0);
  // The stroke font has y growing upwards, so y is flipped for the view. Each character then moves
  // the matrix on by its own width, which the push and pop undo.
  glScalef(f, -f, 1);
  for (const char* c = text; *c != '\0'; ++c) glutStrokeCharacter(GLUT_STROKE_ROMAN, *c);
  glPopMatrix();
  glLineWidth(1);
  glDisable(GL_LINE_SMOOTH);
}
