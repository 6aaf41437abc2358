#include "platform/mediaengine/MediaSession.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/rtp/gstrtcpbuffer.h>
#include <gst/video/video.h>

#include "platform/mediaengine/ElementTable.h"
#include "platform/mediaengine/Logger.h"
#include "platform/mediaengine/MainPipeline.h"

namespace Zel {
namespace {

const char* kContext = "MediaSession";

GstElement* make(const char* factory, const char* name = nullptr) {
  GstElement* e = factory ? gst_element_factory_make(factory, name) : nullptr;
  if (!e && factory) log(LOG_LEVEL_ERROR, kContext, "GStreamer element %s is missing", factory);
  return e;
}

GstBusSyncReply busHandler(GstBus*, GstMessage* message, gpointer data) {
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR || GST_MESSAGE_TYPE(message) == GST_MESSAGE_WARNING) {
    GError* error = nullptr;
    gchar* debug = nullptr;
    bool isError = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
    if (isError)
      gst_message_parse_error(message, &error, &debug);
    else
      gst_message_parse_warning(message, &error, &debug);
    log(isError ? LOG_LEVEL_ERROR : LOG_LEVEL_WARNING, kContext, "session %d: %s from %s (%s)",
        GPOINTER_TO_INT(data), error ? error->message : "?", GST_OBJECT_NAME(GST_MESSAGE_SRC(message)),
        debug ? debug : "");
    if (error) g_error_free(error);
    g_free(debug);
  }
  // A sync handler that drops a message owns it: without this unref every message a session's
  // pipeline posts (state changes, stream status, tags) stays allocated.
  gst_message_unref(message);
  return GST_BUS_DROP;
}

// The largest common picture size whose macroblock count the level's max-fs allows.
void pickSize(RefPtr<Codec> codec, unsigned& width, unsigned& height, unsigned& fps) {
  width = 640;
  height = 480;
  fps = 30;
  RefPtr<H264VideoParams> params =
      codec ? codec->get_video_params().cast_dynamic<H264VideoParams>() : RefPtr<H264VideoParams>();
  if (!params) return;
  if (!params->format_specs.empty()) {
    width = params->format_specs.front().width;
    height = params->format_specs.front().height;
    if (params->format_specs.front().fpsNum && params->format_specs.front().fpsDen)
      fps = params->format_specs.front().fpsNum / params->format_specs.front().fpsDen;
    return;
  }
  if (params->max_fs == 0) return;
  static const unsigned sizes[][2] = {{1280, 720}, {640, 480}, {352, 288}, {176, 144}};
  for (auto& s : sizes)
    if ((s[0] / 16) * ((s[1] + 15) / 16) <= params->max_fs) {
      width = s[0];
      height = s[1];
      return;
    }
  width = 176;
  height = 144;
}

GstCaps* rtpCaps(const CodecElements& row, int pt) {
  return gst_caps_new_simple("application/x-rtp", "media", G_TYPE_STRING, row.media, "clock-rate", G_TYPE_INT,
                             row.clockRate, "encoding-name", G_TYPE_STRING, row.encodingName, "payload",
                             G_TYPE_INT, pt, nullptr);
}

void setCaps(GstElement* capsfilter, GstCaps* caps) {
  g_object_set(capsfilter, "caps", caps, nullptr);
  gst_caps_unref(caps);
}

}  // namespace

// Hands datagrams of one connection to the session; lives as long as its registration.
class MediaSession::Receiver : public ConnectionManagerDataHandlerBase {
 public:
  Receiver(MediaSession* session, bool rtcp) : session_(session), rtcp_(rtcp) {}
  void recv_data(int, void* data, unsigned length) override {
    GstElement* src = nullptr;
    {
      std::lock_guard<std::mutex> lock(session_->mutex_);
      GstElement* target = rtcp_ ? session_->rtcpSrc_ : session_->rtpSrc_;
      if (target) src = GST_ELEMENT(gst_object_ref(target));
    }
    if (!src) {
      if (!rtcp_) session_->droppedNotReceiving_++;
      return;
    }
    gst_app_src_push_buffer(GST_APP_SRC(src), gst_buffer_new_memdup(data, length));
    gst_object_unref(src);
  }

 private:
  MediaSession* session_;
  bool rtcp_;
};

MediaSession::MediaSession(int id, std::string mediaType, std::string label, RefPtr<MainPipeline> mainPipeline,
                           RefPtr<ConnectionManager> connections, RefPtr<ConferenceInterfaceTodo> conference)
    : id_(id), mediaType_(std::move(mediaType)), label_(std::move(label)), mainPipeline_(mainPipeline),
      connections_(connections), conference_(conference) {
  rtpReceiver_ = RefPtr<Receiver>(new Receiver(this, false));
  rtcpReceiver_ = RefPtr<Receiver>(new Receiver(this, true));
}

MediaSession::~MediaSession() { close(); }

void MediaSession::apply(RefPtr<MediaSessionDescriptor> local, RefPtr<MediaSessionDescriptor> remote) {
  Shape shape;
  RefPtr<Codec> rxCodec, txCodec;
  if (local) {
    const auto& conn = local->conn_data();
    if (conn.size() >= 2) {
      shape.rtpConn = conn[0].connId;
      shape.rtcpConn = conn[1].connId;
    }
    if (!local->codecs().empty()) rxCodec = local->codecs().front();
    shape.rx = (local->get_hold_mode() == 2 || local->get_hold_mode() == 3) && rxCodec;
  }
  if (remote) {
    if (!remote->codecs().empty()) txCodec = remote->codecs().front();
    shape.tx = (remote->get_hold_mode() == 1 || remote->get_hold_mode() == 3) && txCodec;
  }
  // A direction whose codec has no elements carries no media (G.722.1, G.729A).
  if (shape.rx) {
    const CodecElements* row = codec_elements(rxCodec->get_codec_id());
    shape.rx = row && codec_elements_available(*row);
    shape.rxCodec = rxCodec->get_codec_id();
    shape.rxPt = rxCodec->get_payload_type();
  }
  if (shape.tx) {
    const CodecElements* row = codec_elements(txCodec->get_codec_id());
    shape.tx = row && codec_elements_available(*row);
    shape.txCodec = txCodec->get_codec_id();
    shape.txPt = txCodec->get_payload_type();
    if (mediaType_ == "video") {
      unsigned fps;
      pickSize(txCodec, shape.txWidth, shape.txHeight, fps);
    }
  }
  if (shape.rtpConn < 0) shape.rx = shape.tx = false;

  if (remote && shape.rtpConn >= 0 && !remote->get_rtp_address().empty() && remote->get_rtp_port() > 0) {
    connections_->bind_conn_to_remote(shape.rtpConn, remote->get_rtp_address(), remote->get_rtp_port());
    int rtcpPort = remote->get_rtcp_port() > 0 ? remote->get_rtcp_port() : remote->get_rtp_port() + 1;
    std::string rtcpAddress = remote->get_rtcp_address().empty() ? remote->get_rtp_address() : remote->get_rtcp_address();
    connections_->bind_conn_to_remote(shape.rtcpConn, rtcpAddress, rtcpPort);
  }

  bool rebuild;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    rebuild = !(shape == shape_) || (!pipeline_ && (shape.rx || shape.tx));
  }
  if (rebuild) {
    teardown();
    if (shape.rx || shape.tx) build(shape, rxCodec, txCodec);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  shape_ = shape;
  if (encoder_ && remote && g_object_class_find_property(G_OBJECT_GET_CLASS(encoder_), "bitrate")) {
    long long bps = static_cast<long long>(remote->get_media_bitrate()) - remote->get_overhead_bitrate();
    if (bps <= 0) bps = 768000;
    if (bps < 32000) bps = 32000;
    // Never above what the negotiated level allows (the encoder refuses more than its level).
    long long ceiling = 4000000;
    if (!remote->codecs().empty())
      if (RefPtr<H264VideoParams> p = remote->codecs().front()->get_video_params().cast_dynamic<H264VideoParams>())
        if (p->max_br) ceiling = static_cast<long long>(p->max_br) * 1000;
    if (bps > ceiling) bps = ceiling;
    g_object_set(encoder_, "bitrate", static_cast<guint>(bps), nullptr);
  }
}

bool MediaSession::build(const Shape& shape, RefPtr<Codec> rxCodec, RefPtr<Codec> txCodec) {
  std::string name = "session-" + std::to_string(id_) + "-" + mediaType_ + "-" + label_;
  GstElement* pipeline = gst_pipeline_new(name.c_str());
  GstBus* bus = gst_element_get_bus(pipeline);
  gst_bus_set_sync_handler(bus, busHandler, GINT_TO_POINTER(id_), nullptr);
  gst_object_unref(bus);
  GstElement* rtpbin = make("rtpbin", "rtpbin");
  if (!rtpbin) {
    gst_object_unref(pipeline);
    return false;
  }
  g_object_set(rtpbin, "latency", mediaType_ == "video" ? 200u : 80u, "do-lost", TRUE, nullptr);
  gst_bin_add(GST_BIN(pipeline), rtpbin);
  bool ok = true;

  // RTCP both ways in every shape: receiver reports about what we send need a way in.
  GstElement* rtcpSrc = make("appsrc", "rtcp-src");
  g_object_set(rtcpSrc, "is-live", TRUE, "format", GST_FORMAT_TIME, "do-timestamp", TRUE, nullptr);
  setCaps(rtcpSrc, gst_caps_new_empty_simple("application/x-rtcp"));
  GstElement* rtcpSink = make("appsink", "rtcp-sink");
  g_object_set(rtcpSink, "sync", FALSE, "async", FALSE, "emit-signals", TRUE, nullptr);
  g_signal_connect(rtcpSink, "new-sample", G_CALLBACK(rtcpSinkSample), this);
  gst_bin_add_many(GST_BIN(pipeline), rtcpSrc, rtcpSink, nullptr);
  ok = ok && gst_element_link_pads(rtcpSrc, "src", rtpbin, "recv_rtcp_sink_0");
  ok = ok && gst_element_link_pads(rtpbin, "send_rtcp_src_0", rtcpSink, "sink");

  GstElement* rtpSrc = nullptr;
  if (shape.rx) {
    const CodecElements& row = *codec_elements(rxCodec->get_codec_id());
    rtpSrc = make("appsrc", "rtp-src");
    g_object_set(rtpSrc, "is-live", TRUE, "format", GST_FORMAT_TIME, "do-timestamp", TRUE, nullptr);
    setCaps(rtpSrc, rtpCaps(row, shape.rxPt));
    gst_bin_add(GST_BIN(pipeline), rtpSrc);
    ok = ok && gst_element_link_pads(rtpSrc, "src", rtpbin, "recv_rtp_sink_0");
    g_signal_connect(rtpbin, "pad-added",
                     G_CALLBACK(+[](GstElement*, GstPad* pad, gpointer self) {
                       static_cast<MediaSession*>(self)->onPadAdded(pad);
                     }),
                     this);
  }

  GstElement* encoder = nullptr;
  GstElement* valve = nullptr;
  GstElement* micVolume = nullptr;
  RefPtr<Grabber> grabber;
  if (shape.tx) {
    const CodecElements& row = *codec_elements(txCodec->get_codec_id());
    RefPtr<GrabberFactory> grabbers = mainPipeline_->grabber_factory();
    GrabberFactoryType type = mediaType_ == "audio" ? GRABBER_TYPE_AUDIO
                              : label_ == "main"    ? GRABBER_TYPE_VIDEO
                                                    : GRABBER_TYPE_APP_VIDEO;
    grabber = grabbers ? grabbers->create(type) : RefPtr<Grabber>();
    GstElement* src = grabber ? grabber->make_element() : nullptr;
    if (!src) {
      if (mainPipeline_->grabber_message()) mainPipeline_->grabber_message()->grabber_not_found(type);
      ok = false;
    } else {
      gst_bin_add(GST_BIN(pipeline), src);
      std::vector<GstElement*> chain{src};
      if (mediaType_ == "audio") {
        GstElement* caps = make("capsfilter");
        setCaps(caps, gst_caps_new_simple("audio/x-raw", "rate", G_TYPE_INT, row.sampleRate, "channels", G_TYPE_INT,
                                          1, nullptr));
        micVolume = make("volume", "microphone");
        g_object_set(micVolume, "mute", DeviceSelection::the().mic_muted() ? TRUE : FALSE, nullptr);
        for (GstElement* e : {make("audioconvert"), make("audioresample"), caps, micVolume}) chain.push_back(e);
      } else {
        unsigned width, height, fps;
        pickSize(txCodec, width, height, fps);
        GstElement* caps = make("capsfilter");
        setCaps(caps, gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width", G_TYPE_INT, width,
                                          "height", G_TYPE_INT, height, "framerate", GST_TYPE_FRACTION, fps, 1,
                                          nullptr));
        for (GstElement* e : {make("videoconvert"), make("videoscale"), make("videorate"), caps}) chain.push_back(e);
        std::lock_guard<std::mutex> lock(mutex_);
        txWidth_ = width;
        txHeight_ = height;
      }
      encoder = make(row.encoder, "encoder");
      GstElement* pay = make(row.payloader, "payloader");
      valve = make("valve", "transmit-valve");
      if (encoder && txCodec->get_codec_id() == CODEC_ID_H264) {
        // One IDR picture at the start, then (for about nine hours) only on request: the far end
        // asks when it lost one.
        g_object_set(encoder, "gop-size", 1000000u, "bitrate", 768000u, "scene-change-detection", FALSE, nullptr);
        gst_util_set_object_arg(G_OBJECT(encoder), "rate-control", "bitrate");
        gst_util_set_object_arg(G_OBJECT(encoder), "complexity", "low");
      }
      if (pay) {
        g_object_set(pay, "pt", static_cast<guint>(shape.txPt), "mtu", 1200u, nullptr);
        if (txCodec->get_codec_id() == CODEC_ID_H264) {
          g_object_set(pay, "config-interval", -1, nullptr);
          gst_util_set_object_arg(G_OBJECT(pay), "aggregate-mode", "zero-latency");
        } else if (g_object_class_find_property(G_OBJECT_GET_CLASS(pay), "max-ptime")) {
          g_object_set(pay, "min-ptime", static_cast<gint64>(20 * GST_MSECOND), "max-ptime",
                       static_cast<gint64>(20 * GST_MSECOND), nullptr);
        }
      }
      chain.push_back(encoder);
      chain.push_back(pay);
      chain.push_back(valve);
      for (size_t i = 1; i < chain.size(); ++i) {
        if (!chain[i]) {
          ok = false;
          break;
        }
        gst_bin_add(GST_BIN(pipeline), chain[i]);
        ok = ok && gst_element_link(chain[i - 1], chain[i]);
      }
      if (ok) {
        GstElement* rtpSink = make("appsink", "rtp-sink");
        g_object_set(rtpSink, "sync", FALSE, "async", FALSE, "emit-signals", TRUE, nullptr);
        g_signal_connect(rtpSink, "new-sample", G_CALLBACK(rtpSinkSample), this);
        gst_bin_add(GST_BIN(pipeline), rtpSink);
        ok = ok && gst_element_link_pads(valve, "src", rtpbin, "send_rtp_sink_0");
        ok = ok && gst_element_link_pads(rtpbin, "send_rtp_src_0", rtpSink, "sink");
      }
      if (ok && encoder) {
        GstPad* src = gst_element_get_static_pad(encoder, "src");
        gst_pad_add_probe(src, GST_PAD_PROBE_TYPE_BUFFER,
                          [](GstPad*, GstPadProbeInfo* info, gpointer self) -> GstPadProbeReturn {
                            auto* s = static_cast<MediaSession*>(self);
                            if (!GST_BUFFER_FLAG_IS_SET(GST_PAD_PROBE_INFO_BUFFER(info), GST_BUFFER_FLAG_DELTA_UNIT) &&
                                s->mediaType_ == "video")
                              s->keyFramesSent_++;
                            s->txFrames_.frames++;
                            return GST_PAD_PROBE_OK;
                          },
                          this, nullptr);
        // Picture requests from the far end (RTCP PLI/FIR become upstream force-key-unit events).
        gst_pad_add_probe(src, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM,
                          [](GstPad*, GstPadProbeInfo* info, gpointer self) -> GstPadProbeReturn {
                            if (gst_video_event_is_force_key_unit(GST_PAD_PROBE_INFO_EVENT(info)))
                              static_cast<MediaSession*>(self)->farEndKeyRequests_++;
                            return GST_PAD_PROBE_OK;
                          },
                          this, nullptr);
        gst_object_unref(src);
      }
    }
  }

  if (!ok) {
    log(LOG_LEVEL_ERROR, kContext, "session %d: cannot build the %s pipeline", id_, mediaType_.c_str());
    gst_object_unref(pipeline);
    return false;
  }

  GstElement* internal = nullptr;
  g_signal_emit_by_name(rtpbin, "get-internal-session", 0u, &internal);
  if (internal) {
    g_signal_connect(internal, "on-receiving-rtcp",
                     G_CALLBACK(+[](GstElement*, GstBuffer* buffer, gpointer self) {
                       static_cast<MediaSession*>(self)->onReceivingRtcp(buffer);
                     }),
                     this);
    g_object_unref(internal);
  }

  {
    std::lock_guard<std::mutex> lock(mutex_);
    pipeline_ = pipeline;
    rtpbin_ = rtpbin;
    rtpSrc_ = rtpSrc;
    rtcpSrc_ = rtcpSrc;
    encoder_ = encoder;
    valve_ = valve;
    micVolume_ = micVolume;
    grabber_ = grabber;
    rxCodecInUse_ = rxCodec;
  }
  if (micVolume)
    DeviceSelection::the().add_mute_listener(this, [this](bool muted) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (micVolume_) g_object_set(micVolume_, "mute", muted ? TRUE : FALSE, nullptr);
    });
  if (shape.rtpConn >= 0) {
    connections_->add_data_handler(shape.rtpConn, rtpReceiver_);
    connections_->add_data_handler(shape.rtcpConn, rtcpReceiver_);
  }
  mainPipeline_->register_pipeline(pipeline);
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
    log(LOG_LEVEL_ERROR, kContext, "session %d: the pipeline does not start", id_);
  if (grabber) grabber->on_started();
  log(LOG_LEVEL_INFO, kContext, "session %d (%s/%s): pipeline %s built, receive %s, transmit %s", id_,
      mediaType_.c_str(), label_.c_str(), name.c_str(), shape.rx ? "on" : "off", shape.tx ? "on" : "off");
  return true;
}

void MediaSession::onPadAdded(GstPad* pad) {
  gchar* padName = gst_pad_get_name(pad);
  bool isRtp = g_str_has_prefix(padName, "recv_rtp_src_0_");
  g_free(padName);
  RefPtr<Codec> codec;
  GstElement* pipeline;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    codec = rxCodecInUse_;
    pipeline = pipeline_ ? GST_ELEMENT(gst_object_ref(pipeline_)) : nullptr;
  }
  if (!isRtp || !codec || !pipeline) {
    if (pipeline) gst_object_unref(pipeline);
    return;
  }
  const CodecElements& row = *codec_elements(codec->get_codec_id());
  RefPtr<RendererFactory> factory = mainPipeline_->renderer_factory();
  RefPtr<Renderer> renderer =
      factory ? factory->create(RefPtr<RendererInfo>(new RendererInfo(mediaType_, label_, id_))) : RefPtr<Renderer>();
  std::vector<GstElement*> chain;
  GstElement* depay = make(row.depayloader);
  GstElement* speaker = nullptr;
  chain.push_back(depay);
  chain.push_back(make(row.decoder));
  if (mediaType_ == "video") {
    g_object_set(depay, "request-keyframe", TRUE, "wait-for-keyframe", TRUE, nullptr);
    chain.push_back(make("videoconvert"));
  } else {
    speaker = make("volume", "speaker");
    chain.push_back(make("audioconvert"));
    chain.push_back(make("audioresample"));
    chain.push_back(speaker);
  }
  chain.push_back(renderer ? renderer->make_element() : make("fakesink"));
  bool ok = true;
  for (GstElement* e : chain) ok = ok && e;
  if (!ok) {
    for (GstElement* e : chain)
      if (e) gst_object_unref(gst_object_ref_sink(e));
    gst_object_unref(pipeline);
    return;
  }
  for (GstElement* e : chain) gst_bin_add(GST_BIN(pipeline), e);
  for (size_t i = 1; i < chain.size(); ++i) ok = ok && gst_element_link(chain[i - 1], chain[i]);
  GstPad* depaySink = gst_element_get_static_pad(depay, "sink");
  // Our decoder lost data: ask the far end for a key frame through the call.
  gst_pad_add_probe(depaySink, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM,
                    [](GstPad*, GstPadProbeInfo* info, gpointer self) -> GstPadProbeReturn {
                      if (gst_video_event_is_force_key_unit(GST_PAD_PROBE_INFO_EVENT(info)))
                        static_cast<MediaSession*>(self)->conference_->send_fur();
                      return GST_PAD_PROBE_OK;
                    },
                    this, nullptr);
  GstPad* sinkPad = gst_element_get_static_pad(chain.back(), "sink");
  gst_pad_add_probe(sinkPad, GST_PAD_PROBE_TYPE_BUFFER,
                    [](GstPad* pad, GstPadProbeInfo*, gpointer self) -> GstPadProbeReturn {
                      auto* s = static_cast<MediaSession*>(self);
                      s->rxFrames_.frames++;
                      if (s->mediaType_ == "video") {
                        if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
                          GstVideoInfo info;
                          if (gst_video_info_from_caps(&info, caps)) {
                            std::lock_guard<std::mutex> lock(s->mutex_);
                            s->rxWidth_ = GST_VIDEO_INFO_WIDTH(&info);
                            s->rxHeight_ = GST_VIDEO_INFO_HEIGHT(&info);
                          }
                          gst_caps_unref(caps);
                        }
                      }
                      return GST_PAD_PROBE_OK;
                    },
                    this, nullptr);
  gst_object_unref(sinkPad);
  if (gst_pad_link(pad, depaySink) != GST_PAD_LINK_OK) ok = false;
  gst_object_unref(depaySink);
  for (GstElement* e : chain) gst_element_sync_state_with_parent(e);
  if (!ok) log(LOG_LEVEL_ERROR, kContext, "session %d: cannot link the receive chain", id_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    renderer_ = renderer;
    if (speaker) {
      speakerVolume_ = speaker;
      g_object_set(speaker, "volume", speakerLevel_ / 50.0, nullptr);
    }
  }
  gst_object_unref(pipeline);
}

void MediaSession::teardown() {
  GstElement* pipeline;
  RefPtr<Grabber> grabber;
  Shape shape;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pipeline = pipeline_;
    grabber = grabber_;
    shape = shape_;
    pipeline_ = rtpbin_ = rtpSrc_ = rtcpSrc_ = encoder_ = valve_ = speakerVolume_ = micVolume_ = nullptr;
    grabber_.reset();
    renderer_.reset();
    rxWidth_ = rxHeight_ = 0;
  }
  if (!pipeline) return;
  DeviceSelection::the().remove_mute_listener(this);
  if (shape.rtpConn >= 0) {
    connections_->remove_data_handler(shape.rtpConn, rtpReceiver_);
    connections_->remove_data_handler(shape.rtcpConn, rtcpReceiver_);
  }
  gst_element_set_state(pipeline, GST_STATE_NULL);
  mainPipeline_->unregister_pipeline(pipeline);
  gst_object_unref(pipeline);
  if (grabber) grabber->on_stopped();
}

void MediaSession::close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    closed_ = true;
  }
  teardown();
}

void MediaSession::set_speaker_level(int level) {
  std::lock_guard<std::mutex> lock(mutex_);
  speakerLevel_ = level;
  if (speakerVolume_) g_object_set(speakerVolume_, "volume", level / 50.0, nullptr);
}

void MediaSession::request_key_frame() {
  GstElement* encoder = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (encoder_ && mediaType_ == "video") encoder = GST_ELEMENT(gst_object_ref(encoder_));
  }
  if (!encoder) return;
  GstPad* src = gst_element_get_static_pad(encoder, "src");
  gst_pad_send_event(src, gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
  gst_object_unref(src);
  gst_object_unref(encoder);
}

bool MediaSession::is_receiving() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return shape_.rx && pipeline_;
}

bool MediaSession::is_transmitting() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return shape_.tx && pipeline_;
}

GstFlowReturn MediaSession::rtpSinkSample(GstElement* sink, gpointer self) {
  auto* s = static_cast<MediaSession*>(self);
  int conn;
  {
    std::lock_guard<std::mutex> lock(s->mutex_);
    conn = s->shape_.rtpConn;
  }
  s->onRtpSinkSample(sink, conn, true);
  return GST_FLOW_OK;
}

GstFlowReturn MediaSession::rtcpSinkSample(GstElement* sink, gpointer self) {
  auto* s = static_cast<MediaSession*>(self);
  int conn;
  {
    std::lock_guard<std::mutex> lock(s->mutex_);
    conn = s->shape_.rtcpConn;
  }
  s->onRtpSinkSample(sink, conn, false);
  return GST_FLOW_OK;
}

void MediaSession::onRtpSinkSample(GstElement* sink, int connId, bool rtp) {
  GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
  if (!sample) return;
  RefPtr<Buffer> packet(new Buffer(gst_sample_get_buffer(sample), nullptr, false));
  if (rtp && packet->get_data_len() >= 12) {
    const unsigned char* d = packet->get_data();
    senderSsrc_ = (uint32_t(d[8]) << 24) | (uint32_t(d[9]) << 16) | (uint32_t(d[10]) << 8) | d[11];
  }
  if (connId >= 0) connections_->send_data(connId, packet);
  gst_sample_unref(sample);
}

GstElement* MediaSession::internalSession() {
  GstElement* rtpbin = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (rtpbin_) rtpbin = GST_ELEMENT(gst_object_ref(rtpbin_));
  }
  if (!rtpbin) return nullptr;
  GstElement* session = nullptr;
  g_signal_emit_by_name(rtpbin, "get-internal-session", 0u, &session);
  gst_object_unref(rtpbin);
  return session;
}

namespace {
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
template <class Fn>
void forEachSource(GstElement* session, Fn fn) {
  GstStructure* stats = nullptr;
  g_object_get(session, "stats", &stats, nullptr);
  if (!stats) return;
  const GValue* v = gst_structure_get_value(stats, "source-stats");
  // rtpsession still hands out a GValueArray; its type macro is a deprecated preprocessor
  // symbol, which the deprecation guard above does not silence.
  if (v && G_VALUE_HOLDS(v, g_value_array_get_type())) {
    GValueArray* array = static_cast<GValueArray*>(g_value_get_boxed(v));
    for (guint i = 0; array && i < array->n_values; ++i) {
      const GstStructure* s = gst_value_get_structure(g_value_array_get_nth(array, i));
      if (s) fn(s);
    }
  }
  gst_structure_free(stats);
}
G_GNUC_END_IGNORE_DEPRECATIONS
}  // namespace

RefPtr<AccumulatedStats> MediaSession::receive_stats() {
  GstElement* session = internalSession();
  if (!session) return RefPtr<AccumulatedStats>();
  RefPtr<AccumulatedStats> out;
  forEachSource(session, [&](const GstStructure* s) {
    gboolean internal = FALSE;
    guint64 packets = 0;
    gst_structure_get_boolean(s, "internal", &internal);
    gst_structure_get_uint64(s, "packets-received", &packets);
    if (internal || packets == 0 || out) return;
    out = RefPtr<AccumulatedStats>(new AccumulatedStats());
    out->receivedPackets = static_cast<int>(packets);
    gst_structure_get_uint64(s, "octets-received", &out->receivedOctets);
    gst_structure_get_int(s, "packets-lost", &out->packetsLost);
    gst_structure_get_uint(s, "jitter", &out->jitter);
    gst_structure_get_uint(s, "ssrc", &out->remoteSsrc);
    gboolean haveSr = FALSE;
    gst_structure_get_boolean(s, "have-sr", &haveSr);
    out->haveSenderReport = haveSr;
    gst_structure_get_uint(s, "sr-packet-count", &out->senderPacketCount);
    gst_structure_get_uint(s, "sr-octet-count", &out->senderOctetCount);
  });
  g_object_unref(session);
  if (out) {
    out->set_media_session_type(RefPtr<MediaSessionType>(new MediaSessionType(mediaType_, label_)));
    std::lock_guard<std::mutex> lock(mutex_);
    if (rxCodecInUse_) out->codecName = rxCodecInUse_->get_encoding_name();
  }
  return out;
}

bool MediaSession::send_counts(uint64_t& packets, uint64_t& octets) {
  GstElement* session = internalSession();
  if (!session) return false;
  bool found = false;
  uint32_t ours = senderSsrc_;
  forEachSource(session, [&](const GstStructure* s) {
    guint ssrc = 0;
    gst_structure_get_uint(s, "ssrc", &ssrc);
    if (ssrc != ours || found) return;
    found = gst_structure_get_uint64(s, "packets-sent", &packets) && gst_structure_get_uint64(s, "octets-sent", &octets);
  });
  g_object_unref(session);
  return found;
}

void MediaSession::onReceivingRtcp(GstBuffer* buffer) {
  uint32_t ours = senderSsrc_;
  if (ours == 0) return;
  GstRTCPBuffer rtcp = GST_RTCP_BUFFER_INIT;
  if (!gst_rtcp_buffer_map(buffer, GST_MAP_READ, &rtcp)) return;
  RefPtr<AccumulatedSendStats> stats;
  GstRTCPPacket packet;
  for (gboolean more = gst_rtcp_buffer_get_first_packet(&rtcp, &packet); more;
       more = gst_rtcp_packet_move_to_next(&packet)) {
    GstRTCPType type = gst_rtcp_packet_get_type(&packet);
    if (type != GST_RTCP_TYPE_SR && type != GST_RTCP_TYPE_RR) continue;
    for (guint i = 0; i < gst_rtcp_packet_get_rb_count(&packet); ++i) {
      guint32 ssrc, exthighestseq, jitter, lsr, dlsr;
      guint8 fraction;
      gint32 lost;
      gst_rtcp_packet_get_rb(&packet, i, &ssrc, &fraction, &lost, &exthighestseq, &jitter, &lsr, &dlsr);
      if (ssrc != ours) continue;
      stats = RefPtr<AccumulatedSendStats>(new AccumulatedSendStats());
      stats->ssrc = ssrc;
      stats->fractionLost = fraction;
      stats->cumulativeLost = lost;
      stats->extHighestSeq = exthighestseq;
      stats->jitter = jitter;
    }
  }
  gst_rtcp_buffer_unmap(&rtcp);
  if (!stats) return;
  send_counts(stats->packetsSent, stats->octetsSent);
  conference_->dispatch_rr(stats, RefPtr<MediaSessionType>(new MediaSessionType(mediaType_, label_)));
}

int MediaSession::receiving_payload_type() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return shape_.rx ? shape_.rxPt : -1;
}

bool MediaSession::transmitting_video_format(unsigned& width, unsigned& height) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!shape_.tx || mediaType_ != "video") return false;
  width = txWidth_;
  height = txHeight_;
  return true;
}

bool MediaSession::receiving_video_format(unsigned& width, unsigned& height) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (rxWidth_ == 0) return false;
  width = rxWidth_;
  height = rxHeight_;
  return true;
}

float MediaSession::rateOf(FrameCounter& c) {
  std::lock_guard<std::mutex> lock(mutex_);
  gint64 now = g_get_monotonic_time();
  unsigned frames = c.frames.load();
  if (c.windowStart == 0) {
    c.windowStart = now;
    c.windowFrames = frames;
    return c.rate;
  }
  double seconds = (now - c.windowStart) / 1e6;
  if (seconds >= 0.5) {
    c.rate = static_cast<float>((frames - c.windowFrames) / seconds);
    c.windowStart = now;
    c.windowFrames = frames;
  }
  return c.rate;
}

float MediaSession::receiving_frame_rate() { return rateOf(rxFrames_); }
float MediaSession::transmitting_frame_rate() { return rateOf(txFrames_); }

GstElement* MediaSession::pipeline_for_dump() {
  std::lock_guard<std::mutex> lock(mutex_);
  return pipeline_ ? GST_ELEMENT(gst_object_ref(pipeline_)) : nullptr;
}

}  // namespace Zel
