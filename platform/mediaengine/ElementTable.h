#pragma once
// The one table from which every media pipeline is built: per codec, the GStreamer elements that
// encode, decode, payload and depayload it, with its RTP encoding name and rates.
//
// Our own plug-ins where we make the codec (G.729A encoder over libbcg729, H.264 through
// veksimulcast's encoder bin and decoder), stock elements for the rest. A missing element name
// means no media can flow for the codec (G.722.1: no encoder exists; the engine refuses it).

#include "platform/mediaengine/Codec.h"

namespace Zel {

struct CodecElements {
  CodecId id;
  const char* media;         // "audio" or "video"
  const char* encodingName;  // RTP encoding name (a=rtpmap)
  int clockRate;             // RTP clock rate
  int sampleRate;            // audio sample rate of the raw side (0 for video)
  int defaultPayloadType;
  int bitrate;               // nominal bit/s of the codec (0: set by the rate control)
  const char* encoder;
  const char* decoder;
  const char* payloader;
  const char* depayloader;
};

/// The row of a codec, or null.
const CodecElements* codec_elements(CodecId id);
/// All rows, in table order.
const CodecElements* codec_element_table(size_t* count);
/// True when every element of the row exists in the GStreamer registry.
bool codec_elements_available(const CodecElements& row);

}  // namespace Zel
