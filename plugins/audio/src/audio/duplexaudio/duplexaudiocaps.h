// The one format of the duplex elements and the 48 kHz float elements: mono 32-bit float.
#pragma once

#include <gst/audio/audio.h>

#define VEK_AUDIO_F32_CAPS \
  "audio/x-raw, format = (string) " GST_AUDIO_NE(F32) ", layout = (string) interleaved, rate = (int) 48000, channels = (int) 1"
