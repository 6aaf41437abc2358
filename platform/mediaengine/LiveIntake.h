#pragma once
// Datagrams from the network into the live sources of a session's pipeline.
//
// The sources stamp each buffer with the clock's time less their base time as it is pushed.
// While a pipeline starts, its clock reaches the sources before their base time does, so a
// datagram pushed in that moment is stamped with the clock's absolute time (hours since boot).
// The jitter buffer then schedules it, and everything queued behind it, hours ahead: the
// stream is received and never played. A datagram that arrives before its source plays is
// therefore dropped; live audio loses a packet or two at the start, which it conceals.

#include <gst/gst.h>

namespace Zel {

/// Pushes a copy of `length` bytes at `data` into `appsrc` when the source plays; false (nothing
/// pushed) before that.
bool push_arrived(GstElement* appsrc, const void* data, unsigned length);

}  // namespace Zel
