#pragma once
// The kind of a video stream: main video or presentation.
// The numbers are part of the interface and are never renumbered; toString gives the name
// that logs show and the browser receives.

#include <string>

namespace nuv {
namespace ecc {

class VideoStreamTypeEnum {
 public:
  enum VideoStreamType {
    Video = 0,
    Presentation = 1,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(VideoStreamType value);
};

}  // namespace ecc
}  // namespace nuv
