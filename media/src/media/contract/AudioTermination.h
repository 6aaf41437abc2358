#pragma once
// The audio streams of calls: MediaTermination plus allocation, tones, DTMF and volume.

#include <string>

#include "media/src/media/contract/DTMF.h"
#include "media/src/media/contract/MediaTermination.h"
#include "media/src/media/contract/ToneDirection.h"
#include "media/src/media/contract/ToneType.h"

namespace nuv {
namespace ecc {

class AudioTermination : public virtual MediaTermination {
 public:
  /// Creates the call's media group when needed and opens the stream's RTP and RTCP sockets
  /// within [portLow, portHigh]; port receives the RTP port actually opened, which callers use
  /// instead of requestedPort.
  virtual bool alloc(int callId, int streamId, int portLow, int portHigh,
                     const std::string& localAddress, int requestedPort, int& port) = 0;
  /// Directions other than PLAY_TONE_TO_EAR are logged as unsupported and played to the ear.
  virtual bool toneStart(int callId, int streamId, ToneType::Tone tone,
                         ToneDirection::Direction direction) = 0;
  virtual bool toneStop(int callId, int streamId, ToneType::Tone tone) = 0;
  virtual bool setVolume(int callId, int streamId, int volume) = 0;
  /// -1 when the stream is unknown.
  virtual int getVolume(int callId, int streamId) = 0;
  /// Sends one digit and plays its local feedback tone.
  virtual bool sendDtmf(int callId, int streamId, DTMF::Digit digit) = 0;
  /// Volume for new streams.
  virtual bool setDefaultVolume(int volume) = 0;
  virtual int getDefaultVolume() = 0;
};

}  // namespace ecc
}  // namespace nuv
