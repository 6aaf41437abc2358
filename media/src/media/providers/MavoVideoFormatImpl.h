#pragma once
// The description of one rendered frame handed to the host's render sinks, and the
// translation between the engine's and call control's numbering of picture layouts:
//
//   engine  1  2  3  4  5  other
//   ecc     1  2  3  5  4  0
//
// The same table serves both directions. Immutable; any thread.

#include <memory>

#include "media/mavo/src/main/MediaTypes.h"
#include "media/src/media/contract/VideoFormat.h"

namespace nuv {
namespace ecc {

class MavoVideoFormatImpl : public VideoFormat {
 public:
  MavoVideoFormatImpl() = default;
  MavoVideoFormatImpl(VideoLayoutEnum::VideoLayout layout, int width, int height)
      : layout_(layout), width_(width), height_(height) {}
  /// All 0 for a frame that is not video.
  explicit MavoVideoFormatImpl(const NUV::media::rtp::MediaFormat& format);

  static std::shared_ptr<VideoFormat> create(VideoLayoutEnum::VideoLayout layout, int width, int height);
  static std::shared_ptr<VideoFormat> create(const NUV::media::rtp::MediaFormat& format);

  static VideoLayoutEnum::VideoLayout mavoToEcc(NUV::media::rtp::VideoLayout layout);
  static NUV::media::rtp::VideoLayout eccToMavo(VideoLayoutEnum::VideoLayout layout);

  VideoLayoutEnum::VideoLayout getLayout() override { return layout_; }
  int getWidth() override { return width_; }
  int getHeight() override { return height_; }

 private:
  VideoLayoutEnum::VideoLayout layout_ = VideoLayoutEnum::eUnknown;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace ecc
}  // namespace nuv
