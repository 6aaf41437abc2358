/*
 * Reads the media layer's version into four numbers, keeping preset ones if it offers none, and
 * joins them with the engine's own in a banner.
 */
#include "media/mavo/src/main/VersionInfo.h"

#include "media/mavo/src/main/MAVOLogger.h"
#include "platform/mediaengine/Logger.h"

namespace NUV {
namespace media {
namespace {
const char* kFile = "mavo/src/main/VersionInfo";
}

VersionInfo::VersionInfo() : zel_{0, 0, 0, 1} {
  MAVO_TRACE_NOARGS(5, nullptr);
  if (RefPtr<Zel::VersionInfo> v = Zel::VersionInfo::the_version_info()) {
    zel_[0] = v->major();
    zel_[1] = v->minor();
    zel_[2] = v->patch();
    zel_[3] = v->build();
  }
}

const std::string& VersionInfo::logString() {
  // Initialized on the first call, which C++ makes safe between threads; later calls return the
  // same text.
  static const std::string text = [] {
    VersionInfo v;
    return rtp::ScopedLog::formatString("MAVO Version %d.%d.%d.%d, ZEL Version %d.%d.%d.%d", kMajor, kMinor, kPatch,
                                        kBuild, v.zelMajor(), v.zelMinor(), v.zelPatch(), v.zelBuild());
  }();
  return text;
}

}  // namespace media
}  // namespace NUV
