// The process-wide duplex controller: one thread runs 10 ms cycles on the pipeline clock.
// Each cycle it takes one segment from every running sink ring buffer, hands them with the
// settings gathered from the elements to the audio engine (on the device worker thread), and
// writes the processed capture into every running source ring buffer.
//
// Lock order: controller lock, then a list lock, then a ring buffer's object lock; the
// controller thread never holds both list locks, and takes elements' object locks under a
// list lock. A ring buffer's start and stop take only the controller lock, since GStreamer may
// start a sink's ring buffer with the sink's object lock held; and the controller lock is not
// held while the thread is joined, except by the last unref, when no element is left.
#pragma once

#include <gst/audio/audio.h>

#include "plugins/audio/platform/audio/code/audioio/AudioIOSettings.h"
#include "plugins/audio/platform/audio/code/audioio/audio_instance.h"
#include "plugins/audio/src/audio/duplexaudio/duplexaudioringbuffer.h"

G_BEGIN_DECLS

typedef struct _GstDuplexAudioCtrl GstDuplexAudioCtrl;

// The engine the controller drives; tests install a fake. Defaults to audio_instance_*.
typedef struct {
  audio_instance (*create)(GstClock* clock, int block_ms, int use_test_device);
  void (*destroy)(audio_instance instance);
  int (*init_io)(audio_instance instance, AudioIO_Settings* settings);
  void (*deinit_io)(audio_instance instance);
  void (*process)(audio_instance instance, float* in, float* out, int n, int channels, int header_rows,
                  AudioIO_Settings* settings);
  void (*get_default_settings)(AudioIO_Settings* settings);
  void (*enumerate_input)(audio_device_callback callback, void* user_data);
  void (*enumerate_output)(audio_device_callback callback, void* user_data);
} GstDuplexAudioEngine;

// Installs `engine` (null restores the real one). Only while no controller exists.
void gst_duplex_audio_ctrl_set_engine(const GstDuplexAudioEngine* engine);

GstDuplexAudioCtrl* gst_duplex_audio_ctrl_get(void);
void gst_duplex_audio_ctrl_unref(GstDuplexAudioCtrl* ctrl);
GstAudioRingBuffer* gst_duplex_audio_ctrl_get_sink_ring_buffer(GstDuplexAudioCtrl* ctrl);
GstAudioRingBuffer* gst_duplex_audio_ctrl_get_src_ring_buffer(GstDuplexAudioCtrl* ctrl);
void gst_duplex_audio_ctrl_remove_sink_ring_buffer(GstDuplexAudioCtrl* ctrl, GstAudioRingBuffer* rb);
void gst_duplex_audio_ctrl_remove_src_ring_buffer(GstDuplexAudioCtrl* ctrl, GstAudioRingBuffer* rb);
gboolean gst_duplex_audio_ctrl_set_clock(GstDuplexAudioCtrl* ctrl, GstClock* clock);
void gst_duplex_audio_ctrl_start(GstDuplexAudioCtrl* ctrl);
void gst_duplex_audio_ctrl_stop(GstDuplexAudioCtrl* ctrl);
gboolean gst_duplex_audio_ctrl_is_thread_running(GstDuplexAudioCtrl* ctrl);
// Sets a ring buffer's `running` and counts it; call with the ring buffer's object lock held.
void gst_duplex_audio_ctrl_set_running(GstDuplexAudioCtrl* ctrl, DuplexAudioRingBuffer* rb, gboolean running);
// Starts the thread when a ring buffer runs and it does not; stops it when none runs.
void gst_duplex_audio_ctrl_check_ringbuffers(GstDuplexAudioCtrl* ctrl);
// Aligns a ring buffer that starts while the thread already runs.
void gst_duplex_audio_ctrl_calibrate(GstDuplexAudioCtrl* ctrl, DuplexAudioRingBuffer* rb);
// Device names for the device probe: the default first. Free with g_list_free_full(g_free).
GList* gst_duplex_audio_ctrl_list_input_devices(GstDuplexAudioCtrl* ctrl);
GList* gst_duplex_audio_ctrl_list_output_devices(GstDuplexAudioCtrl* ctrl);
// Cycles run since the thread began (tests).
guint gst_duplex_audio_ctrl_cycle_count(GstDuplexAudioCtrl* ctrl);

G_END_DECLS
