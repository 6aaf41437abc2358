#pragma once
// Printers for the lists the manager writes in its settings log lines: each element's printable
// form with ", " between elements and nothing after the last (an empty list prints nothing).

#include <ostream>
#include <vector>

#include "media/src/media/contract/MediaCodec.h"
#include "media/src/media/contract/Resolution.h"

namespace nuv {
namespace ecc {

/// "640x360, 1280x720".
std::ostream& operator<<(std::ostream& out, const std::vector<Resolution>& resolutions);
/// "G711, G722, H264"; a value without a name prints as "Unknown <n>".
std::ostream& operator<<(std::ostream& out, const std::vector<MediaCodec::MediaCodecType>& codecs);

}  // namespace ecc
}  // namespace nuv
