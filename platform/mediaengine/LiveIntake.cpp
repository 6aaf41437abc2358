#include "platform/mediaengine/LiveIntake.h"

#include <gst/app/gstappsrc.h>

namespace Zel {

bool push_arrived(GstElement* appsrc, const void* data, unsigned length) {
  // A bin hands a child its base time before it moves the child to playing, so a source in
  // that state stamps running times.
  GST_OBJECT_LOCK(appsrc);
  const bool playing = GST_STATE(appsrc) == GST_STATE_PLAYING;
  GST_OBJECT_UNLOCK(appsrc);
  if (!playing) return false;
  gst_app_src_push_buffer(GST_APP_SRC(appsrc), gst_buffer_new_memdup(data, length));
  return true;
}

}  // namespace Zel
