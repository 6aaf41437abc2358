// Building a media session's pipeline for one shape: the RTCP path, the receive path with its
// decoding chain, and the transmit path (see MediaSession.h for the graph).
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/audio/audio.h>
#include <gst/rtp/gstrtpbuffer.h>
#include <gst/video/video.h>

#include <random>

#include "platform/mediaengine/AudioDump.h"
#include "platform/mediaengine/ElementTable.h"
#include "platform/mediaengine/Logger.h"
#include "platform/mediaengine/MainPipeline.h"
#include "platform/mediaengine/MediaSession.h"
#include "platform/mediaengine/MixChannels.h"

namespace Zel {
namespace {

// Builds the GStreamer pipeline that carries one session's media for a given Shape. build() lays
// the RTCP path first, then the receive branch, then the transmit branch through
// buildAudioTransmit() or buildVideoTransmit(); the Chain helper remembers failures, so one check
// near the end decides whether the pipeline is started or thrown away. Only a complete pipeline
// gets its data handlers and is set playing. The probes and signal handlers run later on streaming
// threads and hold a bare session pointer, so the session has to outlive its pipeline. Fields
// shared with those threads are written under mutex_, which build() must not be holding on entry.
const char* kContext = "MediaSession";
// The FEC encoder, the FEC decoder and the probe that sorts arriving packets all use this one
// value; if they differed, FEC packets would be taken for media.
constexpr guint kFecPayloadType = 22;
constexpr guint kComfortNoisePayloadType = 13;  // RFC 3551 static type of RFC 3389 comfort noise

// Runs in whichever thread posts the message. It receives the session id packed into the pointer,
// not the session itself, so a late message cannot touch a destroyed session.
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
    // error can still be null after parsing and g_error_free() does not accept null, while
    // g_free() does, hence the test on one line only.
    if (error) g_error_free(error);
    g_free(debug);
  }
  // A sync handler that drops a message owns it: without this unref every message a session's
  // pipeline posts (state changes, stream status, tags) stays allocated.
  gst_message_unref(message);
  // Since messages are dropped here, none is queued on the bus: a bus watch or a poll on this
  // pipeline would wait in vain, and errors reach the program only through the log.
  return GST_BUS_DROP;
}

// The caller owns the returned caps. Either setCaps() consumes them or the request-pt-map handler
// passes them on to rtpbin.
GstCaps* rtpCaps(const char* media, int clockRate, const char* encodingName, int pt) {
  return gst_caps_new_simple("application/x-rtp", "media", G_TYPE_STRING, media, "clock-rate", G_TYPE_INT, clockRate,
                             "encoding-name", G_TYPE_STRING, encodingName, "payload", G_TYPE_INT, pt, nullptr);
}

// Consumes the caller's reference: the element takes its own when the property is set. That lets
// callers create the caps inside the call, but caps passed here must not be used afterwards.
void setCaps(GstElement* capsfilter, GstCaps* caps) {
  g_object_set(capsfilter, "caps", caps, nullptr);
  gst_caps_unref(caps);
}

// The common format of the mixing stages: received audio after conversion, the transmit mixer's
// output and the mix channel inputs all use it, so they must change together. The caller owns the
// result.
GstCaps* floatCaps() {
  return gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, GST_AUDIO_NE(F32), "layout", G_TYPE_STRING,
                             "interleaved", "rate", G_TYPE_INT, 48000, "channels", G_TYPE_INT, 1, nullptr);
}

// Adds elements to a bin by factory name and links them in a row, remembering any failure.
class Chain {
 public:
  // The bin is borrowed. Several Chains may work on one pipeline: build() has its own and so does
  // each transmit builder, whose result is carried over by its return value and fail().
  explicit Chain(GstElement* bin) : bin_(bin) {}
  // The bin owns the new element, so the returned pointer is borrowed. A null factory name counts
  // as a missing element. Callers may carry on with the null result, because link() and linkPads()
  // accept it and record the failure; direct property calls need their own test.
  GstElement* add(const char* factory, const char* name = nullptr) {
    GstElement* e = factory ? gst_element_factory_make(factory, name) : nullptr;
    if (!e) {
      log(LOG_LEVEL_ERROR, kContext, "GStreamer element %s is missing", factory ? factory : "(none)");
      ok_ = false;
      return nullptr;
    }
    gst_bin_add(GST_BIN(bin_), e);
    return e;
  }
  // For elements made elsewhere, by a renderer or a grabber. A null from them fails the chain just
  // as an unknown factory name does in add().
  GstElement* adopt(GstElement* e) {
    if (!e) {
      ok_ = false;
      return nullptr;
    }
    gst_bin_add(GST_BIN(bin_), e);
    return e;
  }
  /// Links a, b, c ... in a row; null members fail the chain.
  void link(std::initializer_list<GstElement*> row) {
    GstElement* prev = nullptr;
    for (GstElement* e : row) {
      // A null ends the row here: in {a, null, c} neither a nor c is linked to anything, and
      // nothing is logged because whoever made the null element has had its chance to log it.
      if (!e) {
        ok_ = false;
        return;
      }
      if (prev && !gst_element_link(prev, e)) {
        log(LOG_LEVEL_ERROR, kContext, "cannot link %s to %s", GST_OBJECT_NAME(prev), GST_OBJECT_NAME(e));
        ok_ = false;
      }
      // Moves on even after a failed link, so the log shows each bad link of the row in one
      // attempt.
      prev = e;
    }
  }
  // A pad name that the element does not have yet is requested from its templates. Names such as
  // "sink_%u" or "recv_rtcp_sink_0" therefore create the pad as a side effect, and calling this
  // twice with "sink_%u" gives two separate inputs.
  void linkPads(GstElement* a, const char* padA, GstElement* b, const char* padB) {
    if (!a || !b || !gst_element_link_pads(a, padA, b, padB)) {
      log(LOG_LEVEL_ERROR, kContext, "cannot link %s:%s to %s:%s", a ? GST_OBJECT_NAME(a) : "?", padA ? padA : "",
          b ? GST_OBJECT_NAME(b) : "?", padB ? padB : "");
      ok_ = false;
    }
  }
  void fail() { ok_ = false; }
  bool ok() const { return ok_; }

 private:
  GstElement* bin_;
  // Goes from true to false and not back, so checking once after the last step covers the whole
  // build.
  bool ok_ = true;
};

// An appsink keeps every serialized event it receives until the next sample is pulled, and
// mavovad sends a GAP event for each 10 ms buffer on the pad that gets nothing: the
// comfort-noise sink, which has samples only in silence, would hold every gap of a call's
// speech (and the sinks after the speech pad those of a long silence). Our appsinks neither
// preroll nor sync, so a gap tells them nothing: it ends at their pad.
void dropGaps(GstElement* sink) {
  GstPad* pad = gst_element_get_static_pad(sink, "sink");
  if (!pad) return;
  gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
                    [](GstPad*, GstPadProbeInfo* info, gpointer) -> GstPadProbeReturn {
                      // Events other than gaps must pass, as the appsink depends on caps, segment
                      // and end-of-stream events.
                      return GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_GAP ? GST_PAD_PROBE_DROP
                                                                                            : GST_PAD_PROBE_OK;
                    },
                    nullptr, nullptr);
  gst_object_unref(pad);
}

// Connects the callback with a bare data pointer, which has to stay valid for as long as the sink
// can deliver samples.
GstElement* makeAppSink(Chain& chain, const char* name, GCallback callback, gpointer data) {
  GstElement* sink = chain.add("appsink", name);
  if (!sink) return nullptr;
  // Without sync, a sample is handed over when it arrives and does not wait for its clock time.
  // Without async, the sink does not hold back the pipeline's start until a first buffer comes,
  // which on the comfort-noise sink may take until the first silence.
  g_object_set(sink, "sync", FALSE, "async", FALSE, "emit-signals", TRUE, nullptr);
  g_signal_connect(sink, "new-sample", callback, data);
  dropGaps(sink);
  return sink;
}

// Feeds the samples of an appsink's buffers into an audio dump.
GstFlowReturn dumpSample(GstElement* sink, gpointer dump) {
  GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
  // A null sample means end of stream or a stopping sink. Reporting OK keeps the dump from raising
  // an error in the pipeline it only listens to.
  if (!sample) return GST_FLOW_OK;
  GstBuffer* b = gst_sample_get_buffer(sample);
  GstMapInfo map;
  if (b && gst_buffer_map(b, &map, GST_MAP_READ)) {
    // The data is taken as 32-bit float, so the branch must hang where the audio has that format.
    // A 10 ms mono buffer at 48 kHz has 1920 bytes, which makes 1920 / 4 = 480 samples.
    static_cast<AudioDump*>(dump)->write(reinterpret_cast<const float*>(map.data), map.size / sizeof(float));
    gst_buffer_unmap(b, &map);
  }
  gst_sample_unref(sample);
  return GST_FLOW_OK;
}

// Hangs a recording branch on a tee. The queue gives the branch a thread of its own, so writing
// the dump does not take place in the thread that feeds the tee's other branches.
GstElement* addDumpBranch(Chain& chain, GstElement* tee, RefPtr<AudioDump> dump, const char* name) {
  GstElement* queue = chain.add("queue");
  GstElement* sink = chain.add("appsink", name);
  if (!queue || !sink) return nullptr;
  g_object_set(sink, "sync", FALSE, "async", FALSE, "emit-signals", TRUE, nullptr);
  // This reference belongs to the signal connection and is returned by the destroy callback given
  // below, so the dump exists for as long as the sink can call dumpSample(), even if the session
  // lets go of it earlier.
  dump->ref();
  g_signal_connect_data(sink, "new-sample", G_CALLBACK(dumpSample), dump.get(),
                        [](gpointer d, GClosure*) { static_cast<AudioDump*>(d)->unref(); }, GConnectFlags(0));
  dropGaps(sink);
  chain.link({tee, queue, sink});
  return sink;
}

// The largest common picture size whose macroblock count the level's max-fs allows.
void pickSize(RefPtr<Codec> codec, unsigned& width, unsigned& height, unsigned& fps) {
  // These defaults stand when there is no codec, when it has no H.264 parameters, or when max_fs
  // is zero.
  width = 640;
  height = 480;
  fps = 30;
  RefPtr<H264VideoParams> params =
      codec ? codec->get_video_params().cast_dynamic<H264VideoParams>() : RefPtr<H264VideoParams>();
  if (!params) return;
  // Only the first listed format counts, and it takes precedence over max_fs. The rate is divided
  // in whole numbers: 30000/1001 becomes 29. A zero numerator or denominator keeps 30.
  if (!params->format_specs.empty()) {
    width = params->format_specs.front().width;
    height = params->format_specs.front().height;
    if (params->format_specs.front().fpsNum && params->format_specs.front().fpsDen)
      fps = params->format_specs.front().fpsNum / params->format_specs.front().fpsDen;
    return;
  }
  if (params->max_fs == 0) return;
  // Ordered from large to small, because the first size that fits is taken. In macroblocks they
  // are 80 x 45 = 3600, 40 x 30 = 1200, 22 x 18 = 396 and 11 x 9 = 99. With max_fs 1620, 3600 is
  // too many and 1200 fits, so 640x480 is chosen.
  static const unsigned sizes[][2] = {{1280, 720}, {640, 480}, {352, 288}, {176, 144}};
  for (auto& s : sizes)
    if ((s[0] / 16) * ((s[1] + 15) / 16) <= params->max_fs) {
      width = s[0];
      height = s[1];
      return;
    }
  // Reached when max_fs is below 99: the smallest size is used although it exceeds the limit.
  width = 176;
  height = 144;
}

// Gives one RTP packet its timestamp on the call's timeline.
void stampPacket(GstBuffer* packet, RtpTimeline& timeline) {
  // The packet must be writable, which the probe in stampOnTimeline() sees to. A buffer that
  // cannot be mapped as RTP goes on with the timestamp it has.
  GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
  if (!gst_rtp_buffer_map(packet, GST_MAP_READWRITE, &rtp)) return;
  // A packet without a valid duration is placed with duration 0.
  const uint64_t duration = GST_BUFFER_DURATION_IS_VALID(packet) ? GST_BUFFER_DURATION(packet) : 0;
  gst_rtp_buffer_set_timestamp(&rtp, timeline.place(gst_rtp_buffer_get_timestamp(&rtp), duration,
                                                    g_get_monotonic_time()));
  gst_rtp_buffer_unmap(&rtp);
}

}  // namespace

// Counts what enters and what leaves a decoder. The difference between the two counters is the
// number of packets it held back. The RTP and the RTCP decoder add to the same pair, and a rebuild
// does not reset them here.
void MediaSession::countThrough(GstElement* decrypt) {
  if (!decrypt) return;
  for (const char* name : {"sink", "src"}) {
    GstPad* pad = gst_element_get_static_pad(decrypt, name);
    // The second letter tells "sink" from "src". Other pad names in the list above would need a
    // different test.
    std::atomic<unsigned long>* counter = name[1] == 'i' ? &srtpIn_ : &srtpOut_;
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER,
                      [](GstPad*, GstPadProbeInfo*, gpointer c) -> GstPadProbeReturn {
                        ++*static_cast<std::atomic<unsigned long>*>(c);
                        return GST_PAD_PROBE_OK;
                      },
                      counter, nullptr);
    gst_object_unref(pad);
  }
}

// Every packet the chain sends passes here, whichever element made it (speech, telephone event,
// comfort noise, flash, video): one place maps them all onto the call's timeline.
void MediaSession::stampOnTimeline(GstElement* last, int clockRate) {
  // The timeline learns of the new chain and its clock rate before the probe exists, so no packet
  // can be placed by the previous chain's rate.
  timeline_->begin_chain(clockRate);
  GstPad* pad = gst_element_get_static_pad(last, "src");
  if (!pad) return;
  // Payloaders may push several packets at once as a list, which a probe for single buffers alone
  // would miss, leaving those packets with the chain's own timestamps.
  gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                    [](GstPad*, GstPadProbeInfo* info, gpointer self) -> GstPadProbeReturn {
                      RtpTimeline& timeline = *static_cast<MediaSession*>(self)->timeline_;
                      if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
                        // Making the buffer writable may copy it and give up the original. The
                        // result has to be stored back into the probe info, or the pipeline would
                        // carry on with a buffer that is no longer its own.
                        GstBuffer* b = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
                        GST_PAD_PROBE_INFO_DATA(info) = b;
                        stampPacket(b, timeline);
                      } else {
                        // The list needs the same treatment as a single buffer, and so does each
                        // packet in it: gst_buffer_list_get_writable() replaces a shared packet
                        // within the list by a copy.
                        GstBufferList* list = gst_buffer_list_make_writable(GST_PAD_PROBE_INFO_BUFFER_LIST(info));
                        GST_PAD_PROBE_INFO_DATA(info) = list;
                        for (guint i = 0; i < gst_buffer_list_length(list); ++i)
                          stampPacket(gst_buffer_list_get_writable(list, i), timeline);
                      }
                      return GST_PAD_PROBE_OK;
                    },
                    this, nullptr);
  gst_object_unref(pad);
}

void MediaSession::pick_video_size(RefPtr<Codec> codec, unsigned& width, unsigned& height, unsigned& fps) {
  pickSize(codec, width, height, fps);
}

// Returns false with the half-built pipeline released. rxCodec must be set when shape.rx is, and
// txCodec when shape.tx is, each with a row in the element table, as the rows are dereferenced
// unchecked. The shape is not stored here, yet the request-pt-map handler compares with shape_, so
// that has to match before packets flow.
bool MediaSession::build(const Shape& shape, RefPtr<Codec> rxCodec, RefPtr<Codec> txCodec) {
  std::string name = "session-" + std::to_string(id_) + "-" + mediaType_ + "-" + label_;
  GstElement* pipeline = gst_pipeline_new(name.c_str());
  GstBus* bus = gst_element_get_bus(pipeline);
  gst_bus_set_sync_handler(bus, busHandler, GINT_TO_POINTER(id_), nullptr);
  gst_object_unref(bus);
  Chain chain(pipeline);
  const bool audio = mediaType_ == "audio";

  GstElement* rtpbin = chain.add("rtpbin", "rtpbin");
  // Everything below hangs on rtpbin. Nothing has been published or registered at this point, so
  // releasing the pipeline is the whole cleanup.
  if (!rtpbin) {
    gst_object_unref(pipeline);
    return false;
  }
  // The latency is the jitter buffer's wait in milliseconds: a packet up to 80 ms late still
  // counts for audio, 200 ms for video. With do-lost, a packet that misses it is announced
  // downstream as an event, so the audio chain can learn of the hole.
  g_object_set(rtpbin, "latency", audio ? 80u : 200u, "do-lost", TRUE, nullptr);

  // RTCP both ways in every shape: receiver reports about what we send need a way in.
  GstElement* rtcpSrc = chain.add("appsrc", "rtcp-src");
  g_object_set(rtcpSrc, "is-live", TRUE, "format", GST_FORMAT_TIME, "do-timestamp", TRUE, nullptr);
  setCaps(rtcpSrc, gst_caps_new_empty_simple("application/x-rtcp"));
  GstElement* rtcpDecrypt = chain.add("veksrtpdecoder", "rtcp-decrypt");
  GstElement* rtcpEncrypt = chain.add("veksrtpencoder", "rtcp-encrypt");
  // Both elements of the RTCP pair need the same packet-type; the RTP pair further down keeps the
  // default.
  if (rtcpDecrypt) g_object_set(rtcpDecrypt, "packet-type", 1u, nullptr);
  if (rtcpEncrypt) g_object_set(rtcpEncrypt, "packet-type", 1u, nullptr);
  GstElement* rtcpSink = makeAppSink(chain, "rtcp-sink", G_CALLBACK(rtcpSinkSample), this);
  chain.link({rtcpSrc, rtcpDecrypt});
  countThrough(rtcpDecrypt);
  // The 0 in these pad names is rtpbin's session number. RTP and RTCP in both directions use
  // session 0, so the reports rtpbin sends and receives concern the same streams as the media.
  chain.linkPads(rtcpDecrypt, "src", rtpbin, "recv_rtcp_sink_0");
  chain.linkPads(rtpbin, "send_rtcp_src_0", rtcpEncrypt, "sink");
  chain.link({rtcpEncrypt, rtcpSink});

  // These stay null when the shape does not receive, and are published as null below, which
  // replaces the pointers of an earlier pipeline.
  GstElement *rtpSrc = nullptr, *rtpDecrypt = nullptr, *fecDecoder = nullptr, *speaker = nullptr;
  RefPtr<Renderer> renderer;
  if (shape.rx) {
    const CodecElements& row = *codec_elements(rxCodec->get_codec_id());
    rtpSrc = chain.add("appsrc", "rtp-src");
    g_object_set(rtpSrc, "is-live", TRUE, "format", GST_FORMAT_TIME, "do-timestamp", TRUE, nullptr);
    setCaps(rtpSrc, rtpCaps(row.media, row.clockRate, row.encodingName, shape.rxPt));
    rtpDecrypt = chain.add("veksrtpdecoder", "rtp-decrypt");
    fecDecoder = chain.add("vekrtpfecdecoder", "fec-decoder");
    if (fecDecoder) g_object_set(fecDecoder, "payload-number", kFecPayloadType, nullptr);
    // Decryption comes before FEC decoding, the mirror image of the send side, where packets pass
    // the FEC encoder first and are encrypted last.
    chain.link({rtpSrc, rtpDecrypt, fecDecoder});
    countThrough(rtpDecrypt);
    chain.linkPads(fecDecoder, "src", rtpbin, "recv_rtp_sink_0");
    if (fecDecoder) {
      // Each new sender gets its FEC decoding switched on before its first packet is decoded.
      GstPad* pad = gst_element_get_static_pad(fecDecoder, "sink");
      gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER,
                        [](GstPad*, GstPadProbeInfo* info, gpointer self) -> GstPadProbeReturn {
                          GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
                          GstBuffer* b = GST_PAD_PROBE_INFO_BUFFER(info);
                          if (b && gst_rtp_buffer_map(b, GST_MAP_READ, &rtp)) {
                            guint32 ssrc = gst_rtp_buffer_get_ssrc(&rtp);
                            bool fec = gst_rtp_buffer_get_payload_type(&rtp) == kFecPayloadType;
                            // Unmapped before the session is called, so that onNewReceiveSsrc()
                            // does not run with the packet still mapped. Only media packets
                            // introduce a sender; FEC packets are just counted.
                            gst_rtp_buffer_unmap(&rtp);
                            auto* s = static_cast<MediaSession*>(self);
                            if (fec)
                              s->fecPacketsReceived_++;
                            else
                              s->onNewReceiveSsrc(ssrc);
                          }
                          return GST_PAD_PROBE_OK;
                        },
                        this, nullptr);
      gst_object_unref(pad);
    }
    g_signal_connect(rtpbin, "request-pt-map",
                     G_CALLBACK(+[](GstElement*, guint, guint pt, gpointer self) -> GstCaps* {
                       auto* s = static_cast<MediaSession*>(self);
                       // Takes mutex_ on a streaming thread, one reason why build() must not start
                       // the pipeline with the lock held. For a payload type other than the agreed
                       // one the answer is null, which leaves rtpbin without a clock rate for it.
                       std::lock_guard<std::mutex> lock(s->mutex_);
                       if (!s->rxCodecInUse_ || static_cast<int>(pt) != s->shape_.rxPt) return nullptr;
                       const CodecElements* row = codec_elements(s->rxCodecInUse_->get_codec_id());
                       return row ? rtpCaps(row->media, row->clockRate, row->encodingName, static_cast<int>(pt))
                                  : nullptr;
                     }),
                     this);

    // The decoding chain waits behind a funnel: rtpbin adds a pad per sender it hears.
    GstElement* funnel = chain.add("funnel", "rx-funnel");
    GstElement* depay = chain.add(row.depayloader, "depayloader");
    GstElement* decoder = chain.add(row.decoder, "decoder");
    // Without a factory or a renderer, a fakesink takes the renderer's place below, so the stream
    // is still decoded and counted.
    RefPtr<RendererFactory> factory = mainPipeline_->renderer_factory();
    renderer = factory ? factory->create(RefPtr<RendererInfo>(new RendererInfo(mediaType_, label_, id_)))
                       : RefPtr<Renderer>();
    GstElement* sink = nullptr;
    GstElement* last = nullptr;
    if (audio) {
      // Decoders differ in sample layout, and far ends in packet length; vekaudioconvert takes
      // interleaved 16-bit audio in whole 5 ms blocks, so the decoded audio is cut into 10 ms
      // buffers first (gaps pass through as gaps, for the concealment).
      GstElement* layout = chain.add("audioconvert", "rx-layout");
      GstElement* pcm = chain.add("capsfilter", "rx-pcm");
      if (pcm)
        setCaps(pcm, gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout", G_TYPE_STRING,
                                         "interleaved", "rate", G_TYPE_INT, row.sampleRate, "channels", G_TYPE_INT, 1,
                                         nullptr));
      GstElement* split = chain.add("audiobuffersplit", "rx-split");
      // The duration is a fraction of a second, 1/100. At 8000 Hz a buffer then has 80 samples,
      // two of the 5 ms blocks that the converter takes.
      if (split) g_object_set(split, "output-buffer-duration", 1, 100, nullptr);
      GstElement* convert = chain.add("vekaudioconvert", "rx-convert");
      GstElement* floatFilter = chain.add("capsfilter", "rx-float");
      if (floatFilter) setCaps(floatFilter, floatCaps());
      GstElement* concealer = chain.add("vekpacketloss", "concealment");
      GstElement* tee = chain.add("tee", "rx-tee");
      chain.link({funnel, depay, decoder, layout, pcm, split, convert, floatFilter, concealer, tee});
      // Bit 0 of the mask is the speaker, and an empty mask means the speaker too. Mask 0 or 1
      // plays only, mask 5 plays and feeds channel 2, mask 4 feeds channel 2 without playing.
      if (shape.rxMix == 0 || (shape.rxMix & 1u)) {
        GstElement* queue = chain.add("queue", "speaker-queue");
        speaker = chain.add("volume", "speaker");
        sink = chain.adopt(renderer ? renderer->make_element() : gst_element_factory_make("fakesink", nullptr));
        chain.link({tee, queue, speaker, sink});
      }
      if (RefPtr<AudioDump> dump = receivedDump_) addDumpBranch(chain, tee, dump, "received-dump");
      for (unsigned bit = 1; bit < 32; ++bit)
        if (shape.rxMix & (1u << bit)) {
          // Each branch of the tee has its own queue, hence its own thread, as otherwise the
          // branches would run one after another in the decoding thread.
          GstElement* queue = chain.add("queue");
          GstElement* feed = chain.add("appsink", nullptr);
          if (feed) MixChannels::the().attach_feed(feed, bit, id_);
          chain.link({tee, queue, feed});
        }
      // With a mask such as 4 there is no speaker branch, and a fakesink stands in for it. It
      // neither waits for the clock nor for a first buffer, so it cannot delay the start or the
      // other branches.
      if (!sink) {
        GstElement* fake = chain.add("fakesink");
        if (fake) g_object_set(fake, "sync", FALSE, "async", FALSE, nullptr);
        chain.link({tee, chain.add("queue"), fake});
      }
      last = concealer;
    } else {
      GstElement* convert = chain.add("videoconvert", "rx-videoconvert");
      sink = chain.adopt(renderer ? renderer->make_element() : gst_element_factory_make("fakesink", nullptr));
      // After a loss the depayloader withholds pictures until a key frame comes and sends a
      // force-key-unit event upstream, which the probe on its sink pad turns into a request to the
      // far end.
      if (depay) g_object_set(depay, "request-keyframe", TRUE, "wait-for-keyframe", TRUE, nullptr);
      chain.link({funnel, depay, decoder, convert, sink});
      last = sink;
    }
    if (depay) {
      // Our decoder lost data: ask the far end for a key frame through the call.
      GstPad* depaySink = gst_element_get_static_pad(depay, "sink");
      gst_pad_add_probe(depaySink, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM,
                        [](GstPad*, GstPadProbeInfo* info, gpointer self) -> GstPadProbeReturn {
                          // Called on a streaming thread and without mutex_, so that the
                          // conference may call back into the session. The event is not consumed
                          // and travels on towards rtpbin.
                          if (gst_video_event_is_force_key_unit(GST_PAD_PROBE_INFO_EVENT(info)))
                            static_cast<MediaSession*>(self)->conference_->send_fur();
                          return GST_PAD_PROBE_OK;
                        },
                        this, nullptr);
      gst_object_unref(depaySink);
    }
    if (last) {
      // Audio is counted where it leaves the concealment, so frames filled in for lost packets
      // count as well. Video is counted where it enters the renderer.
      GstPad* countPad = gst_element_get_static_pad(last, audio ? "src" : "sink");
      gst_pad_add_probe(countPad, GST_PAD_PROBE_TYPE_BUFFER,
                        [](GstPad* pad, GstPadProbeInfo*, gpointer self) -> GstPadProbeReturn {
                          auto* s = static_cast<MediaSession*>(self);
                          s->rxFrames_.frames++;
                          if (s->mediaType_ == "video") {
                            // The caps are read for each picture because a far end may change its
                            // picture size in mid-stream. They are null until the pad has
                            // negotiated, and the previous size then stays.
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
      gst_object_unref(countPad);
    }
    // rtpbin creates its output pads only when it hears a sender, so this side of the receive path
    // cannot be linked now; onPadAdded() completes it.
    g_signal_connect(rtpbin, "pad-added",
                     G_CALLBACK(+[](GstElement*, GstPad* pad, gpointer self) {
                       static_cast<MediaSession*>(self)->onPadAdded(pad);
                     }),
                     this);
  }

  GstElement* rtpIn = nullptr;
  RefPtr<Grabber> grabber;
  if (shape.tx) {
    RefPtr<GrabberFactory> grabbers = mainPipeline_->grabber_factory();
    GrabberFactoryType type = audio ? GRABBER_TYPE_AUDIO : label_ == "main" ? GRABBER_TYPE_VIDEO : GRABBER_TYPE_APP_VIDEO;
    grabber = grabbers ? grabbers->create(type) : RefPtr<Grabber>();
    GstElement* src = grabber ? chain.adopt(grabber->make_element()) : nullptr;
    // Covers a missing factory, a missing grabber and a grabber that makes no element. The program
    // is told and the whole build fails, receive side included, but construction goes on so that
    // other missing elements are logged too.
    if (!src) {
      if (mainPipeline_->grabber_message()) mainPipeline_->grabber_message()->grabber_not_found(type);
      chain.fail();
    } else {
      GstElement* last = nullptr;
      bool built = audio ? buildAudioTransmit(pipeline, shape, txCodec, src, last)
                         : buildVideoTransmit(pipeline, shape, txCodec, src, last);
      if (!built) chain.fail();
      rtpIn = last;
    }
    GstElement* fecEncoder = chain.add("vekrtpfecencoder", "fec-encoder");
    GstElement* rtpEncrypt = chain.add("veksrtpencoder", "rtp-encrypt");
    // The encoder is part of each send chain but starts disabled; FEC can then be turned on by a
    // property, with no rebuild.
    if (fecEncoder) g_object_set(fecEncoder, "payload-number", kFecPayloadType, "enabled", FALSE, nullptr);
    GstElement* rtpSink = makeAppSink(chain, "rtp-sink", G_CALLBACK(rtpSinkSample), this);
    if (rtpIn) {
      // Stamping happens ahead of rtpbin, so its sender reports are based on the same timestamps
      // as the packets that go out.
      chain.linkPads(rtpIn, "src", rtpbin, "send_rtp_sink_0");
      stampOnTimeline(rtpIn, codec_elements(txCodec->get_codec_id())->clockRate);
    }
    // This pad comes into being when send_rtp_sink_0 is requested, so this link has to follow the
    // one above.
    chain.linkPads(rtpbin, "send_rtp_src_0", fecEncoder, "sink");
    chain.link({fecEncoder, rtpEncrypt, rtpSink});
    // The lock ends with this block, before mutex_ is taken again below; std::mutex cannot be
    // locked twice by one thread.
    std::lock_guard<std::mutex> lock(mutex_);
    fecEncoder_ = fecEncoder;
    rtpEncrypt_ = rtpEncrypt;
  }

  GstElement* internal = nullptr;
  // Session 0 exists because its pads were requested above; asked any earlier, rtpbin would return
  // null. The returned reference is ours to release, and the signal connection does not need it.
  g_signal_emit_by_name(rtpbin, "get-internal-session", 0u, &internal);
  if (internal) {
    g_signal_connect(internal, "on-receiving-rtcp",
                     G_CALLBACK(+[](GstElement*, GstBuffer* buffer, gpointer self) {
                       static_cast<MediaSession*>(self)->onReceivingRtcp(buffer);
                     }),
                     this);
    g_object_unref(internal);
  }

  if (!chain.ok()) {
    log(LOG_LEVEL_ERROR, kContext, "session %d: cannot build the %s pipeline", id_, mediaType_.c_str());
    // These entries point at appsrc elements of the pipeline that is about to go, and would be
    // left dangling.
    listeners_.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    // The transmit builders have already stored these pointers, which own nothing, so they are
    // cleared before the pipeline is released. encoderPad_ differs in that it holds a reference
    // and must be unreferenced.
    encoder_ = micVolume_ = vadElement_ = dtmfSrc_ = cnSrc_ = fecEncoder_ = rtpEncrypt_ = nullptr;
    if (encoderPad_) gst_object_unref(encoderPad_);
    encoderPad_ = nullptr;
    // Elements have to be in the NULL state before their last reference goes.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return false;
  }

  {
    std::lock_guard<std::mutex> lock(mutex_);
    pipeline_ = pipeline;
    rtpbin_ = rtpbin;
    rtpSrc_ = rtpSrc;
    rtcpSrc_ = rtcpSrc;
    rtpDecrypt_ = rtpDecrypt;
    rtcpDecrypt_ = rtcpDecrypt;
    rtcpEncrypt_ = rtcpEncrypt;
    fecDecoder_ = fecDecoder;
    speakerVolume_ = speaker;
    grabber_ = grabber;
    renderer_ = renderer;
    rxCodecInUse_ = rxCodec;
    // The new SRTP elements hold no keys and the new FEC decoder knows no sender. Remembering the
    // old ones would make later comparisons conclude that nothing needs to be set.
    txKey_.reset();
    rxKey_.reset();
    rxSsrcs_.clear();
    // Level 50 leaves the sound as it is: the initial 45 gives a factor of 0.9, and 100 would
    // double it.
    if (speaker) g_object_set(speaker, "volume", speakerLevel_ / 50.0, nullptr);
  }
  // buildAudioTransmit() sets the mute state once at the start, and later changes arrive here. The
  // listener looks up micVolume_ under the lock at each call and does not capture the element,
  // since a rebuild replaces it.
  if (shape.tx && audio)
    DeviceSelection::the().add_mute_listener(this, [this](bool muted) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (micVolume_) g_object_set(micVolume_, "mute", muted ? TRUE : FALSE, nullptr);
    });
  // From here on the connection thread can deliver datagrams, so this comes after the source
  // elements are published. With a negative rtpConn neither handler is registered.
  if (shape.rtpConn >= 0) {
    connections_->add_data_handler(shape.rtpConn, rtpReceiver_);
    connections_->add_data_handler(shape.rtcpConn, rtcpReceiver_);
  }
  mainPipeline_->register_pipeline(pipeline);
  // A failed start is only logged and build() still returns true: the pipeline is published and
  // registered by now, so it is left for the ordinary teardown.
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
    log(LOG_LEVEL_ERROR, kContext, "session %d: the pipeline does not start", id_);
  if (grabber) grabber->on_started();
  // Mixed audio is taken only once the pipeline runs, so that none waits in a stopped source.
  for (auto& l : listeners_) MixChannels::the().attach_listener(l.first, l.second, id_);
  // The list only bridges the time between creating the inputs and starting the pipeline; its
  // pointers are borrowed and are not kept beyond that.
  listeners_.clear();
  log(LOG_LEVEL_INFO, kContext, "session %d (%s/%s): pipeline %s built, receive %s, transmit %s", id_,
      mediaType_.c_str(), label_.c_str(), name.c_str(), shape.rx ? "on" : "off", shape.tx ? "on" : "off");
  return true;
}

// Builds everything from the microphone to rtpdtmfmux, where speech, comfort noise, digits and
// hook flash meet. The muxer is handed back in last, even when the result is false, for build() to
// link to rtpbin.
bool MediaSession::buildAudioTransmit(GstElement* pipeline, const Shape& shape, RefPtr<Codec> txCodec,
                                      GstElement* src, GstElement*& last) {
  Chain chain(pipeline);
  const CodecElements& row = *codec_elements(txCodec->get_codec_id());
  GstElement* micVolume = chain.add("volume", "microphone");
  if (micVolume) g_object_set(micVolume, "mute", DeviceSelection::the().mic_muted() ? TRUE : FALSE, nullptr);
  GstElement* vad = chain.add("mavovad", "vad");
  // The setting is held in the session, so voice activity detection stays as it was when a rebuild
  // makes a new element.
  if (vad) g_object_set(vad, "enabled", vad_.load() ? TRUE : FALSE, nullptr);
  GstElement* sent = vad;
  // Mix channels named in the outbound mask join the microphone (when bit 0 or no bit names
  // it) in one mixer before encoding.
  const bool mic = shape.txMix == 0 || (shape.txMix & 1u);
  // Bit 0 is left out of the search because it stands for the microphone. Mask 0 or 1 needs no
  // mixer, mask 5 mixes the microphone with channel 2, and mask 4 sends channel 2 alone.
  bool channels = false;
  for (unsigned bit = 1; bit < 32; ++bit) channels = channels || (shape.txMix & (1u << bit));
  if (channels) {
    GstElement* mixer = chain.add("audiomixer", "tx-mixer");
    GstElement* mixed = chain.add("capsfilter", "tx-mixed");
    if (mixed) setCaps(mixed, floatCaps());
    // The mixer gives its live inputs 40 ms more to deliver before it produces output without
    // them. The cast matters: the property is 64 bits wide and is read from a variable argument
    // list.
    if (mixer) g_object_set(mixer, "latency", static_cast<guint64>(40 * GST_MSECOND), nullptr);
    if (mic) {
      chain.link({src, micVolume, vad});
      chain.linkPads(vad, "src", mixer, "sink_%u");
      // The channels' audio is stamped when it arrives; the microphone's on the same scale, or
      // the mixer would take one of them for late.
      GstPad* micPad = vad ? gst_element_get_static_pad(vad, "src") : nullptr;
      if (micPad) {
        gst_pad_add_probe(micPad, GST_PAD_PROBE_TYPE_BUFFER,
                          [](GstPad* pad, GstPadProbeInfo* info, gpointer) -> GstPadProbeReturn {
                            GstElement* e = gst_pad_get_parent_element(pad);
                            GstClock* clock = e ? gst_element_get_clock(e) : nullptr;
                            // Until the pipeline has a clock there is no running time to compute,
                            // and the buffer keeps the timestamp it came with.
                            if (clock) {
                              GstBuffer* b = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
                              // Running time is clock time less base time: a clock at 105 s with a
                              // base time of 100 s gives 5 s, the scale on which the appsrc inputs
                              // stamp their buffers on arrival.
                              GST_BUFFER_PTS(b) = gst_clock_get_time(clock) - gst_element_get_base_time(e);
                              GST_BUFFER_DTS(b) = GST_CLOCK_TIME_NONE;
                              GST_PAD_PROBE_INFO_DATA(info) = b;
                              gst_object_unref(clock);
                            }
                            if (e) gst_object_unref(e);
                            return GST_PAD_PROBE_OK;
                          },
                          nullptr, nullptr);
        gst_object_unref(micPad);
      }
    } else {
      // The device keeps the clock running; what it captures is not sent.
      GstElement* fake = chain.add("fakesink");
      if (fake) g_object_set(fake, "sync", FALSE, "async", FALSE, nullptr);
      chain.link({src, micVolume, vad, fake});
    }
    for (unsigned bit = 1; bit < 32; ++bit)
      if (shape.txMix & (1u << bit)) {
        GstElement* in = chain.add("appsrc");
        if (in) {
          GstCaps* caps = floatCaps();
          // A channel's audio older than 100 ms is dropped: it would only add delay.
          g_object_set(in, "is-live", TRUE, "format", GST_FORMAT_TIME, "do-timestamp", TRUE, "caps", caps, "max-time",
                       static_cast<guint64>(100 * GST_MSECOND), nullptr);
          // A full queue discards its oldest audio, not the newest, so what remains is the most
          // recent 100 ms. Setting the value by name spares the need for the enum type.
          gst_util_set_object_arg(G_OBJECT(in), "leaky-type", "downstream");
          gst_caps_unref(caps);
          // Only noted here: build() attaches the input to its channel once the pipeline is
          // running.
          listeners_.push_back({in, bit});
        }
        chain.linkPads(in, "src", mixer, "sink_%u");
      }
    chain.link({mixer, mixed});
    sent = mixed;
  } else {
    chain.link({src, micVolume, vad});
  }
  // The split comes after mute, voice detection and mixing, so the dump records the audio that
  // goes to the encoder.
  GstElement* tee = chain.add("tee", "tx-tee");
  GstElement* queue = chain.add("queue", "tx-queue");
  GstElement* convert = chain.add("vekaudioconvert", "tx-convert");
  GstElement* codecFilter = chain.add("capsfilter", "tx-pcm");
  // The encoder is fed at sampleRate, while timestamps use clockRate. The two can differ: RFC 3551
  // gives G.722 an RTP clock of 8000 Hz for audio sampled at 16000 Hz.
  if (codecFilter)
    setCaps(codecFilter, gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT,
                                             row.sampleRate, "channels", G_TYPE_INT, 1, nullptr));
  GstElement* encoder = chain.add(row.encoder, "encoder");
  GstElement* pay = chain.add(row.payloader, "payloader");
  GstElement* mux = chain.add("rtpdtmfmux", "dtmf-mux");
  if (pay) {
    g_object_set(pay, "pt", static_cast<guint>(shape.txPt), "mtu", 1200u, nullptr);
    // Not every payloader has the packet-time properties, and setting an unknown one only yields a
    // warning. Equal minimum and maximum fix the packets at 20 ms, which is 160 ticks of an 8000
    // Hz clock and 50 packets a second.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(pay), "max-ptime"))
      g_object_set(pay, "min-ptime", static_cast<gint64>(20 * GST_MSECOND), "max-ptime",
                   static_cast<gint64>(20 * GST_MSECOND), nullptr);
  }
  // The chain stamps from its running time; the call's timeline places its packets.
  if (mux) g_object_set(mux, "timestamp-offset", 0, nullptr);
  chain.link({sent, tee, queue, convert, codecFilter, encoder, pay});
  chain.linkPads(pay, "src", mux, "sink_%u");
  if (RefPtr<AudioDump> dump = sentDump_) addDumpBranch(chain, tee, dump, "sent-dump");

  // Comfort noise: mavovad's descriptions become RFC 3389 packets beside the speech. Stamped
  // from the running time, as the flash's are: with no timestamp-offset in their caps the muxer
  // passes their timestamps as they are, and the payloader's less its own offset.
  GstElement* cnSink = makeAppSink(chain, "cn-sink",
                                   G_CALLBACK(+[](GstElement* sink, gpointer self) -> GstFlowReturn {
                                     GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
                                     if (!sample) return GST_FLOW_OK;
                                     static_cast<MediaSession*>(self)->onComfortNoise(gst_sample_get_buffer(sample));
                                     gst_sample_unref(sample);
                                     return GST_FLOW_OK;
                                   }),
                                   this);
  // The detector has two outputs: audio leaves by "src" and noise descriptions by this pad, from
  // where onComfortNoise() takes them back into the muxer through cn-src.
  chain.linkPads(vad, "src_nonspeech", cnSink, "sink");
  GstElement* cnSrc = chain.add("appsrc", "cn-src");
  if (cnSrc) {
    // The clock rate of 8000 here has to agree with the one onComfortNoise() uses to compute its
    // timestamps.
    GstCaps* caps = gst_caps_new_simple("application/x-rtp", "media", G_TYPE_STRING, "audio", "clock-rate", G_TYPE_INT,
                                        8000, "encoding-name", G_TYPE_STRING, "CN", "payload", G_TYPE_INT,
                                        static_cast<int>(kComfortNoisePayloadType), nullptr);
    g_object_set(cnSrc, "is-live", TRUE, "format", GST_FORMAT_TIME, "do-timestamp", TRUE, "caps", caps, nullptr);
    gst_caps_unref(caps);
  }
  chain.linkPads(cnSrc, "src", mux, "sink_%u");

  GstElement *dtmf = nullptr, *flash = nullptr;
  // A negative payload type means that no telephone events were agreed. Both sources then stay
  // null, and so do the fields set from them below.
  if (shape.dtmfPt >= 0) {
    // The redundancy of 3 repeats the packets that open and close an event, so that losing one of
    // them does not lose the digit or leave it sounding.
    dtmf = chain.add("rtpdtmfsrc", "dtmf-src");
    if (dtmf)
      g_object_set(dtmf, "pt", static_cast<guint>(shape.dtmfPt), "clock-rate", static_cast<guint>(row.clockRate),
                   "packet-redundancy", 3u, nullptr);
    // While an event is being sent on a priority input, the muxer drops what arrives on the
    // ordinary ones, so speech and comfort noise do not mix with the digit's packets.
    chain.linkPads(dtmf, "src", mux, "priority_sink_%u");
    flash = chain.add("appsrc", "flash-src");
    if (flash) {
      GstCaps* caps = gst_caps_new_simple("application/x-rtp", "media", G_TYPE_STRING, "audio", "clock-rate", G_TYPE_INT,
                                          row.clockRate, "encoding-name", G_TYPE_STRING, "TELEPHONE-EVENT", "payload",
                                          G_TYPE_INT, shape.dtmfPt, nullptr);
      g_object_set(flash, "is-live", TRUE, "format", GST_FORMAT_TIME, "do-timestamp", TRUE, "caps", caps, nullptr);
      gst_caps_unref(caps);
    }
    chain.linkPads(flash, "src", mux, "priority_sink_%u");
  }
  {
    // Published together, since the controls reach these elements from other threads. flash_ takes
    // over the chain's clock rate and payload type, because the flash packets are put together by
    // the session and not by an element.
    std::lock_guard<std::mutex> lock(mutex_);
    micVolume_ = micVolume;
    vadElement_ = vad;
    dtmfSrc_ = dtmf;
    flashSrc_ = flash;
    flash_.clockRate = row.clockRate;
    flash_.payloadType = shape.dtmfPt;
    cnSrc_ = cnSrc;
  }
  last = mux;
  return chain.ok();
}

// Whatever size, format and rate the source delivers is converted to what the shape asks for
// before encoding. The payloader is handed back in last for build() to link to rtpbin, also when
// the result is false.
bool MediaSession::buildVideoTransmit(GstElement* pipeline, const Shape& shape, RefPtr<Codec> txCodec,
                                      GstElement* src, GstElement*& last) {
  Chain chain(pipeline);
  GstElement* convert = chain.add("videoconvert", "tx-videoconvert");
  GstElement* scale = chain.add("videoscale", "tx-videoscale");
  GstElement* rate = chain.add("videorate", "tx-videorate");
  GstElement* raw = chain.add("capsfilter", "tx-raw");
  if (raw)
    setCaps(raw, gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width", G_TYPE_INT,
                                     static_cast<int>(shape.txWidth), "height", G_TYPE_INT,
                                     static_cast<int>(shape.txHeight), "framerate", GST_TYPE_FRACTION,
                                     static_cast<int>(shape.txFps), 1, nullptr));
  GstElement* encoder = chain.add("vekenc_h264bs", "encoder");
  GstElement* pay = chain.add("rtph264pay", "payloader");
  chain.link({src, convert, scale, rate, raw, encoder});
  // Encoding settings belong to this requested pad and not to the element, so it is fetched by
  // hand and configured before linking. The reference obtained here ends up in encoderPad_.
  // intra-period counts frames: 300 at 30 frames a second.
  GstPad* encoderPad = encoder ? gst_element_request_pad_simple(encoder, "src_%d") : nullptr;
  if (encoderPad) {
    RefPtr<H264VideoParams> params = txCodec->get_video_params().cast_dynamic<H264VideoParams>();
    // H.264 writes a level as ten times its number, so 31 is level 3.1. Values outside 10 to 51,
    // or missing parameters, fall back to it: 40 stays 40, 0 becomes 31.
    guint level = params && params->level >= 10 && params->level <= 51 ? static_cast<guint>(params->level) : 31u;
    // An intra picture at the start and on request, and every ten seconds in case a far end
    // that cannot ask missed them.
    g_object_set(encoderPad, "level", level, "intra-period", shape.txFps * 10, "bitrate", 768u, nullptr);
  }
  // A config-interval of -1 sends the parameter sets along with each IDR picture, so a far end can
  // start decoding at any of them without having seen the stream's beginning.
  if (pay) {
    // Stamped from the running time, as the audio chain's muxer: the call's timeline places them.
    g_object_set(pay, "pt", static_cast<guint>(shape.txPt), "mtu", 1200u, "config-interval", -1, "timestamp-offset", 0u,
                 nullptr);
    gst_util_set_object_arg(G_OBJECT(pay), "aggregate-mode", "none");
  }
  GstPad* paySink = pay ? gst_element_get_static_pad(pay, "sink") : nullptr;
  // The tests run from left to right, so the link is tried only when both pads exist.
  if (!encoderPad || !paySink || gst_pad_link(encoderPad, paySink) != GST_PAD_LINK_OK) {
    log(LOG_LEVEL_ERROR, kContext, "session %d: cannot link the H.264 encoder", id_);
    chain.fail();
  }
  if (paySink) gst_object_unref(paySink);
  if (encoderPad) {
    // Frames sent, for the frame rate.
    gst_pad_add_probe(encoderPad, GST_PAD_PROBE_TYPE_BUFFER,
                      [](GstPad*, GstPadProbeInfo* info, gpointer self) -> GstPadProbeReturn {
                        auto* s = static_cast<MediaSession*>(self);
                        GstBuffer* b = GST_PAD_PROBE_INFO_BUFFER(info);
                        if (!b) return GST_PAD_PROBE_OK;
                        // One picture may be spread over several buffers; counting only those with
                        // the marker flag counts it once.
                        if (GST_BUFFER_FLAG_IS_SET(b, GST_BUFFER_FLAG_MARKER)) s->txFrames_.frames++;
                        // One NAL unit per buffer: an IDR picture starts with its first type 5 unit.
                        guint8 head[5] = {0, 0, 0, 0, 0};
                        gsize n = gst_buffer_extract(b, 0, head, sizeof head);
                        // Finds the byte after the start code, which may have three or four bytes;
                        // without one the unit is taken to begin at byte 0. For 00 00 00 01 65, at
                        // is 4, and 0x65 & 0x1f gives 5, an IDR slice. The checks on n keep short
                        // buffers from being misread.
                        int at = n >= 4 && head[0] == 0 && head[1] == 0 && head[2] == 1 ? 3
                                 : n >= 5 && head[0] == 0 && head[1] == 0 && head[2] == 0 && head[3] == 1 ? 4
                                                                                                         : 0;
                        int type = head[at] & 0x1f;
                        // An IDR picture may have several slices. For the unit types 7, 8, 5, 5, 1
                        // the first 5 raises the counter, the second finds inIdr_ already set, and
                        // the 1 clears it for the next IDR picture.
                        if (type == 5 && !s->inIdr_.exchange(true)) s->keyFramesSent_++;
                        if (type == 1) s->inIdr_ = false;
                        return GST_PAD_PROBE_OK;
                      },
                      this, nullptr);
    // Far-end key-frame requests arrive as upstream events on the payloader's sink.
    gst_pad_add_probe(encoderPad, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM,
                      [](GstPad*, GstPadProbeInfo* info, gpointer self) -> GstPadProbeReturn {
                        // Only counted on the way: the event continues to the encoder, which has
                        // to act on it.
                        if (gst_video_event_is_force_key_unit(GST_PAD_PROBE_INFO_EVENT(info)))
                          static_cast<MediaSession*>(self)->farEndKeyRequests_++;
                        return GST_PAD_PROBE_OK;
                      },
                      this, nullptr);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    encoder_ = encoder;
    // The session holds one pad reference at a time. The earlier one is released, and the one from
    // the pad request moves into the field, so it is not unreferenced in this method.
    if (encoderPad_) gst_object_unref(encoderPad_);
    encoderPad_ = encoderPad;
    txWidth_ = shape.txWidth;
    txHeight_ = shape.txHeight;
  }
  last = pay;
  return chain.ok();
}

// Runs on a streaming thread each time rtpbin exposes a pad. Received streams are named by
// session, SSRC and payload type, so a far end that changes its SSRC gets a further pad and a
// further funnel input, and the decoding chain behind the funnel stays as it is. Other pads, such
// as send_rtp_src_0, are ignored.
void MediaSession::onPadAdded(GstPad* pad) {
  gchar* padName = gst_pad_get_name(pad);
  bool isRtp = g_str_has_prefix(padName, "recv_rtp_src_0_");
  g_free(padName);
  if (!isRtp) return;
  // element() hands out a reference, returned at the end, so the pipeline cannot disappear while
  // the link is made. Null means that the session has no pipeline at the moment.
  GstElement* pipeline = element(pipeline_);
  if (!pipeline) return;
  GstElement* funnel = gst_bin_get_by_name(GST_BIN(pipeline), "rx-funnel");
  if (funnel) {
    GstPad* sink = gst_element_request_pad_simple(funnel, "sink_%u");
    if (!sink || gst_pad_link(pad, sink) != GST_PAD_LINK_OK)
      log(LOG_LEVEL_ERROR, kContext, "session %d: cannot link a received stream", id_);
    // Gives up only our reference; the funnel keeps the pad and with it the link.
    if (sink) gst_object_unref(sink);
    gst_object_unref(funnel);
  }
  gst_object_unref(pipeline);
}

// Called on a streaming thread for each noise description from the cn-sink, and wraps its bytes
// unchanged in an RTP packet for the muxer. SSRC and sequence number are not set here because the
// muxer writes its own, which keeps them continuous with the speech.
void MediaSession::onComfortNoise(GstBuffer* description) {
  GstElement* src = element(cnSrc_);
  if (!src) return;
  // One RFC 3389 packet: the noise level and the reflection coefficients mavovad computed.
  GstMapInfo map;
  if (gst_buffer_map(description, &map, GST_MAP_READ)) {
    GstBuffer* packet = gst_rtp_buffer_new_allocate(static_cast<guint>(map.size), 0, 0);
    GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
    if (gst_rtp_buffer_map(packet, GST_MAP_WRITE, &rtp)) {
      gst_rtp_buffer_set_payload_type(&rtp, kComfortNoisePayloadType);
      gst_rtp_buffer_set_marker(&rtp, TRUE);
      GstClockTime pts = GST_BUFFER_PTS(description);
      uint32_t ts = 0;
      // A description at 2.5 s gets the timestamp 20000. The cast lets the value wrap at 32 bits,
      // as RTP timestamps do. Without a valid time it stays 0. This is still the chain's own
      // scale; the probe set by stampOnTimeline() moves it onto the call's.
      if (GST_CLOCK_TIME_IS_VALID(pts)) ts = static_cast<uint32_t>(gst_util_uint64_scale(pts, 8000, GST_SECOND));
      gst_rtp_buffer_set_timestamp(&rtp, ts);
      memcpy(gst_rtp_buffer_get_payload(&rtp), map.data, map.size);
      gst_rtp_buffer_unmap(&rtp);
      // Pushing gives the packet away, whatever the outcome, so it is unreferenced only in the
      // branch where it was not pushed.
      gst_app_src_push_buffer(GST_APP_SRC(src), packet);
    } else {
      gst_buffer_unref(packet);
    }
    gst_buffer_unmap(description, &map);
  }
  gst_object_unref(src);
}

}  // namespace Zel
