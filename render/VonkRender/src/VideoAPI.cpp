/*
 * Owns the current video stack and forwards requests to it, and settles which GStreamer plug-in
 * path the program uses. Init() builds a new stack, swaps it in atomically and ends the one
 * before. The other methods take their own strong reference through Stack(), so a swap on another
 * thread cannot destroy the stack in the middle of a call. Init() uses shared_from_this(), so the
 * object must already be owned by a shared_ptr, as create() arranges.
 */
#include "render/VonkRender/src/VideoAPI.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "render/VonkRender/src/AutoLog.h"

void Logger_Init() {
  const char* path = std::getenv("GST_PLUGIN_PATH");
  VONK_TRACE("GST_PLUGIN_PATH=%s\n", path ? path : "(not set)");
}

std::string SetProgramPluginPath(const std::string& folder) {
  // A variable that exists but is empty also counts as set and is returned unchanged.
  if (const char* existing = std::getenv("GST_PLUGIN_PATH")) return existing;
  if (!folder.empty()) setenv("GST_PLUGIN_PATH", folder.c_str(), 0);
  const char* now = std::getenv("GST_PLUGIN_PATH");
  return now ? now : "";
}

std::string DefaultProgramPluginFolder() {
  char path[4096];
  // readlink() adds no terminating zero, so the string below is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  std::string exe(path, static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return "";
  // For an executable at /opt/app/bin/prog the result is /opt/app/bin/../gst-plugins. Whether the
  // folder exists is not checked.
  return exe.substr(0, slash) + "/../gst-plugins";
}

std::shared_ptr<IVideoAPI> IVideoAPI::create() { return std::make_shared<CVideoAPI>(); }

CVideoAPI::~CVideoAPI() {
  // Covers an owner that never called Term(): the stack's visual effects hold a reference to it
  // that would otherwise keep it alive.
  if (auto stack = Stack()) stack->Term();
  VONK_TRACE("this=%p.\n", static_cast<void*>(this));
}

bool CVideoAPI::Init(const std::shared_ptr<IMediaCommandSink>& commandSink,
                     const std::shared_ptr<IMediaStatusSource>& statusSource, void* window) {
  Logger_Init();
  AutoLog marker("CVideoAPI::OnInitAsync");
  commandSink_ = commandSink;
  statusSource_ = statusSource;
  auto stack = std::make_shared<CVideoStack>();
  // An earlier stack would stay alive through its visual effects' reference otherwise.
  if (auto previous = std::atomic_exchange(&stack_, stack)) previous->Term();
  // The stack is already visible through Stack() at this point, so calls from other threads can
  // reach it while it initialises.
  initialised_ = stack->Init(statusSource, commandSink, shared_from_this(), window);
  return initialised_;
}

void CVideoAPI::Term() {
  AutoLog marker("CVideoAPI::OnTerm");
  // The exchange lets only the first of repeated Term() calls through. stack_ itself is kept, so
  // later requests still reach the ended stack.
  if (initialised_.exchange(false)) {
    if (auto stack = Stack()) stack->Term();
  }
  commandSink_.reset();
  statusSource_.reset();
}

void CVideoAPI::SetFullScreen(bool on) {
  AutoLog marker("CVideoAPI::SetFullScreen");
  if (auto stack = Stack()) stack->SetFullScreen(on);
}

void CVideoAPI::SetMirrorSelfView(bool mirror) {
  AutoLog marker("CVideoAPI::SetMirrorSelfView");
  if (auto stack = Stack()) stack->SetMirrorSelfView(mirror);
}

bool CVideoAPI::IsSelfViewMirrored() {
  auto stack = Stack();
  return stack && stack->IsSelfViewMirrored();
}

void CVideoAPI::SetAlwaysOnTop(bool onTop) {
  if (auto stack = Stack()) stack->SetAlwaysOnTop(onTop);
}

void CVideoAPI::SetWindowTitle(const char* title) {
  if (auto stack = Stack()) stack->SetWindowTitle(title);
}

bool CVideoAPI::IsWindowShowing() {
  auto stack = Stack();
  return stack && stack->IsWindowShowing();
}

void CVideoAPI::OnStartVideoReceive() {
  AutoLog marker("CVideoAPI::OnStartVideoReceive");
  if (auto stack = Stack()) stack->OnStartVideoReceive();
}

void CVideoAPI::OnStopReceiveVideo() {
  AutoLog marker("CVideoAPI::OnStopReceiveVideo");
  if (auto stack = Stack()) stack->OnStopReceiveVideo();
}

void CVideoAPI::OnConnect() {
  AutoLog marker("CVideoAPI::OnConnect");
  if (auto stack = Stack()) stack->OnConnect();
}

bool CVideoAPI::IsDirect2dEnabled() {
  auto stack = Stack();
  return stack && stack->IsDirect2dEnabled();
}

int CVideoAPI::SetVideoBrightness(int value) {
  AutoLog marker("CVideoAPI::SetVideoBrightness");
  auto stack = Stack();
  return stack ? stack->SetVideoBrightness(value) : 0;
}

std::string CVideoAPI::GetBkgColor() {
  auto stack = Stack();
  if (!stack) return "";
  const uint32_t colour = stack->GetVideoBkColor();
  char text[16];
  // Red is in the lowest byte and is printed first: 0x001080FF gives "ff8010".
  std::snprintf(text, sizeof text, "%2x%2x%2x", colour & 0xFF, (colour >> 8) & 0xFF,
                (colour >> 16) & 0xFF);
  return text;
}

bool CVideoAPI::SetBkgColor(const char* colour) {
  auto stack = Stack();
  // Exactly six characters are required, two for each of red, green and blue: "ff8010" is read as
  // 255, 128 and 16. Anything else leaves the colour as it was.
  if (!stack || colour == nullptr || std::strlen(colour) != 6) return false;
  unsigned red = 0, green = 0, blue = 0;
  if (std::sscanf(colour, "%2x%2x%2x", &red, &green, &blue) != 3) return false;
  stack->SetVideoBkColor(static_cast<int>(red), static_cast<int>(green), static_cast<int>(blue));
  return true;
}

bool CVideoAPI::IsFullScreenAllowed() {
  auto stack = Stack();
  return stack && stack->IsFullScreenAllowed();
}

bool CVideoAPI::SetFullScreenAllowed(bool allowed) {
  auto stack = Stack();
  return stack ? stack->SetFullScreenAllowed(allowed) : false;
}

void CVideoAPI::Log(const char* text) {
  if (auto stack = Stack()) stack->Log(text);
}

void CVideoAPI::DoButtonClickedAsync(int) {}
