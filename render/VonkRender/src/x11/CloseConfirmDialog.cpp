/*
 * Builds, paints and runs a small two-button X11 window and reports a single yes-or-no answer. The
 * constructor fixes the layout, creates the window and registers OnEvent with the GUI thread
 * before mapping it. Expose, pointer, key and close-button events then arrive in OnEvent and lead
 * to Paint or to Answer. Answer lets the first decision through and posts the callback, so it runs
 * after the event handler has returned. The window stays up until the destructor unregisters the
 * handler and destroys it.
 */
#include "render/VonkRender/src/x11/CloseConfirmDialog.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>

#include "render/VonkRender/src/AutoLog.h"
#include "render/VonkRender/src/x11/X11GuiThread.h"

namespace {

constexpr int kMargin = 18;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 30;

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

// Left and top belong to the box, right and bottom do not: a box from 266 to 362 takes x = 266 to
// 361, which is 96 pixels.
bool inside(const RECT& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Wraps the text to the box's width and centres it vertically by its measured height. Text taller
// than the box starts at the top edge and runs out below, as nothing is clipped.
void drawText(cairo_t* cr, const std::string& text, const RECT& box, PangoAlignment alignment,
              bool rightToLeft, int points) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, "Sans");
  // An absolute size is in device units, so 15 means 15 pixels whatever the screen's DPI.
  pango_font_description_set_absolute_size(font, points * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  // The direction comes from the locale, not from the text, so the alignment is the one given.
  pango_layout_set_auto_dir(layout, FALSE);
  pango_context_set_base_dir(pango_layout_get_context(layout),
                             rightToLeft ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
  // The base direction was changed on the context, not through the layout, so the layout must be
  // told to lay out afresh.
  pango_layout_context_changed(layout);
  pango_layout_set_width(layout, (box.right - box.left) * PANGO_SCALE);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout, alignment);
  pango_layout_set_text(layout, text.c_str(), -1);
  int textWidth = 0, textHeight = 0;
  pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
  const int y = box.top + std::max(0, (box.bottom - box.top - textHeight) / 2);
  cairo_move_to(cr, box.left, y);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

}  // namespace

CloseConfirmDialog::CloseConfirmDialog(X11GuiThread& gui, Window parent, std::string message,
                                       std::string yes, std::string no, bool rightToLeft,
                                       std::function<void(bool)> answered)
    : gui_(gui),
      messageText_(std::move(message)),
      yesText_(std::move(yes)),
      noText_(std::move(no)),
      rightToLeft_(rightToLeft),
      answered_(std::move(answered)) {
  Display* display = gui_.display();
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  // Centred over the video window.
  XWindowAttributes parentAttributes{};
  XGetWindowAttributes(display, parent, &parentAttributes);
  int parentX = 0, parentY = 0;
  Window child = 0;
  XTranslateCoordinates(display, parent, root, 0, 0, &parentX, &parentY, &child);
  // A parent 1280 wide at x = 100 gives 100 + (1280 - 380) / 2 = 550. The lower bound keeps the
  // dialog's top left corner on the screen when the parent is small or partly off it.
  const int x = std::max(0, parentX + (parentAttributes.width - width_) / 2);
  const int y = std::max(0, parentY + (parentAttributes.height - height_) / 2);

  // With the default 380 x 140 this gives Yes {266, 92, 362, 122}, No {158, 92, 254, 122} and the
  // message {18, 18, 362, 82}. Painting and hit testing share these boxes, and they are not
  // recomputed later.
  yes_ = {width_ - kMargin - kButtonWidth, height_ - kMargin - kButtonHeight, width_ - kMargin,
          height_ - kMargin};
  no_ = {yes_.left - 12 - kButtonWidth, yes_.top, yes_.left - 12, yes_.bottom};
  message_ = {kMargin, kMargin, width_ - kMargin, yes_.top - 10};

  XSetWindowAttributes set{};
  set.background_pixel = WhitePixel(display, screen);
  set.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask |
                   KeyReleaseMask | StructureNotifyMask;
  window_ = XCreateWindow(display, root, x, y, width_, height_, 0, CopyFromParent, InputOutput,
                          CopyFromParent, CWBackPixel | CWEventMask, &set);
  XSetTransientForHint(display, window_, parent);
  const Atom dialogType = atom(display, "_NET_WM_WINDOW_TYPE_DIALOG");
  // Format 32 means an array of C longs to Xlib, even where a long has 64 bits, so the address of
  // an Atom can be passed as it is.
  XChangeProperty(display, window_, atom(display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&dialogType), 1);
  // The state is written as a property because the window is not mapped yet; a window manager
  // reads it on mapping, while later changes need a client message to the root window.
  const Atom modal = atom(display, "_NET_WM_STATE_MODAL");
  XChangeProperty(display, window_, atom(display, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&modal), 1);
  XChangeProperty(display, window_, atom(display, "_NET_WM_NAME"), atom(display, "UTF8_STRING"), 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(messageText_.data()),
                  static_cast<int>(messageText_.size()));
  XSizeHints hints{};
  hints.flags = USPosition | PMinSize | PMaxSize;
  hints.x = x;
  hints.y = y;
  // Equal minimum and maximum ask the window manager for a fixed size, which the boxes computed
  // above depend on.
  hints.min_width = hints.max_width = width_;
  hints.min_height = hints.max_height = height_;
  XSetWMNormalHints(display, window_, &hints);
  // Taking part in this protocol turns the close button into a ClientMessage. Without it a window
  // manager may cut the whole display connection.
  Atom deleteWindow = atom(display, "WM_DELETE_WINDOW");
  XSetWMProtocols(display, window_, &deleteWindow, 1);
  // Registered before mapping, since DispatchEvents drops events of windows without a handler and
  // the first Expose and MapNotify would be lost.
  gui_.SetHandler(window_, [this](XEvent& event) { OnEvent(event); });
  XMapRaised(display, window_);
  VONK_TRACE("Close confirmation shown (right to left: %d)", rightToLeft_ ? 1 : 0);
}

// The handler holds a pointer to this object, so it goes first; events still queued for the window
// are then dropped. The display is null once the GUI thread has been stopped, and then there is no
// window left to destroy.
CloseConfirmDialog::~CloseConfirmDialog() {
  gui_.RemoveHandler(window_);
  if (Display* display = gui_.display()) {
    XDestroyWindow(display, window_);
    XFlush(display);
  }
}

void CloseConfirmDialog::Raise() { XRaiseWindow(gui_.display(), window_); }

// The flag is set before posting, so Return followed by a click on No still yields one callback,
// with yes.
void CloseConfirmDialog::Answer(bool yes) {
  if (answeredOnce_) return;
  answeredOnce_ = true;
  VONK_TRACE("Close confirmation answered %s", yes ? "yes" : "no");
  // The task carries its own copy of the callback and no pointer to the dialog, so it stays valid
  // if the dialog is destroyed before or during the call. Post drops it when the GUI thread is
  // stopping.
  gui_.Post([answered = answered_, yes] { answered(yes); });
}

void CloseConfirmDialog::OnEvent(XEvent& event) {
  Display* display = gui_.display();
  switch (event.type) {
    case Expose:
      // Paint redraws the whole window, so one call at the last Expose of a series is enough.
      if (event.xexpose.count == 0) Paint();
      break;
    case MapNotify:
      // The focus can only go to a viewable window; asking before the map would raise an X error.
      XSetInputFocus(display, window_, RevertToParent, CurrentTime);
      break;
    case ButtonPress:
      if (event.xbutton.button != Button1) break;
      pressed_ = inside(yes_, event.xbutton.x, event.xbutton.y)  ? 1
                 : inside(no_, event.xbutton.x, event.xbutton.y) ? 2
                                                                 : 0;
      Paint();
      break;
    case ButtonRelease: {
      if (event.xbutton.button != Button1) break;
      const int over = inside(yes_, event.xbutton.x, event.xbutton.y)  ? 1
                       : inside(no_, event.xbutton.x, event.xbutton.y) ? 2
                                                                       : 0;
      const int was = pressed_;
      pressed_ = 0;
      Paint();
      // Press and release must hit the same button. Pressing on Yes and letting go on No gives was
      // = 1 and over = 2, and no answer.
      if (over != 0 && over == was) Answer(over == 1);
      break;
    }
    case KeyRelease: {
      // Index 0 is the key's unshifted symbol, so modifiers make no difference.
      const KeySym key = XLookupKeysym(&event.xkey, 0);
      if (key == XK_Return || key == XK_KP_Enter) Answer(true);
      if (key == XK_Escape) Answer(false);
      break;
    }
    case ClientMessage:
      if (static_cast<Atom>(event.xclient.data.l[0]) == atom(display, "WM_DELETE_WINDOW"))
        Answer(false);
      break;
    default:
      break;
  }
}

void CloseConfirmDialog::Paint() {
  Display* display = gui_.display();
  const int screen = DefaultScreen(display);
  cairo_surface_t* surface =
      cairo_xlib_surface_create(display, window_, DefaultVisual(display, screen), width_, height_);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  drawText(cr, messageText_, message_, rightToLeft_ ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT,
           rightToLeft_, 15);
  for (int i = 1; i <= 2; ++i) {
    const RECT& box = i == 1 ? yes_ : no_;
    const bool down = pressed_ == i;
    // The half-pixel offset centres the one-pixel outline on whole pixels: a left edge of 266 is
    // stroked at 266.5 and fills just column 266.
    cairo_rectangle(cr, box.left + 0.5, box.top + 0.5, box.right - box.left - 1,
                    box.bottom - box.top - 1);
    cairo_set_source_rgb(cr, down ? 0.75 : (i == 1 ? 0.85 : 1.0), down ? 0.75 : (i == 1 ? 0.9 : 1.0),
                         down ? 0.75 : 1.0);
    // The path is kept for the stroke below, which draws the outline over the fill.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    drawText(cr, i == 1 ? yesText_ : noText_, box, PANGO_ALIGN_CENTER, rightToLeft_, 13);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  XFlush(display);
}
