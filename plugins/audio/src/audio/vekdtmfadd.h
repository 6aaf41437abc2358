// vekdtmfadd: while a "dtmf-event" (type 1) holds a key down, replaces the samples of a 48 kHz
// mono float stream by the key's dual tone at 10^(-volume/20) of half scale per tone. Event
// numbers outside 0-15 are refused.
#pragma once

#include <gst/base/gstbasetransform.h>

G_BEGIN_DECLS
#define VEK_TYPE_DTMFADD (vek_dtmfadd_get_type())
G_DECLARE_FINAL_TYPE(VekDTMFAdd, vek_dtmfadd, VEK, DTMFADD, GstBaseTransform)
G_END_DECLS

struct VekDtmfKey {
  const char* name;
  int event;
  float low, high;
};
// Indexed by RFC 4733 event number (10 = star, 11 = pound).
extern const VekDtmfKey DTMF_KEYS[16];
