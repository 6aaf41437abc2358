#pragma once
// Immediate-mode OpenGL shapes and text of the video window's overlay, in the current colour,
// in view points (origin top left, y down). GUI thread only, with the view's context current.

#include "render/VonkRender/src/VonkRenderTypes.h"

/// Text alignment of DrawText: 2 centres, anything else aligns left.
using DWRITE_TEXT_ALIGNMENT = int;
constexpr DWRITE_TEXT_ALIGNMENT kTextAlignCentre = 2;

void SetColor(float r, float g, float b, float a);
void DrawEllipse(const D2D1_ELLIPSE& ellipse, bool filled, float lineWidth);
void DrawRectangle(const D2D_RECT_F& rect, float lineWidth);
void FillRectangle(const D2D_RECT_F& rect);
/// Emits the arc's vertices in 2-degree steps (inside a glBegin).
void GetRoundedCornerVertices(float cx, float cy, float rx, float ry, float startDeg, float endDeg,
                              bool ascending);
void FillRoundedCorner(float cx, float cy, float rx, float ry, float startDeg, float endDeg);
void DrawRoundedRectangle(const D2D1_ROUNDED_RECT& rect);
void FillRoundedRectangle(const D2D1_ROUNDED_RECT& rect);
/// Highlights the circle when the pointer is over it; false (nothing drawn) otherwise.
bool DoEllipseHover(const tagPOINT& pointer, const D2D1_ELLIPSE& circle, float alpha, float grow,
                    bool pressed);
/// The GLUT Roman stroke font (ASCII), scaled to fit the box, baseline at its bottom.
void DrawText(const char* text, const D2D_RECT_F& box, DWRITE_TEXT_ALIGNMENT alignment);
