// Painting of the video window's frame and overlay, and the hit tests of presses. GUI thread
// only, inside the view's set-up (orthographic, origin top left, y down, buffer cleared).

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>

#include "render/VonkRender/src/AutoLog.h"
#include "render/VonkRender/src/x11/ChipGL.h"
#include "render/VonkRender/src/x11/GlPrimitives.h"
#include "render/VonkRender/src/x11/OverlayLayout.h"

namespace {

void red(float alpha) { SetColor(238 / 255.0f, 0, 0, alpha); }

// Holds the GL colour that was current at construction and puts it back at the end of the scope,
// so it must be declared before the first SetColor it is meant to undo. The strike-through code
// also reads rgba[3] from it to reuse the caller's opacity.
struct SavedColor {
  SavedColor() { glGetFloatv(GL_CURRENT_COLOR, rgba); }
  ~SavedColor() { glColor4fv(rgba); }
  float rgba[4];
};

// Colour is mixed by source alpha, but destination alpha is only ever added to, so translucent
// overlay shapes cannot lower the alpha already in the buffer. A source alpha of 0.4 adds 0.4 *
// 0.4 = 0.16 to it.
void enableBlending() {
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE);
}

}  // namespace

// Draws one frame from back to front: pictures, mute indicators, toolbar, dialpad. While drawing,
// it stores the circles and keys it placed in the members that LeftClick tests, so hit areas match
// what was last painted.
void CChipGL::DoDraw(int w, int h) {
  std::shared_ptr<CVideoStack> stack = m_videoStack.lock();
  std::shared_ptr<IVideoAPI> api = m_videoAPI.lock();
  {
    // This lock covers only the check that the current mode has a view. It is released before the
    // stack's lock is taken, so this function never holds both.
    CMyLockGuard lock(*this);
    if (!stack || !api) return;
    if (!(m_fullScreen ? m_fullScreenView != nullptr : m_normalView != nullptr)) return;
  }
  stack->HandleNoSelfViewRender();
  chip2d_paint_t paint{};
  {
    // The paint info carries pointers to the pictures, and PaintRect reads pixels through them, so
    // the lock spans both the query and the drawing. Note that GetPaintInfo takes height before
    // width.
    CMyLockGuard stackLock(*stack);
    stack->GetPaintInfo(paint, h, w);
    // The later picture covers the earlier one. With the self view on top, the remote picture is
    // the background and the self view gets a border only when a call is selected; otherwise the
    // self view lies behind and the remote picture gets the border.
    if (paint.bSelfViewOnTop) {
      if (paint.bCallSelected) PaintRect(w, h, &paint.rcRemote, paint.pbmiRemote, false, false);
      if (paint.bSelfViewPip)
        PaintRect(w, h, &paint.rcSelfView, paint.pbmiSelfView, paint.bCallSelected, false);
    } else {
      PaintRect(w, h, &paint.rcSelfView, paint.pbmiSelfView, false, false);
      if (paint.bCallSelected) PaintRect(w, h, &paint.rcRemote, paint.pbmiRemote, true, false);
    }
  }
  // This has to follow the pictures, because PaintRect switches blending off again after drawing a
  // border.
  enableBlending();

  // Red mute indicators at the left edge during a call.
  if (paint.bCallSelected && (paint.bAudioMuted || paint.bVideoMuted)) {
    red(1);
    D2D1_ELLIPSE circle = MuteIndicatorCircle(w, h);
    if (paint.bAudioMuted) {
      PaintMic(circle, true);
      m_muteIndicator[0] = circle;
    } else {
      m_muteIndicator[0] = {};
    }
    // The camera indicator keeps its place whether or not the microphone one is drawn. With a
    // radius of 20 its centre is 30 lower, so the two circles overlap slightly and LeftClick,
    // testing index 0 first, gives the shared part to the microphone.
    circle.point.y += 1.5f * circle.radiusX;
    if (paint.bVideoMuted) {
      PaintCam(circle, true);
      m_muteIndicator[1] = circle;
    } else {
      m_muteIndicator[1] = {};
    }
  } else {
    m_muteIndicator[0] = m_muteIndicator[1] = {};
  }

  if (paint.bShowToolbar) {
    const float a = paint.fToolbarAlpha;
    // Buttons left out of this row must not keep the circle of an earlier frame, so all are
    // cleared before the shown ones are stored.
    for (D2D1_ELLIPSE& e : m_ellipseButton) e = {};
    SetColor(0, 0, 0, 0.4f * a);
    FillRectangle({0, 0.91f * h, static_cast<float>(w), static_cast<float>(h)});
    const ButtonRow row = ComputeButtonRow(w, h, paint.bFullScreenAllowed, paint.bSelfViewOnTop,
                                           paint.bCallSelected);
    const float r = row.radius;
    // The button id is also the index into m_ellipseButton, and LeftClick turns the index back
    // into the id. The ids up to W2D_BTN_PHONE must therefore stay within that array.
    for (int id = 0; id <= W2D_BTN_PHONE; ++id) {
      if (!row.shown[id]) continue;
      D2D1_ELLIPSE circle = row.circle[id];
      m_ellipseButton[id] = circle;
      SetColor(1, 1, 1, 0.8f * a);
      DrawEllipse(circle, false, 0.1f * r);
      const tagPOINT pointer = stack->GetMousePos();
      const bool pressed = m_pressedButton == id;
      const bool hovered = DoEllipseHover(pointer, circle, a, 0.05f, pressed);
      // The icons are drawn in whatever colour is current, so this must come before the switch.
      // While a muted button is held down under the pointer, the red struck icon gives way to the
      // plain one.
      if (hovered && pressed) SetColor(0, 0, 0, 0.8f * a);
      const bool pressedOver = hovered && pressed;
      switch (id) {
        case W2D_BTN_MIC:
          if (paint.bAudioMuted && !pressedOver) {
            red(a);
            PaintMic(circle, true);
          } else {
            PaintMic(circle, false);
          }
          break;
        case W2D_BTN_CAMERA:
          if (paint.bVideoMuted && !pressedOver) {
            red(a);
            PaintCam(circle, true);
          } else {
            PaintCam(circle, false);
          }
          break;
        case W2D_BTN_DIALPAD: {
          const float cx = circle.point.x, cy = circle.point.y;
          // Square size and gap are whole pixels, at least 1. For r = 35, q = int(10.5) = 10 and g
          // = int(2.5) = 2, giving a block of W = 34 by H = 46.
          const int q = static_cast<int>(std::max(1.0f, r / 3.5f + 0.5f));
          const int g = static_cast<int>(std::max(1.0f, q / 5.0f + 0.5f));
          const float W = 3.0f * q + 2.0f * g, H = 4.0f * q + 3.0f * g;
          for (int rowIndex = 0; rowIndex < 4; ++rowIndex) {
            for (int column = 0; column < 3; ++column) {
              // The bottom row has only its middle square, as on a phone keypad.
              if (rowIndex == 3 && column != 1) continue;
              const float x = cx - 0.5f * W + (q + g) * column;
              const float y = cy - 0.47f * H + (q + g) * rowIndex;
              FillRectangle({x, y, x + q, y + q});
            }
          }
          break;
        }
        case W2D_BTN_FULLSCREEN: {
          const float cx = circle.point.x, cy = circle.point.y;
          const float u = 0.6f * r, v = 0.8f * u;
          DrawRectangle({cx - u, cy - v, cx + u, cy + v}, 0.1f * r);
          // The filled part shares the lower left corner of the outline. For r = 50 the outline is
          // 60 by 48 and the filled part 37.5 by 30.
          FillRectangle({cx - u, cy - 0.25f * v, cx + 0.25f * u, cy + v});
          break;
        }
        case W2D_BTN_PHONE:
          red(a);
          PaintPhone(circle);
          break;
        default:
          break;
      }
    }
  }

  if (paint.bShowDialpad) PaintDialpad(paint, w, h, stack->GetMousePos());
  glDisable(GL_BLEND);
}

// Copies a picture to the view with glDrawPixels, placed and scaled by ComputePictureGeometry. The
// pixels must be 24-bit BGR and start directly after the header, with no palette between, and
// biHeight is passed on as a row count, so it must not be negative.
void CChipGL::PaintRect(int w, int h, RECT* rect, tagBITMAPINFOHEADER* picture, bool border,
                        bool mirror) {
  // A stalled stream without a fallback picture leaves its rectangle as it is.
  if (rect == nullptr || picture == nullptr) return;
  const PictureGeometry g =
      ComputePictureGeometry(h, *rect, picture->biWidth, picture->biHeight, border, mirror);
  if (!g.draw) return;
  // Picture rows are packed with no padding; the default alignment of 4 would skew them.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The raster position is transformed and clipped like a vertex. If it falls outside the view,
  // glDrawPixels draws nothing at all, not even the part that would be visible.
  glRasterPos2f(g.rasterX, g.rasterY);
  glPixelZoom(g.zoomX, g.zoomY);
  glDrawPixels(picture->biWidth, picture->biHeight, GL_BGR, GL_UNSIGNED_BYTE, picture + 1);
  // The zoom is lasting GL state and would scale later pixel drawing too.
  glPixelZoom(1, 1);
  if (g.border > 0) {
    // The half-transparent border needs blending, which DoDraw has not yet enabled when it paints
    // the pictures.
    enableBlending();
    SavedColor saved;
    SetColor(0, 0, 0, 0.5f);
    glLineWidth(static_cast<float>(g.border));
    const RECT& d = g.borderRect;
    glBegin(GL_LINE_LOOP);
    glVertex2f(d.left, d.top);
    glVertex2f(d.right, d.top);
    glVertex2f(d.right, d.bottom);
    glVertex2f(d.left, d.bottom);
    glEnd();
    glLineWidth(1);
    glDisable(GL_BLEND);
  }
}

// Draws the microphone in the current colour, with all sizes scaled from the radius. For r = 100,
// a = 20, b = 50 and e = 17.5: the body runs from 67.5 above the centre to 32.5 below, the stem
// from 35 to 45 below and the foot from 45 to 56. The corner radius equals half the body's width,
// which makes its ends round.
void CChipGL::PaintMic(D2D1_ELLIPSE& circle, bool struck) {
  const float cx = circle.point.x, cy = circle.point.y, r = circle.radiusX;
  const float a = 0.2f * r, b = 0.5f * r, e = 0.35f * b;
  FillRoundedRectangle({{cx - a, cy - e - b, cx + a, cy - e + b}, a, a});
  const float d = 0.22f * b;
  const float y0 = cy - e + 1.05f * b;
  FillRectangle({cx - d / 2, y0, cx + d / 2, y0 + 0.2f * b});
  FillRectangle({cx - 1.2f * a, y0 + 0.2f * b, cx + 1.2f * a, y0 + 0.2f * b + d});
  FillRectangle({cx - 1.4f * a, cy - e - d / 2, cx - a, cy - e + d / 2});
  FillRectangle({cx + a, cy - e - d / 2, cx + 1.4f * a, cy - e + d / 2});
  if (!struck) return;
  SavedColor saved;
  glLineWidth(d);
  glEnable(GL_LINE_SMOOTH);
  glBegin(GL_LINES);
  glVertex2f(cx - 2 * a, cy - e + b);
  glVertex2f(cx + 2 * a, cy - e - b);
  glEnd();
  // A second, black line is shifted by a quarter of the line width right and down, so the strike
  // stands out from an icon of the same colour. It keeps the caller's opacity and so fades with
  // the toolbar.
  SetColor(0, 0, 0, saved.rgba[3]);
  glBegin(GL_LINES);
  glVertex2f(cx - 2 * a + d / 4, cy - e + b + d / 4);
  glVertex2f(cx + 2 * a + d / 4, cy - e - b + d / 4);
  glEnd();
  glDisable(GL_LINE_SMOOTH);
  glLineWidth(1);
}

// The body is shifted left by s to make room for the lens. For r = 100 the body spans 60 left to
// 30 right of the centre, and the lens reaches on to 67.8 right, so the whole icon stays roughly
// centred.
void CChipGL::PaintCam(D2D1_ELLIPSE& circle, bool struck) {
  const float cx = circle.point.x, cy = circle.point.y, r = circle.radiusX;
  const float a = 0.9f * r, hh = a / 1.3f, s = 0.15f * r;
  FillRoundedRectangle({{cx - s - a / 2, cy - hh / 2, cx - s + a / 2, cy + hh / 2}, 0.1f * a, 0.1f * a});
  const float x0 = cx - s + a / 2;
  glBegin(GL_POLYGON);
  glVertex2f(x0, cy);
  glVertex2f(x0, cy - 0.12f * hh);
  glVertex2f(x0 + 0.42f * a, cy - 0.48f * hh);
  glVertex2f(x0 + 0.42f * a, cy + 0.48f * hh);
  glVertex2f(x0, cy + 0.12f * hh);
  glVertex2f(x0, cy);
  glEnd();
  if (!struck) return;
  SavedColor saved;
  const float t = 0.08f * a;
  glLineWidth(2 * t);
  glEnable(GL_LINE_SMOOTH);
  glBegin(GL_LINES);
  glVertex2f(cx - s - 0.55f * a, cy + 0.7f * hh);
  glVertex2f(cx - s + 0.55f * a, cy - 0.7f * hh);
  glEnd();
  SetColor(0, 0, 0, saved.rgba[3]);
  glBegin(GL_LINES);
  glVertex2f(cx - s - 0.55f * a + t / 2, cy + 0.7f * hh + t / 2);
  glVertex2f(cx - s + 0.55f * a + t / 2, cy - 0.7f * hh + t / 2);
  glEnd();
  glDisable(GL_LINE_SMOOTH);
  glLineWidth(1);
}

void CChipGL::PaintPhone(D2D1_ELLIPSE& circle) {
  const float r = circle.radiusX, u = r / 5;
  const float ox = circle.point.x - r, oy = circle.point.y - r;
  // Maps a 10 by 10 grid over the circle's bounding square to view coordinates, so (5, 5) is the
  // centre. For r = 50 one grid unit is 10 pixels.
  auto v = [&](float x, float y) { glVertex2f(ox + x * u, oy + y * u); };
  const float earpieces[2][4][2] = {{{1.5f, 6.3f}, {3.5f, 6}, {4, 5}, {1.5f, 5}},
                                    {{6.5f, 6}, {8.5f, 6.3f}, {8.5f, 5}, {6, 5}}};
  // Each earpiece is filled and then outlined with a smoothed line, which softens the polygon's
  // jagged edges.
  for (const auto& piece : earpieces) {
    glBegin(GL_POLYGON);
    for (const auto& p : piece) v(p[0], p[1]);
    glEnd();
    glLineWidth(1);
    glEnable(GL_LINE_SMOOTH);
    glBegin(GL_LINE_LOOP);
    for (const auto& p : piece) v(p[0], p[1]);
    glEnd();
    glDisable(GL_LINE_SMOOTH);
  }
  glBegin(GL_POLYGON);
  v(2.5f, 5);
  v(7.5f, 5);
  v(7.5f, 4);
  v(2.5f, 4);
  glEnd();
  glBegin(GL_POLYGON);
  v(2.5f, 5);
  v(2.5f, 4);
  // Adds the arc's vertices to the open polygon, from the top point (2.5, 4) round to the left
  // point (1.5, 5). The order matters: the vertices must follow the outline, or the polygon would
  // cross itself.
  GetRoundedCornerVertices(ox + 2.5f * u, oy + 5 * u, u, u, 270, 180, false);
  v(1.5f, 5);
  glEnd();
  glBegin(GL_POLYGON);
  v(7.5f, 5);
  v(8.5f, 5);
  GetRoundedCornerVertices(ox + 7.5f * u, oy + 5 * u, u, u, 360, 270, false);
  v(7.5f, 5);
  glEnd();
}

// Draws the twelve keys and stores each rectangle for LeftClick. It expects blending to be on,
// since key faces and the hover tint are translucent.
void CChipGL::PaintDialpad(const chip2d_paint_t& /*paint*/, int w, int h, const tagPOINT& pointer) {
  const DialpadGeometry pad = ComputeDialpad(w, h);
  m_dialpadCloseEllipse = pad.closeCircle;
  const float k = pad.keySize;
  for (int index = 0; index < 12; ++index) {
    const D2D_RECT_F key = pad.key[index];
    const D2D1_ROUNDED_RECT rounded{key, 0.1f * k, 0.1f * k};
    SetColor(0, 0, 0, 0.4f);
    FillRoundedRectangle(rounded);
    {
      SavedColor saved;
      SetColor(1, 1, 1, 1);
      glLineWidth(1.7f);
      DrawRoundedRectangle(rounded);
      glLineWidth(1);
    }
    m_dialpadKey[index] = key;
    // LeftClick builds the id with the same sum, so the dial ids must be consecutive and in the
    // order of the key indices.
    const bool pressed = m_pressedButton == index + W2D_BTN_DIAL_1;
    const bool hovered = PtInRectF(&m_dialpadKey[index], static_cast<float>(pointer.x),
                                   static_cast<float>(pointer.y));
    if (hovered) {
      SavedColor saved;
      SetColor(126 / 255.0f, 203 / 255.0f, 4 / 255.0f, pressed ? 1.0f : 0.18f);
      FillRoundedRectangle(rounded);
    }
    // The label turns black only on the fully opaque pressed fill; a key that is held while the
    // pointer is elsewhere looks like an idle one.
    if (pressed && hovered)
      SetColor(0, 0, 0, 1);
    else
      SetColor(1, 1, 1, 1);
    std::string digit, letters;
    SplitDialpadLabel(DialpadLabel(index), digit, letters);
    const float kh = key.bottom - key.top;
    // For a key 100 high, the digit box spans 18 to 40 from the top and the letters 60 to 82.
    D2D_RECT_F digitBox{key.left, key.top + 0.18f * kh, key.right, key.top + 0.18f * kh + 0.22f * kh};
    DrawText(digit.c_str(), digitBox, kTextAlignCentre);
    if (!letters.empty()) {
      const float top = digitBox.bottom + 0.2f * kh;
      DrawText(letters.c_str(), {key.left, top, key.right, top + 0.22f * kh}, kTextAlignCentre);
    }
  }
}

// A click takes two calls: the press stores the id of the element hit, and the release acts only
// if it lands on that same element. Dragging off before letting go therefore cancels it. Where
// areas overlap, toolbar buttons win over dial keys, and those over mute indicators. A release
// returns false even when it triggers an action.
bool CChipGL::LeftClick(bool down, float x, float y) {
  VONK_TRACE("CChipGL::LeftClick lppoint->x: %f, lppoint->y :%f, bDown : %d", x, y, down ? 1 : 0);
  std::shared_ptr<CVideoStack> stack = m_videoStack.lock();
  if (!stack) {
    m_pressedButton = -1;
    return false;
  }
  stack->VisualFX().ResetToolbarTimer(1500);
  // Cleared circles lie at the origin with zero radius, so this point is kept out of the hit
  // tests. The stored press is left unchanged.
  if (x == 0 && y == 0) return true;
  auto release = [&](int id) {
    if (m_pressedButton != id) return;
    // The id is captured by value because the action runs later on another thread, when
    // m_pressedButton has already been reset below.
    ActOnStack([id](CVideoStack& target) {
      target.DoButtonClicked(static_cast<W2D_TOOLBAR_BUTTONS>(id));
    });
  };
  for (int id = 0; id < 6; ++id) {
    const D2D1_ELLIPSE& circle = m_ellipseButton[id];
    VONK_TRACE("CChipGL::LeftClick iterating m_ellipseButton[%d] , point.x: %f, point.y: %f, radiusX: %f, radiusY: %f",
               id, circle.point.x, circle.point.y, circle.radiusX, circle.radiusY);
    if (!PtInEllipse(circle, x, y)) continue;
    if (down) {
      m_pressedButton = id;
      return true;
    }
    release(id);
    break;
  }
  for (int j = 0; j < 12; ++j) {
    if (!PtInRectF(&m_dialpadKey[j], x, y)) continue;
    if (down) {
      m_pressedButton = j + W2D_BTN_DIAL_1;
      return true;
    }
    release(j + W2D_BTN_DIAL_1);
    break;
  }
  for (int k = 0; k < 2; ++k) {
    if (!PtInEllipse(m_muteIndicator[k], x, y)) continue;
    if (down) {
      // Index 1 yields the id right after W2D_BTN_UNMUTE_AUDIO, so the camera's id must directly
      // follow it.
      m_pressedButton = W2D_BTN_UNMUTE_AUDIO + k;
      return true;
    }
    release(W2D_BTN_UNMUTE_AUDIO + k);
    break;
  }
  // Reached by every release that gets as far as the hit tests and by a press that hit nothing, so
  // no stale press can pair with a later release.
  m_pressedButton = -1;
  return false;
}
