#pragma once
// Publishes frames and blank notices for host windows on the default notification centre,
// synchronously on the calling thread. The notification's name is the window handle written as
// a stream writes a pointer ("0x..."); no object. User information: {"buffer": a
// std::shared_ptr<ZrlBuffer>* valid only during delivery} or {"isBlank": int 1 or 0}.

#include <memory>
#include <string>

class ZrlBuffer;

class DrawFrame {
 public:
  static void drawFrame(void* window, std::shared_ptr<ZrlBuffer>& frame);
  static void setDrawBlank(void* window, bool blank);
  /// The notification name of a window.
  static std::string notificationName(void* window);
};
