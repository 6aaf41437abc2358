// The vekaudio elements built into the test program and registered once as a static plug-in.
#pragma once

#include <gst/gst.h>

#include <mutex>

#include "plugins/audio/src/audio/vekaudioplugin.h"

namespace vekaudiotest {

inline void initOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    gst_init(nullptr, nullptr);
    gst_plugin_register_static(GST_VERSION_MAJOR, GST_VERSION_MINOR, "vekaudio", "vekaudio elements built in",
                               vekaudio_register_elements, "1.0", "Proprietary", "gst-plugins-vek",
                               "Morlund GStreamer Plugins", "Morlund Telecom");
  });
}

}  // namespace vekaudiotest
