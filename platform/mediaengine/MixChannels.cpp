/*
 * Mixes the audio of several sessions per numbered channel and hands the result to the sessions
 * that listen. A session's appsink triggers push, which feeds that session's appsrc in the channel
 * pipeline; the mixer's own appsink triggers deliver, which copies the mix to each listener.
 * Channels are created on first attachment and removed by detach_session once unused. One mutex
 * guards the channel map, and buffers are pushed only after it is released, on elements kept alive
 * by an extra reference.
 */
#include "platform/mediaengine/MixChannels.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/audio/audio.h>

#include <vector>

#include "platform/mediaengine/Logger.h"

namespace Zel {
namespace {

// Returns a reference the caller must drop. Both the mixer inputs and the mixer output use this
// format, and push forwards buffers without their caps, so a feeding appsink must already produce
// it.
GstCaps* floatCaps() {
  return gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, GST_AUDIO_NE(F32), "layout", G_TYPE_STRING,
                             "interleaved", "rate", G_TYPE_INT, 48000, "channels", G_TYPE_INT, 1, nullptr);
}

struct FeedTag {
  unsigned channel;
  int sessionId;
};

}  // namespace

// The channel owns its pipeline and one reference to each listener. The mixer and the inputs are
// borrowed: the pipeline's bin owns them, so they must not be unreferenced through these fields.
struct MixChannels::Channel {
  GstElement* pipeline = nullptr;
  GstElement* mixer = nullptr;
  std::map<int, GstElement*> inputs;     // session id -> appsrc in this pipeline
  std::map<int, GstElement*> listeners;  // session id -> appsrc in the session's pipeline
};

// The instance is never destroyed, so streaming threads may still call into it while the process
// exits.
MixChannels& MixChannels::the() {
  static MixChannels* channels = new MixChannels();
  return *channels;
}

// The caller must hold mutex_. A missing channel is built and started here; on failure nothing is
// stored, so the next attachment tries again.
MixChannels::Channel* MixChannels::channelLocked(unsigned channel) {
  auto it = channels_.find(channel);
  if (it != channels_.end()) return it->second.get();
  std::unique_ptr<Channel> c(new Channel());
  std::string name = "mix-channel-" + std::to_string(channel);
  c->pipeline = gst_pipeline_new(name.c_str());
  c->mixer = gst_element_factory_make("audiomixer", "mixer");
  GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
  GstElement* sink = gst_element_factory_make("appsink", nullptr);
  if (!c->mixer || !filter || !sink) {
    log(LOG_LEVEL_ERROR, "MixChannels", "cannot make the mixer of mix channel %u", channel);
    // Elements not yet in a bin carry a floating reference, which has to be sunk before the unref
    // that frees them.
    if (c->mixer) gst_object_unref(gst_object_ref_sink(c->mixer));
    if (filter) gst_object_unref(gst_object_ref_sink(filter));
    if (sink) gst_object_unref(gst_object_ref_sink(sink));
    gst_object_unref(c->pipeline);
    return nullptr;
  }
  GstCaps* caps = floatCaps();
  g_object_set(filter, "caps", caps, nullptr);
  gst_caps_unref(caps);
  // Gives live inputs an extra 40 ms to arrive before the mixer produces output without them.
  g_object_set(c->mixer, "latency", static_cast<guint64>(40 * GST_MSECOND), nullptr);
  // The new-sample signal is off by default. Without async=FALSE the sink would hold back the
  // state change until a first buffer, and a new channel has no input yet.
  g_object_set(sink, "sync", FALSE, "async", FALSE, "emit-signals", TRUE, nullptr);
  auto* tag = new FeedTag{channel, 0};
  g_signal_connect_data(sink, "new-sample",
                        G_CALLBACK(+[](GstElement* s, gpointer data) -> GstFlowReturn {
                          GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(s));
                          if (!sample) return GST_FLOW_OK;
                          MixChannels::the().deliver(static_cast<FeedTag*>(data)->channel, gst_sample_get_buffer(sample));
                          gst_sample_unref(sample);
                          return GST_FLOW_OK;
                        }),
                        tag, [](gpointer data, GClosure*) { delete static_cast<FeedTag*>(data); }, GConnectFlags(0));
  gst_bin_add_many(GST_BIN(c->pipeline), c->mixer, filter, sink, nullptr);
  gst_element_link_many(c->mixer, filter, sink, nullptr);
  // The caller's lock is still held, so a sample produced at once waits in deliver until the
  // channel is in the map.
  gst_element_set_state(c->pipeline, GST_STATE_PLAYING);
  Channel* raw = c.get();
  channels_[channel] = std::move(c);
  return raw;
}

void MixChannels::attach_feed(GstElement* appsink, unsigned channel, int sessionId) {
  g_object_set(appsink, "sync", FALSE, "async", FALSE, "emit-signals", TRUE, nullptr);
  auto* tag = new FeedTag{channel, sessionId};
  // Samples that arrive before the mixer input is registered below are dropped by push.
  g_signal_connect_data(appsink, "new-sample",
                        G_CALLBACK(+[](GstElement* s, gpointer data) -> GstFlowReturn {
                          GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(s));
                          if (!sample) return GST_FLOW_OK;
                          auto* t = static_cast<FeedTag*>(data);
                          MixChannels::the().push(t->channel, t->sessionId, gst_sample_get_buffer(sample));
                          gst_sample_unref(sample);
                          return GST_FLOW_OK;
                        }),
                        tag, [](gpointer data, GClosure*) { delete static_cast<FeedTag*>(data); }, GConnectFlags(0));
  std::lock_guard<std::mutex> lock(mutex_);
  Channel* c = channelLocked(channel);
  if (!c || c->inputs.count(sessionId)) return;
  // The session's mixer input: a live source stamped on arrival.
  GstElement* in = gst_element_factory_make("appsrc", nullptr);
  GstCaps* caps = floatCaps();
  g_object_set(in, "is-live", TRUE, "format", GST_FORMAT_TIME, "do-timestamp", TRUE, "caps", caps, nullptr);
  gst_caps_unref(caps);
  gst_bin_add(GST_BIN(c->pipeline), in);
  // Requests a new mixer pad for this input; detach_session has to release it again.
  gst_element_link_pads(in, "src", c->mixer, "sink_%u");
  // An element added to a running pipeline does not follow its state by itself and would pass no
  // data.
  gst_element_sync_state_with_parent(in);
  c->inputs[sessionId] = in;
}

// Takes its own reference to appsrc and drops the one held for an earlier listener of the same
// session. The channel is started even if nobody feeds it yet.
void MixChannels::attach_listener(GstElement* appsrc, unsigned channel, int sessionId) {
  std::lock_guard<std::mutex> lock(mutex_);
  Channel* c = channelLocked(channel);
  if (!c) return;
  auto it = c->listeners.find(sessionId);
  if (it != c->listeners.end()) gst_object_unref(it->second);
  c->listeners[sessionId] = GST_ELEMENT(gst_object_ref(appsrc));
}

void MixChannels::push(unsigned channel, int sessionId, GstBuffer* buffer) {
  GstElement* in = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = channels_.find(channel);
    if (it == channels_.end()) return;
    auto input = it->second->inputs.find(sessionId);
    // The reference is taken under the lock, so the appsrc outlives a detach_session that runs
    // before the push below.
    if (input != it->second->inputs.end()) in = GST_ELEMENT(gst_object_ref(input->second));
  }
  if (!in) return;
  // The sample still owns the original buffer, and its timestamps belong to the other pipeline's
  // clock. The copy can be changed, and the push takes ownership of it.
  GstBuffer* copy = gst_buffer_copy(buffer);
  GST_BUFFER_PTS(copy) = GST_BUFFER_DTS(copy) = GST_CLOCK_TIME_NONE;  // restamped on arrival
  gst_app_src_push_buffer(GST_APP_SRC(in), copy);
  gst_object_unref(in);
}

void MixChannels::deliver(unsigned channel, GstBuffer* buffer) {
  std::vector<GstElement*> targets;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = channels_.find(channel);
    if (it == channels_.end()) return;
    // Each target is referenced under the lock and released after its push, so a listener may be
    // detached meanwhile.
    for (auto& l : it->second->listeners) targets.push_back(GST_ELEMENT(gst_object_ref(l.second)));
  }
  for (GstElement* t : targets) {
    GstBuffer* copy = gst_buffer_copy(buffer);
    GST_BUFFER_PTS(copy) = GST_BUFFER_DTS(copy) = GST_CLOCK_TIME_NONE;
    gst_app_src_push_buffer(GST_APP_SRC(t), copy);
    gst_object_unref(t);
  }
}

// Works in two phases: entries leave the maps under the lock, and elements are stopped after it is
// released. Stopping waits for streaming threads, and one of those may be waiting for mutex_ in
// push or deliver, so stopping under the lock could deadlock.
void MixChannels::detach_session(int sessionId) {
  std::vector<GstElement*> stopInputs, dropListeners, stopPipelines;
  // The first element of each pair is the channel's pipeline; the mixer is found later through the
  // pad the appsrc is linked to.
  std::vector<std::pair<GstElement*, GstElement*>> releaseFrom;  // (mixer, appsrc)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = channels_.begin(); it != channels_.end();) {
      Channel* c = it->second.get();
      auto in = c->inputs.find(sessionId);
      if (in != c->inputs.end()) {
        releaseFrom.push_back({GST_ELEMENT(gst_object_ref(c->pipeline)), in->second});
        c->inputs.erase(in);
      }
      auto l = c->listeners.find(sessionId);
      if (l != c->listeners.end()) {
        dropListeners.push_back(l->second);
        c->listeners.erase(l);
      }
      if (c->inputs.empty() && c->listeners.empty()) {
        // The channel's reference to the pipeline moves to this list, since erasing the Channel
        // releases no GStreamer object.
        stopPipelines.push_back(c->pipeline);
        it = channels_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& r : releaseFrom) {
    GstElement* pipeline = r.first;
    GstElement* in = r.second;
    GstPad* src = gst_element_get_static_pad(in, "src");
    GstPad* peer = gst_pad_get_peer(src);
    // The source is stopped before its pad is unlinked, so no buffer is under way through the
    // link.
    gst_element_set_state(in, GST_STATE_NULL);
    if (peer) {
      gst_pad_unlink(src, peer);
      GstElement* mixer = gst_pad_get_parent_element(peer);
      if (mixer) {
        // Unlinking alone would leave the requested pad on the mixer, one more for each session
        // that came and went.
        gst_element_release_request_pad(mixer, peer);
        gst_object_unref(mixer);
      }
      gst_object_unref(peer);
    }
    gst_object_unref(src);
    gst_bin_remove(GST_BIN(pipeline), in);
    gst_object_unref(pipeline);
  }
  for (GstElement* l : dropListeners) gst_object_unref(l);
  // Comes last because the loop above still removes inputs from these pipelines.
  for (GstElement* p : stopPipelines) {
    gst_element_set_state(p, GST_STATE_NULL);
    gst_object_unref(p);
  }
}

size_t MixChannels::running_channels() {
  std::lock_guard<std::mutex> lock(mutex_);
  return channels_.size();
}

}  // namespace Zel
