#include "platform/mediaengine/MediaEndpoint.h"

#include "platform/mediaengine/ElementTable.h"

namespace Zel {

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
  d->dtmfPayloadType_ = dtmfPayloadType_;
  d->vad_ = vad_;
  d->crypto_ = crypto_;
  d->tos_ = tos_;
  d->connData_ = connData_;
  return d;
}

RefPtr<Codec> MediaSessionDescriptor::get_codec_by_id(CodecId id) const {
  for (auto& c : codecs_)
    if (c->get_codec_id() == id) return c;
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

void MediaEndpoint::set_conn_data(int port, int connId, const std::string& relay,
                                  const std::string& reflexive, bool iceOnly) {
  if (descriptors_.empty()) return;
  ConnData data;
  data.port = port;
  data.connId = connId;
  data.relay = relay;
  data.reflexive = reflexive;
  data.iceOnly = iceOnly;
  descriptors_.back()->conn_data().push_back(data);
}

RefPtr<MediaEndpoint> MediaEndpoint::copy() const {
  RefPtr<MediaEndpoint> e(new MediaEndpoint());
  for (auto& d : descriptors_) e->descriptors_.push_back(d->copy());
  e->iceEnabled_ = iceEnabled_;
  return e;
}

}  // namespace Zel
