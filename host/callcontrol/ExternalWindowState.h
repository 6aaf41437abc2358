#pragma once
// One state report of the external video window.

#include <string>

namespace rivez {

struct ExternalWindowState {
  int callId = -1;           // the followed call, -1 for none
  bool showing = false;      // the window is shown
  bool selfViewPip = true;   // self-view picture in picture enabled
  std::string title;         // window title
  bool alwaysOnTop = true;   // window kept above others
  bool preview = false;      // the window shows the camera picture alone
};

}  // namespace rivez
