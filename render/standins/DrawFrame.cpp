/*
 * Posts a window's frames and blank state as notifications named after the window pointer's
 * printed address.
 */
#include "render/DrawFrame.h"

#include <sstream>

#include "platform/mainloop/NotificationCenter.h"
#include "render/ZrlBuffer.h"

std::string DrawFrame::notificationName(void* window) {
  std::ostringstream out;
  out << window;
  return out.str();
}

void DrawFrame::drawFrame(void* window, std::shared_ptr<ZrlBuffer>& frame) {
  // The entry holds the address of the caller's shared_ptr, not a copy, so it is valid only while
  // that variable lives.
  nuv::NotificationCenter::defaultCenter().post(notificationName(window), nullptr,
                                                {{"buffer", &frame}});
}

void DrawFrame::setDrawBlank(void* window, bool blank) {
  nuv::NotificationCenter::defaultCenter().post(notificationName(window), nullptr,
                                                {{"isBlank", blank ? 1 : 0}});
}
