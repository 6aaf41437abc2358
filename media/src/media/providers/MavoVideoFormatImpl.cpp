/*
 * Builds frame descriptions from engine formats or plain values and maps picture layouts between
 * the two numberings.
 */
#include "media/src/media/providers/MavoVideoFormatImpl.h"

namespace nuv {
namespace ecc {

using namespace NUV::media::rtp;

namespace {

// Both numberings agree on 1 to 3 and swap 4 and 5; anything else has no layout.
int translate(int layout) {
  // The mapping is its own inverse for 1 to 5: 4 becomes 5 and 5 becomes 4 again. An unknown
  // layout such as 7 becomes 0 and cannot be recovered.
  switch (layout) {
    case 1:
    case 2:
    case 3: return layout;
    case 4: return 5;
    case 5: return 4;
    default: return 0;
  }
}

}  // namespace

MavoVideoFormatImpl::MavoVideoFormatImpl(const MediaFormat& format) {
  // Leaving early keeps the member defaults, so sizes in a non-video format are never copied.
  if (format.mediaType != MEDIA_TYPE_VIDEO) return;
  layout_ = mavoToEcc(format.layout);
  width_ = static_cast<int>(format.width);
  height_ = static_cast<int>(format.height);
}

std::shared_ptr<VideoFormat> MavoVideoFormatImpl::create(VideoLayoutEnum::VideoLayout layout, int width,
                                                         int height) {
  return std::make_shared<MavoVideoFormatImpl>(layout, width, height);
}

std::shared_ptr<VideoFormat> MavoVideoFormatImpl::create(const MediaFormat& format) {
  return std::make_shared<MavoVideoFormatImpl>(format);
}

// The two enums are unrelated types, so the value travels through int.
VideoLayoutEnum::VideoLayout MavoVideoFormatImpl::mavoToEcc(VideoLayout layout) {
  return static_cast<VideoLayoutEnum::VideoLayout>(translate(static_cast<int>(layout)));
}

VideoLayout MavoVideoFormatImpl::eccToMavo(VideoLayoutEnum::VideoLayout layout) {
  return static_cast<VideoLayout>(translate(static_cast<int>(layout)));
}

}  // namespace ecc
}  // namespace nuv
