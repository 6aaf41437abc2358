// mavovad: splits a 48 kHz mono float stream into speech, which leaves unchanged on "src",
// and non-speech, during which audio is withheld and an 11-byte "audio/CN" comfort-noise
// description leaves on "src_nonspeech" whenever the noise level changes and at least every
// 5 s. Decisions come from the G.729 Annex B detector on every sixth sample, followed by a
// 20-frame hangover. Buffers shorter than 480 samples are never read past: they keep the
// current state. Whichever pad gets nothing for a buffer gets a GAP event for its time instead,
// so that a sink behind either pad prerolls and keeps time (audio stays withheld).
#pragma once

#include <gst/gst.h>

G_BEGIN_DECLS
#define MAVO_TYPE_VAD (mavo_vad_get_type())
G_DECLARE_FINAL_TYPE(MavoVad, mavo_vad, MAVO, VAD, GstElement)
G_END_DECLS
