// A media session's life: following its descriptors (rebuilding the pipeline when its shape
// changes, applying keys, rates and switches in place), the controls, and packets to and from
// the connections.
#include "platform/mediaengine/MediaSession.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/rtp/gstrtpbuffer.h>
#include <gst/video/video.h>

#include <algorithm>

#include "platform/mediaengine/AudioDump.h"
#include "platform/mediaengine/ElementTable.h"
#include "platform/mediaengine/LiveIntake.h"
#include "platform/mediaengine/Logger.h"
#include "platform/mediaengine/MainPipeline.h"
#include "platform/mediaengine/MixChannels.h"

namespace Zel {
namespace {

const char* kContext = "MediaSession";

// The key a descriptor's crypto parameters hold while protection is on, else null.
RefPtr<CryptoParam> activeKey(RefPtr<MediaSessionDescriptor> d) {
  if (!d) return RefPtr<CryptoParam>();
  RefPtr<CryptoParams> params = d->get_crypto_params();
  return params && params->is_crypto_enabled() ? params->get_key() : RefPtr<CryptoParam>();
}

// Null and incomplete keys both mean "no protection".
bool sameKey(RefPtr<CryptoParam> a, RefPtr<CryptoParam> b) {
  bool aOn = a && a->is_complete(), bOn = b && b->is_complete();
  // With at least one side unprotected, the keys are the same only if both are: null against an
  // incomplete key gives true, null against a complete key gives false. Past this line both are
  // non-null, so the dereference below holds.
  if (!aOn || !bOn) return aOn == bOn;
  return a->same_as(*b);
}

// Hands a key to SRTP elements; the text that held it is wiped at once.
void setKey(std::initializer_list<GstElement*> elements, RefPtr<CryptoParam> key) {
  std::string settings = key ? key->to_element_settings() : std::string();
  for (GstElement* e : elements)
    if (e) g_object_set(e, "crypto-settings", settings.c_str(), nullptr);
  wipe_string(settings);
}

}  // namespace

void MediaSession::Receiver::recv_data(int, void* data, unsigned length) {
  // A packet can arrive while the pipeline is being torn down, so the source is taken with its own
  // reference and may be null. Only RTP packets that could not be pushed are counted; lost RTCP is
  // ignored.
  GstElement* src = session_->element(rtcp_ ? session_->rtcpSrc_ : session_->rtpSrc_);
  const bool pushed = src && push_arrived(src, data, length);
  if (src) gst_object_unref(src);
  if (!pushed && !rtcp_) session_->droppedNotReceiving_++;
}

MediaSession::MediaSession(int id, std::string mediaType, std::string label, RefPtr<MainPipeline> mainPipeline,
                           RefPtr<ConnectionManager> connections, RefPtr<ConferenceInterfaceTodo> conference,
                           RefPtr<RtpTimeline> timeline)
    : id_(id), mediaType_(std::move(mediaType)), label_(std::move(label)), mainPipeline_(mainPipeline),
      connections_(connections), conference_(conference),
      timeline_(timeline ? timeline : RefPtr<RtpTimeline>(new RtpTimeline())) {
  // Two receivers, because recv_data() ignores its first argument: the flag given here is what
  // tells RTP from RTCP and picks the matching source element.
  rtpReceiver_ = RefPtr<Receiver>(new Receiver(this, false));
  rtcpReceiver_ = RefPtr<Receiver>(new Receiver(this, true));
  std::string folder = mediaType_ == "audio" && mainPipeline_ ? AudioDump::folder() : std::string();
  if (!folder.empty()) {
    // Session 3 with label "main" writes mavo-session-3-main-received.wav and
    // mavo-session-3-main-sent.wav. Without a dump folder, for video, or without a main pipeline,
    // both dumps stay null.
    std::string base = folder + "/mavo-session-" + std::to_string(id_) + "-" + label_;
    receivedDump_ = RefPtr<AudioDump>(new AudioDump(base + "-received.wav", 48000));
    sentDump_ = RefPtr<AudioDump>(new AudioDump(base + "-sent.wav", 48000));
  }
}

MediaSession::~MediaSession() { close(); }

// The field is passed by reference so that it is read under the lock, not by the caller
// beforehand. The result carries a new reference that the caller must drop, which keeps the
// element alive even if teardown() clears the field meanwhile.
GstElement* MediaSession::element(GstElement* const& field) {
  std::lock_guard<std::mutex> lock(mutex_);
  return field ? GST_ELEMENT(gst_object_ref(field)) : nullptr;
}

// Reduces the two descriptors to the facts that decide how the pipeline is built; apply() compares
// the result with the previous one. Receiving follows the local descriptor (hold mode 2 or 3),
// sending the remote one (1 or 3) and also needs a remote address and port. Local mode 2 with
// remote mode 0 therefore gives a pipeline that only receives. rxCodec and txCodec are set even
// when their direction ends up off.
MediaSession::Shape MediaSession::shapeOf(RefPtr<MediaSessionDescriptor> local, RefPtr<MediaSessionDescriptor> remote,
                                          RefPtr<Codec>& rxCodec, RefPtr<Codec>& txCodec) const {
  Shape shape;
  if (local) {
    const auto& conn = local->conn_data();
    if (conn.size() >= 2) {
      shape.rtpConn = conn[0].connId;
      shape.rtcpConn = conn[1].connId;
    }
    rxCodec = local->first_media_codec();
    shape.rx = (local->get_hold_mode() == 2 || local->get_hold_mode() == 3) && rxCodec;
    shape.rxMix = mediaType_ == "audio" ? local->get_mix_channels() : 0;
  }
  if (remote) {
    txCodec = remote->first_media_codec();
    shape.tx = (remote->get_hold_mode() == 1 || remote->get_hold_mode() == 3) && txCodec &&
               !remote->get_rtp_address().empty() && remote->get_rtp_port() > 0;
    shape.txMix = mediaType_ == "audio" ? remote->get_mix_channels() : 0;
    if (RefPtr<Codec> te = remote->get_codec_by_id(CODEC_ID_TELEPHONE_EVENT))
      if (mediaType_ == "audio") shape.dtmfPt = te->get_payload_type();
  }
  // A direction whose codec has no elements here carries no media.
  if (shape.rx) {
    const CodecElements* row = codec_elements(rxCodec->get_codec_id());
    shape.rx = row && row->decoder && codec_elements_available(*row);
    shape.rxCodec = rxCodec->get_codec_id();
    shape.rxPt = rxCodec->get_payload_type();
  } else {
    shape.rxMix = 0;
  }
  if (shape.tx) {
    const CodecElements* row = codec_elements(txCodec->get_codec_id());
    shape.tx = row && row->encoder && codec_elements_available(*row);
    shape.txCodec = txCodec->get_codec_id();
    shape.txPt = txCodec->get_payload_type();
    if (mediaType_ == "video") pick_video_size(txCodec, shape.txWidth, shape.txHeight, shape.txFps);
  }
  // Tested again rather than as an else, because the codec lookup above may just have switched
  // sending off. Clearing the mask and event number keeps a direction that sends nothing from
  // making two shapes differ.
  if (!shape.tx) {
    shape.txMix = 0;
    shape.dtmfPt = -1;
  }
  if (shape.rtpConn < 0) shape.rx = shape.tx = false;
  return shape;
}

void MediaSession::apply(RefPtr<MediaSessionDescriptor> local, RefPtr<MediaSessionDescriptor> remote) {
  RefPtr<Codec> rxCodec, txCodec;
  Shape shape = shapeOf(local, remote, rxCodec, txCodec);

  // Done on each call and whatever the hold mode, so a far end that only moves to another address
  // or port is followed without a rebuild.
  if (remote && shape.rtpConn >= 0 && !remote->get_rtp_address().empty() && remote->get_rtp_port() > 0) {
    connections_->bind_conn_to_remote(shape.rtpConn, remote->get_rtp_address(), remote->get_rtp_port());
    // A missing RTCP port is the RTP port plus one, so 5004 gives 5005; a missing RTCP address
    // falls back to the RTP address.
    int rtcpPort = remote->get_rtcp_port() > 0 ? remote->get_rtcp_port() : remote->get_rtp_port() + 1;
    std::string rtcpAddress = remote->get_rtcp_address().empty() ? remote->get_rtp_address() : remote->get_rtcp_address();
    connections_->bind_conn_to_remote(shape.rtcpConn, rtcpAddress, rtcpPort);
  }

  bool rebuild;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    if (!mainPipeline_) {
      // A record only: the shape answers the queries, nothing is built.
      shape_ = shape;
      rxCodecInUse_ = shape.rx ? rxCodec : RefPtr<Codec>();
      txWidth_ = shape.txWidth;
      txHeight_ = shape.txHeight;
      return;
    }
    // An unchanged shape still leads to a build when media should flow but no pipeline exists, as
    // after a build that left none. The decision is taken under the lock, but the work is done
    // outside it, since teardown() takes the same non-recursive mutex.
    rebuild = !(shape == shape_) || (!pipeline_ && (shape.rx || shape.tx));
  }
  if (rebuild) {
    teardown();
    if (shape.rx || shape.tx) build(shape, rxCodec, txCodec);
  }
  {
    // Stored only after teardown(), which reads the old shape to learn which connections its
    // receivers were registered on.
    std::lock_guard<std::mutex> lock(mutex_);
    shape_ = shape;
  }
  // Runs after a rebuild as well as without one, so fresh elements get their keys, bit rate, FEC
  // and voice detection settings from the same code as live changes.
  applyInPlace(local, remote);
}

void MediaSession::applyInPlace(RefPtr<MediaSessionDescriptor> local, RefPtr<MediaSessionDescriptor> remote) {
  applyKeys(local, remote);
  if (remote) {
    long long bps = static_cast<long long>(remote->get_media_bitrate()) - remote->get_overhead_bitrate();
    // The pad is referenced under the lock and used after it is released, so a concurrent
    // teardown() cannot free it during the property call.
    if (GstPad* pad = [&] {
          std::lock_guard<std::mutex> lock(mutex_);
          return encoderPad_ ? GST_PAD(gst_object_ref(encoderPad_)) : nullptr;
        }()) {
      // The rate left after overhead is bounded in steps: zero or less becomes 768000, small
      // values rise to 32000, and the ceiling comes last so that it wins. For example 1000000
      // minus 100000 leaves 900000; with max_br 768 the ceiling is 768000 and the property, in
      // kbit/s, is set to 768.
      if (bps <= 0) bps = 768000;
      if (bps < 32000) bps = 32000;
      // Never above what the negotiated level allows.
      long long ceiling = 4000000;
      if (RefPtr<Codec> c = remote->first_media_codec())
        if (RefPtr<H264VideoParams> p = c->get_video_params().cast_dynamic<H264VideoParams>())
          if (p->max_br) ceiling = static_cast<long long>(p->max_br) * 1000;
      bps = std::min(bps, ceiling);
      g_object_set(pad, "bitrate", static_cast<guint>(bps / 1000), nullptr);
      gst_object_unref(pad);
    }
  }
  applyFec();
  if (GstElement* vad = element(vadElement_)) {
    g_object_set(vad, "enabled", vad_.load() ? TRUE : FALSE, nullptr);
    gst_object_unref(vad);
  }
}

void MediaSession::applyKeys(RefPtr<MediaSessionDescriptor> local, RefPtr<MediaSessionDescriptor> remote) {
  // This side encrypts with its own key (the local descriptor's) and decrypts with the far
  // end's (the remote descriptor's); RTCP takes the same keys as RTP.
  RefPtr<CryptoParam> tx = activeKey(local), rx = activeKey(remote);
  std::lock_guard<std::mutex> lock(mutex_);
  if (!pipeline_) return;
  // A null txKey_ means that nothing has been applied to this pipeline yet, which differs from an
  // applied "no protection", stored as an empty CryptoParam. The second test therefore makes the
  // first call configure the elements even without a key, while later calls with the same key
  // leave them alone. The receive side below works the same way.
  if (!sameKey(tx, txKey_) || !txKey_) {
    setKey({rtpEncrypt_, rtcpEncrypt_}, tx);
    // A copy is kept, so a later change to the descriptor's own key object is seen as a
    // difference.
    txKey_ = tx ? tx->copy() : RefPtr<CryptoParam>(new CryptoParam());
  }
  if (!sameKey(rx, rxKey_) || !rxKey_) {
    setKey({rtpDecrypt_, rtcpDecrypt_}, rx);
    rxKey_ = rx ? rx->copy() : RefPtr<CryptoParam>(new CryptoParam());
  }
}

void MediaSession::applyFec() {
  RefPtr<MediaResilienceControl> mrc = conference_ ? conference_->get_mrc() : RefPtr<MediaResilienceControl>();
  // Without a resilience control the mode is -1, which switches FEC off just as 0 does; a mode of
  // 20 is cut to 16.
  int mode = mrc ? mrc->get_fec_mode_for_media_type(mediaType_) : -1;
  // One FEC packet per `mode` media packets; the encoder covers at most 16.
  int interval = mode > 0 ? std::min(mode, 16) : 0;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!fecEncoder_) return;
  if (interval > 0)
    g_object_set(fecEncoder_, "max-interval", static_cast<guint>(interval), "enabled", TRUE, nullptr);
  else
    g_object_set(fecEncoder_, "enabled", FALSE, nullptr);
  fecInterval_ = interval;
}

void MediaSession::onNewReceiveSsrc(guint32 ssrc) {
  GstElement* decoder;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (std::find(rxSsrcs_.begin(), rxSsrcs_.end(), ssrc) != rxSsrcs_.end()) return;
    rxSsrcs_.push_back(ssrc);
    decoder = fecDecoder_ ? GST_ELEMENT(gst_object_ref(fecDecoder_)) : nullptr;
  }
  if (!decoder) return;
  // The SSRC and the flag are stored in the pointer values themselves, hence direct hashing and no
  // free functions.
  GHashTable* states = g_hash_table_new(g_direct_hash, g_direct_equal);
  g_hash_table_insert(states, GUINT_TO_POINTER(ssrc), GINT_TO_POINTER(TRUE));
  g_object_set(decoder, "fec-states", states, nullptr);
  g_hash_table_unref(states);
  gst_object_unref(decoder);
}

// Takes the pipeline down and returns the session to its unbuilt state; does nothing when there is
// no pipeline. The mutex is held only to read or clear fields, never across calls into other
// objects. Outside users are detached first, then the pipeline is stopped, and only then are the
// fields cleared and the last reference dropped.
void MediaSession::teardown() {
  GstElement* pipeline;
  RefPtr<Grabber> grabber;
  Shape shape;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pipeline = pipeline_;
    grabber = grabber_;
    shape = shape_;
  }
  if (!pipeline) return;
  MixChannels::the().detach_session(id_);
  DeviceSelection::the().remove_mute_listener(this);
  // The flash state is taken and reset under the lock, the timer destroyed after it. Destroying
  // the source runs its destroy notify, which gives back the session reference taken in
  // sendFlash().
  GSource* flashTimer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    flashTimer = flash_.timer;
    flash_ = Flash();
  }
  if (flashTimer) {
    g_source_destroy(flashTimer);
    g_source_unref(flashTimer);
  }
  if (shape.rtpConn >= 0) {
    connections_->remove_data_handler(shape.rtpConn, rtpReceiver_);
    connections_->remove_data_handler(shape.rtcpConn, rtcpReceiver_);
  }
  // Must run without the mutex: going to NULL waits for the streaming threads, and their
  // callbacks, such as rtpSinkSample(), take the mutex themselves. Holding it here could deadlock.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The element fields are plain pointers without references of their own, so they are only
    // cleared; encoderPad_ does own one and is released.
    pipeline_ = rtpbin_ = rtpSrc_ = rtcpSrc_ = encoder_ = micVolume_ = speakerVolume_ = vadElement_ = dtmfSrc_ =
        cnSrc_ = flashSrc_ = rtpEncrypt_ = rtcpEncrypt_ = rtpDecrypt_ = rtcpDecrypt_ = fecEncoder_ = fecDecoder_ = nullptr;
    if (encoderPad_) gst_object_unref(encoderPad_);
    encoderPad_ = nullptr;
    grabber_.reset();
    renderer_.reset();
    txKey_.reset();
    rxKey_.reset();
    lastReport_.reset();
    rxWidth_ = rxHeight_ = 0;
    sentAny_ = false;
    senderSsrc_ = 0;
  }
  // mainPipeline_ needs no null check, because apply() returns before build() when there is none.
  // The pipeline leaves the dump list before its reference is dropped, so the list does not keep a
  // dead pointer.
  mainPipeline_->unregister_pipeline(pipeline);
  gst_object_unref(pipeline);
  if (grabber) grabber->on_stopped();
}

void MediaSession::close() {
  {
    // The flag makes a second call, including the one from the destructor, return at once, and
    // stops a later apply() from building again. The lock ends before teardown(), which takes it
    // too.
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    closed_ = true;
  }
  teardown();
  if (receivedDump_) receivedDump_->close();
  if (sentDump_) sentDump_->close();
}

void MediaSession::set_vad(bool on) {
  // The switch is remembered even without a pipeline; applyInPlace() hands it to the element after
  // the next build.
  vad_ = on;
  if (GstElement* vad = element(vadElement_)) {
    g_object_set(vad, "enabled", on ? TRUE : FALSE, nullptr);
    gst_object_unref(vad);
  }
}

bool MediaSession::get_vad() const { return vad_; }

void MediaSession::update_max_send_bitrate(int mediaBitrate, int totalBitrate) {
  // Audio codecs here run at their one nominal rate; the grant is recorded for the logs.
  std::lock_guard<std::mutex> lock(mutex_);
  sendBitrate_ = mediaBitrate;
  log(LOG_LEVEL_DEBUG, kContext, "session %d: send rate %d of %d bit/s", id_, mediaBitrate, totalBitrate);
}

void MediaSession::set_speaker_level(int level) {
  std::lock_guard<std::mutex> lock(mutex_);
  speakerLevel_ = level;
  // Level 50 is unity gain: 25 gives 0.5 and 100 gives 2.0.
  if (speakerVolume_) g_object_set(speakerVolume_, "volume", level / 50.0, nullptr);
}

int MediaSession::get_speaker_level() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return speakerLevel_;
}

bool MediaSession::send_dtmf(int digit, bool start) {
  // Flash has no tone, and rtpdtmfsrc knows events 0-15 only: its packets are made here.
  bool flash;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A start is recognised by its digit, a stop by whether a flash is running, so the digit
    // passed with a stop does not matter.
    flash = start ? digit == 16 : flash_.active;
  }
  if (flash) return sendFlash(start);
  GstElement* src = element(dtmfSrc_);
  if (!src) return false;
  // RFC 4733 events 0-15 are the digits, * # and A-D; 16 is flash. Volume: -10 dBm0.
  GstStructure* s = start ? gst_structure_new("dtmf-event", "type", G_TYPE_INT, 1, "number", G_TYPE_INT, digit,
                                              "volume", G_TYPE_INT, 10, "start", G_TYPE_BOOLEAN, TRUE, nullptr)
                          : gst_structure_new("dtmf-event", "type", G_TYPE_INT, 1, "start", G_TYPE_BOOLEAN, FALSE, nullptr);
  // Into the source's pad: a base source's send_event leaves custom upstream events alone.
  GstPad* pad = gst_element_get_static_pad(src, "src");
  // The event takes ownership of the structure and gst_pad_send_event() that of the event, so
  // neither is freed here.
  bool ok = pad && gst_pad_send_event(pad, gst_event_new_custom(GST_EVENT_CUSTOM_UPSTREAM, s));
  if (pad) gst_object_unref(pad);
  gst_object_unref(src);
  return ok;
}

// RFC 4733 section 2.3: one event packet, 4 bytes after the header: event, E bit and volume,
// duration since the event's timestamp in RTP clock units.
void MediaSession::pushFlashPacket(bool end) {
  GstElement* src;
  uint32_t ts;
  uint32_t duration;
  bool first;
  int pt;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    src = flashSrc_ ? GST_ELEMENT(gst_object_ref(flashSrc_)) : nullptr;
    ts = flash_.timestamp;
    // Elapsed microseconds become RTP clock units: with an 8000 Hz clock, 50 ms gives 50000 * 8000
    // / 1000000 = 400. The monotonic clock keeps wall-clock changes out of it.
    duration = static_cast<uint32_t>((g_get_monotonic_time() - flash_.startUs) * flash_.clockRate / 1000000);
    first = flash_.first;
    flash_.first = false;
    pt = flash_.payloadType;
  }
  if (!src) return;
  GstBuffer* packet = gst_rtp_buffer_new_allocate(4, 0, 0);
  GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
  if (gst_rtp_buffer_map(packet, GST_MAP_WRITE, &rtp)) {
    gst_rtp_buffer_set_payload_type(&rtp, static_cast<guint8>(pt));
    // The marker goes on the first packet of the event only; the flag was cleared under the lock
    // above, so two callers cannot both set it.
    gst_rtp_buffer_set_marker(&rtp, first);
    gst_rtp_buffer_set_timestamp(&rtp, ts);
    guint8* p = static_cast<guint8*>(gst_rtp_buffer_get_payload(&rtp));
    p[0] = 16;
    // The top bit is the end flag and the low bits the volume: 10 while the flash lasts, 0x8a in
    // the end packets.
    p[1] = static_cast<guint8>((end ? 0x80 : 0) | 10);
    // The duration is 16 bits, high byte first, and is held at 0xffff rather than wrapping. 400 is
    // sent as 0x01 0x90.
    p[2] = static_cast<guint8>(std::min<uint32_t>(duration, 0xffff) >> 8);
    p[3] = static_cast<guint8>(std::min<uint32_t>(duration, 0xffff));
    gst_rtp_buffer_unmap(&rtp);
    GST_BUFFER_DURATION(packet) = 50 * GST_MSECOND;
    // The push takes over the packet's reference, so only the branch where mapping failed releases
    // it.
    gst_app_src_push_buffer(GST_APP_SRC(src), packet);
  } else {
    gst_buffer_unref(packet);
  }
  gst_object_unref(src);
}

bool MediaSession::sendFlash(bool start) {
  RefPtr<MainContextWrapper> context = mainPipeline_ ? mainPipeline_->main_context() : RefPtr<MainContextWrapper>();
  GSource* stop = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Start and stop must alternate: a second start, or a stop with no flash running, is refused
    // and leaves the state untouched.
    if (!flashSrc_ || !context || start == flash_.active) return false;
    flash_.active = start;
    if (start) {
      GstClock* clock = pipeline_ ? gst_element_get_clock(pipeline_) : nullptr;
      GstClockTime running = clock ? gst_clock_get_time(clock) - gst_element_get_base_time(pipeline_) : 0;
      if (clock) gst_object_unref(clock);
      // The pipeline's running time in RTP clock units, fixed for the whole event: 2.5 s at 8000
      // Hz gives 20000. pushFlashPacket() repeats this timestamp and lets only the duration grow.
      flash_.timestamp = static_cast<uint32_t>(gst_util_uint64_scale(running, flash_.clockRate, GST_SECOND));
      flash_.startUs = g_get_monotonic_time();
      flash_.first = true;
      // Every 50 ms while the flash lasts, like rtpdtmfsrc's packets.
      flash_.timer = g_timeout_source_new(50);
      // The timer may fire after the caller has let go of the session, so it holds a reference,
      // which the destroy notify below releases.
      ref();
      g_source_set_callback(
          flash_.timer,
          [](gpointer self) -> gboolean {
            static_cast<MediaSession*>(self)->pushFlashPacket(false);
            return G_SOURCE_CONTINUE;
          },
          this, [](gpointer self) { static_cast<MediaSession*>(self)->unref(); });
      g_source_attach(flash_.timer, context->get());
    } else {
      // The timer is only taken out here and destroyed once the lock is released, since its
      // destroy notify calls back into the session.
      stop = flash_.timer;
      flash_.timer = nullptr;
    }
  }
  if (start) {
    pushFlashPacket(false);
    return true;
  }
  if (stop) {
    g_source_destroy(stop);
    g_source_unref(stop);
  }
  // The end of an event goes out three times (RFC 4733 section 2.5.1.4).
  for (int i = 0; i < 3; ++i) pushFlashPacket(true);
  return true;
}

void MediaSession::request_key_frame() {
  GstPad* pad;
  {
    // encoderPad_ is tied to the pipeline's life, so a reference is taken before the event is sent
    // outside the lock; the encoder may call back into the session while handling it.
    std::lock_guard<std::mutex> lock(mutex_);
    pad = encoderPad_ && mediaType_ == "video" ? GST_PAD(gst_object_ref(encoderPad_)) : nullptr;
  }
  if (!pad) return;
  gst_pad_send_event(pad, gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
  gst_object_unref(pad);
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
    // The lock covers only the copy of the connection id, not pulling and sending the packet. The
    // result is GST_FLOW_OK even if nothing was sent, so a lost packet does not stop the pipeline.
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
  // The RTP header stays in the clear under SRTP: our SSRC and first sequence number are read
  // here for the far end's reports.
  if (rtp && packet->get_data_len() >= 12) {
    const unsigned char* d = packet->get_data();
    senderSsrc_ = (uint32_t(d[8]) << 24) | (uint32_t(d[9]) << 16) | (uint32_t(d[10]) << 8) | d[11];
    // The exchange lets only the first packet after a build store its sequence number, read high
    // byte first: 0x12 0x34 gives 4660. teardown() clears the flag, so a rebuilt pipeline records
    // its own.
    if (!sentAny_.exchange(true)) firstSentSeq_ = (uint32_t(d[2]) << 8) | d[3];
  }
  if (connId >= 0) connections_->send_data(connId, packet);
  gst_sample_unref(sample);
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
  // Zero means no received picture size is known; teardown() sets it back to zero, so a stale size
  // is not reported after a rebuild.
  if (rxWidth_ == 0) return false;
  width = rxWidth_;
  height = rxHeight_;
  return true;
}

float MediaSession::rateOf(FrameCounter& c) {
  std::lock_guard<std::mutex> lock(mutex_);
  gint64 now = g_get_monotonic_time();
  unsigned frames = c.frames.load();
  // The first call only opens the measuring window and returns the stored rate. Later calls
  // compute a new rate once half a second has passed: 15 frames in 0.5 s give 30. Calls in between
  // get the previous value, which avoids jumpy figures from very short windows.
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

unsigned MediaSession::decryption_failures() {
  // What went into the SRTP decoders and did not come out: packets that failed authentication
  // (or replays). Counted at their pads: the decoders' own counters are not for other threads.
  long long rejected = static_cast<long long>(srtpIn_.load()) - static_cast<long long>(srtpOut_.load());
  // The two counters are read one after the other while packets flow, so the difference can
  // briefly be negative and is then reported as 0. With 1000 in and 997 out the result is 3; a
  // packet still inside a decoder counts until it leaves.
  return rejected > 0 ? static_cast<unsigned>(rejected) : 0u;
}

unsigned MediaSession::fec_packets_sent() {
  GstElement* encoder = element(fecEncoder_);
  if (!encoder) return 0;
  guint n = 0;
  g_object_get(encoder, "stats", &n, nullptr);
  gst_object_unref(encoder);
  return n;
}

std::vector<std::string> MediaSession::element_factories() {
  std::vector<std::string> names;
  GstElement* pipeline = element(pipeline_);
  if (!pipeline) return names;
  // The recursive walk also reaches elements inside nested bins, so the list names the parts of a
  // bin as well as the bin itself.
  GstIterator* it = gst_bin_iterate_recurse(GST_BIN(pipeline));
  GValue item = G_VALUE_INIT;
  while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
    GstElement* e = GST_ELEMENT(g_value_get_object(&item));
    if (GstElementFactory* f = gst_element_get_factory(e)) names.push_back(GST_OBJECT_NAME(f));
    // Drops the reference to this element before the iterator stores the next one in the same
    // value.
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(it);
  gst_object_unref(pipeline);
  return names;
}

// The caller gets a reference of its own and must release it; null when nothing is built.
GstElement* MediaSession::pipeline_for_dump() { return element(pipeline_); }

}  // namespace Zel
