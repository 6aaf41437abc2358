#pragma once
// SessionType: the key of a media session, a media-type text ("audio", "video", "unknown") and a
// label ("main" or "presentation"). A presentation session's media type is "video".

#include <ostream>
#include <string>

#include "media/mavo/src/main/MediaTypes.h"

namespace NUV {
namespace media {
namespace rtp {

class SessionType {
 public:
  SessionType(MediaType type, const char* label);
  SessionType(const std::string& mediaType, const std::string& label) : mediaType_(mediaType), label_(label) {}
  SessionType(const SessionType&) = default;
  SessionType& operator=(const SessionType& o) {
    mediaType_ = o.mediaType_;
    label_ = o.label_;
    return *this;
  }

  const std::string& getMediaType() const { return mediaType_; }
  const std::string& getLabel() const { return label_; }
  bool operator==(const SessionType& o) const { return mediaType_ == o.mediaType_ && label_ == o.label_; }
  bool operator!=(const SessionType& o) const { return !(*this == o); }

  static const SessionType Audio;
  static const SessionType Video;
  static const SessionType Presentation;

 private:
  std::string mediaType_;
  std::string label_;
};

std::ostream& operator<<(std::ostream& os, const SessionType& type);

}  // namespace rtp
}  // namespace media
}  // namespace NUV
