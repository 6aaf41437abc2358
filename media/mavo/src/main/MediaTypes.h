#pragma once
// Plain value types the engine's interfaces share.

#include <string>

namespace NUV {
namespace media {
namespace rtp {

// Fixed type: the engine's calls take the number a caller passes and answer an unknown one with
// MAVO_INVALID_MEDIATYPE; outside the enumerators that number is only defined with a fixed type.
enum MediaType : int { MEDIA_TYPE_AUDIO = 0, MEDIA_TYPE_VIDEO = 1 };

enum DeviceType { DEVICE_TYPE_MICROPHONE = 0, DEVICE_TYPE_SPEAKERS = 1, DEVICE_TYPE_CAMERA = 2 };

typedef unsigned int DeviceOrientation;

enum VideoLayout {
  VIDEO_LAYOUT_NONE = 0,
  VIDEO_LAYOUT_I420 = 1,
  VIDEO_LAYOUT_RGB24 = 2,
  VIDEO_LAYOUT_BGR24 = 3,
  VIDEO_LAYOUT_RGB32 = 4,
  VIDEO_LAYOUT_BGR32 = 5,
};

/// The frame format exchanged with render and capture sinks.
struct MediaFormat {
  MediaType mediaType;
  VideoLayout layout;
  unsigned int width;
  unsigned int height;
};

enum CodecType {
  CODEC_TYPE_PCMA = 0,
  CODEC_TYPE_PCMU = 1,
  CODEC_TYPE_G722 = 2,
  CODEC_TYPE_G7221_24K = 3,
  CODEC_TYPE_G7221_32K = 4,
  CODEC_TYPE_G729A = 5,
  CODEC_TYPE_H264 = 6,
};

enum G7221Bitrate { G7221_BITRATE_24K = 0, G7221_BITRATE_32K = 1 };

/// H.264 level number times ten; 0: no level given.
typedef int H264Level;

struct VideoResolution {
  unsigned int width;
  unsigned int height;
};

enum DTMFDigit {
  DTMF_0 = 0, DTMF_1, DTMF_2, DTMF_3, DTMF_4, DTMF_5, DTMF_6, DTMF_7, DTMF_8, DTMF_9,
  DTMF_STAR = 10, DTMF_POUND = 11, DTMF_A = 12, DTMF_B = 13, DTMF_C = 14, DTMF_D = 15, DTMF_FLASH = 16,
};

enum BitrateDirection { BITRATE_DIRECTION_RECEIVE = 0, BITRATE_DIRECTION_TRANSMIT = 1 };

// Fixed type: callers may pass any number (every one but the default means rapid), which is
// stored and returned as given; outside the enumerators that is only defined with a fixed type.
enum SenderSideBandwidthAdaptationPolicy : int {
  SENDER_SIDE_DEFAULT_ADAPT = 0,
  SENDER_SIDE_RAPID_ADAPT_ON_FIRST_TRANSMIT = 1,
};

enum BitrateChangeReason {
  BITRATE_CHANGE_SEND_DECREASED = 0,
  BITRATE_CHANGE_SEND_INCREASED = 1,
  BITRATE_CHANGE_RECEIVE_DECREASED = 2,
  BITRATE_CHANGE_RECEIVE_INCREASED = 3,
};

/// A change of a send or receive rate, both in kbit/s.
struct BitrateChange {
  int reason;
  unsigned int oldBitrate;
  unsigned int newBitRate;
};

/// Both the empty string: the system's default device, and the failure value of name queries.
extern const std::string SYSTEM_DEFAULT_DEVICE;
extern const std::string DEVICE_NAME_ERROR;

}  // namespace rtp
}  // namespace media
}  // namespace NUV
