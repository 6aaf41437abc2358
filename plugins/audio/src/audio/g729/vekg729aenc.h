// vekg729aenc: G.729 Annex A encoder over libbcg729. Takes 16-bit mono audio at 8 kHz in any
// buffer size and produces one 10-byte G.729 frame per 10 ms (80 samples), as "audio/G729"
// which rtpg729pay packs (RFC 3551 section 4.5.6). Annex B (silence suppression) is off: the
// call's own voice activity detector decides what is sent.
#pragma once

#include <gst/audio/gstaudioencoder.h>

G_BEGIN_DECLS
#define VEK_TYPE_G729A_ENC (vek_g729a_enc_get_type())
G_DECLARE_FINAL_TYPE(VekG729AEnc, vek_g729a_enc, VEK, G729A_ENC, GstAudioEncoder)
G_END_DECLS
