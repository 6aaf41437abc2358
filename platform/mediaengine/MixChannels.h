#pragma once
// The process-wide mix channels of call audio (conference mixing). Mix channel n (1..31) is an
// audiomixer in a small pipeline of its own: every audio session whose inbound mask has bit n
// feeds it its decoded received audio (32-bit float, 48 kHz, mono), one mixer input per
// session, and every session whose outbound mask has bit n receives the mixed result, which it
// mixes into what it sends. Bit 0 of a mask is the local device (loudspeaker, microphone) and
// never reaches this class.
//
// Threading: every operation may be called from any thread; the feeds' buffers arrive on the
// sessions' streaming threads and the mixed audio leaves on each channel's own thread. A
// session detaches before its pipeline stops, so nothing is pushed into a stopping pipeline.

#include <gst/gst.h>

#include <map>
#include <memory>
#include <mutex>

namespace Zel {

class MixChannels {
 public:
  static MixChannels& the();

  /// Makes `appsink` (in the session's pipeline) feed channel `channel` with what it receives.
  void attach_feed(GstElement* appsink, unsigned channel, int sessionId);
  /// Makes `appsrc` (in the session's pipeline) receive channel `channel`'s mixed audio.
  void attach_listener(GstElement* appsrc, unsigned channel, int sessionId);
  /// Drops every feed and listener of a session; channels left without either stop.
  void detach_session(int sessionId);
  /// Channels running now (tests).
  size_t running_channels();

 private:
  struct Channel;
  MixChannels() = default;
  Channel* channelLocked(unsigned channel);
  void push(unsigned channel, int sessionId, GstBuffer* buffer);
  void deliver(unsigned channel, GstBuffer* buffer);

  std::mutex mutex_;
  std::map<unsigned, std::unique_ptr<Channel>> channels_;
};

}  // namespace Zel
