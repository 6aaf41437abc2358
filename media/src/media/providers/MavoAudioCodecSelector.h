#pragma once
// Call control's audio payload type as the engine's codec type, and the most a codec sends.
//
//   payload type (AudioPayloadType)       codec          kbit/s
//   2, 3   G711ALAW64K, G711ALAW56K       PCMA           64, 56
//   4, 5   G711ULAW64K, G711ULAW56K       PCMU           64, 56
//   6-8    G722_64K, G722_56K, G722_48K   G.722          64, 56, 48
//   12     G729ANNEXA                     G.729 Annex A  8
//   104    G7221_32K                      G.722.1 32k    32
//   105    G7221_24K                      G.722.1 24k    24
//
// Any other type has no codec here: select answers kNoCodec (the start then fails rather than
// send something the far end did not agree to) and getMaxBitrate 0. The dynamic payload type
// and the packet period do not change the choice. Stateless; any thread.

#include "media/mavo/src/main/MediaTypes.h"

namespace nuv {
namespace ecc {

class MavoAudioCodecSelector {
 public:
  /// What select gives for a payload type without codec.
  static constexpr int kNoCodec = -1;

  /// A NUV::media::rtp::CodecType value, or kNoCodec.
  int select(int payloadType, int dynamicPayloadType, int packPeriod) const;
  /// kbit/s; 0 when unknown.
  static int getMaxBitrate(int payloadType, int dynamicPayloadType, int packPeriod);
};

}  // namespace ecc
}  // namespace nuv
