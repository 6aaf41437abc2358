/*
 * Builds, searches, edits and clones the descriptions of what a call sends and receives. An
 * endpoint keeps a list of descriptors looked up by media type and label; each descriptor keeps a
 * codec list whose order is preference. default_media() fills both from the element table, and
 * set_conn_data() attaches ports to whichever descriptor was added last, so it must follow the add
 * it belongs to. Nothing locks here, and lookups return the stored objects, so changes made
 * through them show in the endpoint.
 */
#include "platform/mediaengine/MediaEndpoint.h"

#include "platform/mediaengine/ElementTable.h"

namespace Zel {

// Codecs and key parameters are cloned one by one, since copying the RefPtrs would leave both
// descriptors sharing the same objects. A field added to the class must be added here too, or the
// copy keeps its default.
RefPtr<MediaSessionDescriptor> MediaSessionDescriptor::copy() const {
  RefPtr<MediaSessionDescriptor> d(new MediaSessionDescriptor(mediaType_, label_));
  d->holdMode_ = holdMode_;
  d->rtcpMux_ = rtcpMux_;
  for (auto& c : codecs_) d->codecs_.push_back(c->copy());
  d->rtpAddress_ = rtpAddress_;
  d->rtcpAddress_ = rtcpAddress_;
  d->rtpPort_ = rtpPort_;
  d->rtcpPort_ = rtcpPort_;
  d->mediaBitrate_ = mediaBitrate_;
  d->overheadBitrate_ = overheadBitrate_;
  d->crypto_ = crypto_->copy();
  d->mixChannels_ = mixChannels_;
  d->connData_ = connData_;
  return d;
}

RefPtr<Codec> MediaSessionDescriptor::get_codec_by_id(CodecId id) const {
  for (auto& c : codecs_)
    if (c->get_codec_id() == id) return c;
  return RefPtr<Codec>();
}

RefPtr<Codec> MediaSessionDescriptor::get_codec_by_payload_number(int payloadType) const {
  for (auto& c : codecs_)
    if (c->get_payload_type() == payloadType) return c;
  return RefPtr<Codec>();
}

bool MediaSessionDescriptor::remove_codec(RefPtr<Codec> codec) {
  for (auto it = codecs_.begin(); it != codecs_.end(); ++it)
    if (*it == codec) {
      codecs_.erase(it);
      return true;
    }
  return false;
}

// With telephone events listed first and a voice codec second, the second is returned; a list of
// telephone events alone gives null.
RefPtr<Codec> MediaSessionDescriptor::first_media_codec() const {
  for (auto& c : codecs_)
    if (!c->matching_id(CODEC_ID_TELEPHONE_EVENT)) return c;
  return RefPtr<Codec>();
}

int MediaSessionDescriptor::get_max_codec_rate() const {
  int best = 0;
  for (auto& c : codecs_)
    if (c->get_bitrate() > best) best = c->get_bitrate();
  return best;
}

void MediaEndpoint::default_media() {
  RefPtr<MediaSessionDescriptor> audio(new MediaSessionDescriptor("audio", "main"));
  RefPtr<MediaSessionDescriptor> video(new MediaSessionDescriptor("video", "main"));
  size_t count = 0;
  const CodecElements* table = codec_element_table(&count);
  // Each table row becomes one codec, in table order, so the table also sets the default
  // preference. A media name other than "video" lands in the audio descriptor.
  for (size_t i = 0; i < count; ++i) {
    const CodecElements& row = table[i];
    RefPtr<Codec> codec(new Codec(row.id, row.defaultPayloadType, row.clockRate, row.bitrate));
    (std::string(row.media) == "video" ? video : audio)->codecs().push_back(codec);
  }
  descriptors_.push_back(audio);
  descriptors_.push_back(video);
}

RefPtr<MediaSessionDescriptor> MediaEndpoint::get_session_descriptor_for_media_type(
    const std::string& mediaType, const std::string& label) const {
  // The first match wins: add_session_descriptor() accepts a second descriptor with the same type
  // and label, which stays hidden until the first is removed.
  for (auto& d : descriptors_)
    if (d->matches(mediaType, label)) return d;
  return RefPtr<MediaSessionDescriptor>();
}

void MediaEndpoint::add_session_descriptor(RefPtr<MediaSessionDescriptor> descriptor) {
  descriptors_.push_back(descriptor);
}

bool MediaEndpoint::remove_session_descriptor(RefPtr<MediaSessionDescriptor> descriptor) {
  for (auto it = descriptors_.begin(); it != descriptors_.end(); ++it)
    if (*it == descriptor) {
      descriptors_.erase(it);
      return true;
    }
  return false;
}

bool MediaEndpoint::remove_session_descriptor(const std::string& mediaType, const std::string& label) {
  RefPtr<MediaSessionDescriptor> d = get_session_descriptor_for_media_type(mediaType, label);
  return d && remove_session_descriptor(d);
}

void MediaEndpoint::add_codec(const std::string& mediaType, const std::string& label, CodecId id, int payloadType) {
  RefPtr<MediaSessionDescriptor> d = get_session_descriptor_for_media_type(mediaType, label);
  if (!d) return;
  // An id the element table lacks is still added, with an 8000 Hz clock and bit rate 0.
  const CodecElements* row = codec_elements(id);
  d->add_codec(RefPtr<Codec>(new Codec(id, payloadType, row ? row->clockRate : 8000, row ? row->bitrate : 0)));
}

void MediaEndpoint::set_conn_data(int port, int connId, const std::string& relay,
                                  const std::string& reflexive, bool iceOnly) {
  if (descriptors_.empty()) return;
  ConnData data;
  data.port = port;
  data.connId = connId;
  data.relay = relay;
  data.reflexive = reflexive;
  data.iceOnly = iceOnly;
  RefPtr<MediaSessionDescriptor> d = descriptors_.back();
  d->conn_data().push_back(data);
  // The first entry is the RTP port, the second the RTCP port this side receives on.
  if (d->conn_data().size() == 1)
    d->set_rtp(d->get_rtp_address(), port);
  else if (d->conn_data().size() == 2)
    d->set_rtcp(d->get_rtcp_address(), port);
}

RefPtr<MediaEndpoint> MediaEndpoint::copy() const {
  RefPtr<MediaEndpoint> e(new MediaEndpoint());
  for (auto& d : descriptors_) e->descriptors_.push_back(d->copy());
  e->iceEnabled_ = iceEnabled_;
  e->connectionAddress_ = connectionAddress_;
  return e;
}

}  // namespace Zel
