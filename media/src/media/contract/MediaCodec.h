#pragma once
// The codecs a termination supports and a stream runs. 0 means no codec.
// The numbers cross the media contract and are never renumbered; toString gives the name
// that logs show.

#include <string>

namespace nuv {
namespace ecc {

struct MediaCodec {
  enum MediaCodecType {
    NONE = 0,
    G711 = 1,
    G729A = 2,
    G729B = 3,
    LINEAR = 4,
    G722 = 5,
    iLBC = 6,
    iSAC = 7,
    G7221_24 = 8,
    G7221_32 = 9,
    H264 = 10,
  };

  /// The codec's name; "Unknown " followed by the number for any other value (0 included).
  static std::string toString(MediaCodecType value);
};

}  // namespace ecc
}  // namespace nuv
