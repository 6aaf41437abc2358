// Painting a 1080p picture into the video window two ways: glDrawPixels with pixel zoom (what
// the window does, no textures, no per-frame copies) and a glTexSubImage2D upload drawn as one
// textured quad. Each iteration paints one frame into a 1280x720 GLX window and finishes it
// (glFinish), so the time is the whole frame on this GL. Needs an X display with GLX (a desktop,
// or `xvfb-run -s "-screen 0 1920x1080x24" build/bench/render_window_bench`); without one it
// says so and runs nothing. After the benchmarks it prints both frame times against 30 fps.

#include <GL/gl.h>
#include <GL/glx.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kPictureWidth = 1920, kPictureHeight = 1080;
constexpr int kViewWidth = 1280, kViewHeight = 720;

struct Gl {
  Display* display = nullptr;
  Window window = 0;
  GLXContext context = nullptr;
  GLuint texture = 0;
  std::vector<unsigned char> picture;

  bool open() {
    display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None};
    XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    if (visual == nullptr) return false;
    XSetWindowAttributes set{};
    set.colormap = XCreateColormap(display, DefaultRootWindow(display), visual->visual, AllocNone);
    window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, kViewWidth, kViewHeight, 0,
                           visual->depth, InputOutput, visual->visual, CWColormap, &set);
    context = glXCreateContext(display, visual, nullptr, True);
    XFree(visual);
    if (context == nullptr) return false;
    XMapWindow(display, window);
    XSync(display, False);
    glXMakeCurrent(display, window, context);
    glViewport(0, 0, kViewWidth, kViewHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kViewWidth, kViewHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    picture.resize(size_t(kPictureWidth) * kPictureHeight * 3);
    std::mt19937 random(3);
    for (auto& b : picture) b = static_cast<unsigned char>(random());
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, kPictureWidth, kPictureHeight, 0, GL_BGR,
                 GL_UNSIGNED_BYTE, nullptr);
    return true;
  }

  void drawPixels() {
    glClear(GL_COLOR_BUFFER_BIT);
    const float zoom = static_cast<float>(kViewHeight) / kPictureHeight;
    glRasterPos2f(0, kViewHeight);
    glPixelZoom(zoom, zoom);
    glDrawPixels(kPictureWidth, kPictureHeight, GL_BGR, GL_UNSIGNED_BYTE, picture.data());
    glPixelZoom(1, 1);
    glXSwapBuffers(display, window);
    glFinish();
  }

  void texturedQuad() {
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kPictureWidth, kPictureHeight, GL_BGR,
                    GL_UNSIGNED_BYTE, picture.data());
    // Rows are stored bottom first, so texture row 0 goes at the bottom of the view.
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex2f(0, 0);
    glTexCoord2f(1, 1);
    glVertex2f(kViewWidth, 0);
    glTexCoord2f(1, 0);
    glVertex2f(kViewWidth, kViewHeight);
    glTexCoord2f(0, 0);
    glVertex2f(0, kViewHeight);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glXSwapBuffers(display, window);
    glFinish();
  }
};

Gl* gl() {
  static Gl* instance = [] {
    auto* g = new Gl();
    return g->open() ? g : nullptr;
  }();
  return instance;
}

double secondsPerFrame(void (Gl::*paint)()) {
  Gl* g = gl();
  for (int i = 0; i < 3; ++i) (g->*paint)();
  const int frames = 20;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) (g->*paint)();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

void BM_DrawPixelsZoom1080p(benchmark::State& state) {
  if (gl() == nullptr) return state.SkipWithError("no X display with GLX");
  for (auto _ : state) gl()->drawPixels();
}
BENCHMARK(BM_DrawPixelsZoom1080p)->Unit(benchmark::kMillisecond);

void BM_TexSubImageQuad1080p(benchmark::State& state) {
  if (gl() == nullptr) return state.SkipWithError("no X display with GLX");
  for (auto _ : state) gl()->texturedQuad();
}
BENCHMARK(BM_TexSubImageQuad1080p)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (gl() == nullptr) {
    std::fprintf(stderr, "render_window_bench: no X display with GLX (DISPLAY unset?); nothing to measure\n");
    return 0;
  }
  std::printf("GL renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  benchmark::RunSpecifiedBenchmarks();
  const double budget = 1.0 / 30;
  const double drawPixels = secondsPerFrame(&Gl::drawPixels);
  const double texture = secondsPerFrame(&Gl::texturedQuad);
  std::printf("1080p frame into 1280x720: glDrawPixels+zoom %.2f ms, glTexSubImage2D quad %.2f ms; "
              "30 fps allows %.2f ms (%.0f%% and %.0f%% of it)\n",
              drawPixels * 1e3, texture * 1e3, budget * 1e3, 100 * drawPixels / budget,
              100 * texture / budget);
  return 0;
}
