// The ring buffer of a duplex source or sink: segments of 10 ms (480 float samples) that the
// duplex controller empties (sinks) or fills (sources) once per cycle. The GStreamer hooks
// only allocate, mark running and ask the controller to start or stop its thread.
#pragma once

#include <gst/audio/audio.h>

G_BEGIN_DECLS

#define DUPLEX_TYPE_AUDIO_RING_BUFFER (duplex_audio_ring_buffer_get_type())
G_DECLARE_FINAL_TYPE(DuplexAudioRingBuffer, duplex_audio_ring_buffer, DUPLEX, AUDIO_RING_BUFFER, GstAudioRingBuffer)

struct _DuplexAudioRingBuffer {
  GstAudioRingBuffer parent;
  gboolean is_sink;     // fixed at creation
  gint running;         // set by start, cleared by stop
  gint calibrated;      // aligned with the controller's cycles
  gint device_missing_reported;  // the element was told its device is missing (per acquire)
  gfloat x, y, z;       // the owning sink's position, copied each cycle
  GCond cond;           // created at init and freed at finalise
};

DuplexAudioRingBuffer* duplex_audio_ring_buffer_new(gboolean is_sink);

G_END_DECLS
