/*
 * Builds the keys that tell sessions apart, along with the three shared ones and their text form.
 * A media type other than audio or video becomes "unknown", a null label an empty text, and
 * SessionType::Video prints as video/main.
 */
#include "media/mavo/src/main/SessionType.h"

namespace NUV {
namespace media {
namespace rtp {

const std::string SYSTEM_DEFAULT_DEVICE = "";
const std::string DEVICE_NAME_ERROR = "";

SessionType::SessionType(MediaType type, const char* label)
    : mediaType_(type == MEDIA_TYPE_AUDIO ? "audio" : type == MEDIA_TYPE_VIDEO ? "video" : "unknown"),
      label_(label ? label : "") {}

const SessionType SessionType::Audio(MEDIA_TYPE_AUDIO, "main");
const SessionType SessionType::Video(MEDIA_TYPE_VIDEO, "main");
const SessionType SessionType::Presentation(MEDIA_TYPE_VIDEO, "presentation");

std::ostream& operator<<(std::ostream& os, const SessionType& type) {
  return os << type.getMediaType() << "/" << type.getLabel();
}

}  // namespace rtp
}  // namespace media
}  // namespace NUV
