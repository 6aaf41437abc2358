// Registration of the vekaudio plug-in's seven elements and its device provider, shared by
// the plug-in's entry point and by tests that build the elements in.
#pragma once

#include <gst/gst.h>

G_BEGIN_DECLS

// Registers the factories in order; the first failure ends the chain and returns FALSE.
gboolean vekaudio_register_elements(GstPlugin* plugin);
// Routes the audio engine's log and the rate converter's messages to GStreamer's debug log.
void vekaudio_install_logging(void);

G_END_DECLS
