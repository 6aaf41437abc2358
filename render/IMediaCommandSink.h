#pragma once
// Commands of the external video window's buttons, dial pad and close box to its controller,
// and the registration of the window's two render sinks. Called on any thread.

#include "media/src/media/contract/RenderSink.h"

class IMediaCommandSink {
 public:
  virtual ~IMediaCommandSink() {}
  virtual void MuteAudio(bool mute) = 0;
  virtual void MuteVideo(bool mute) = 0;
  virtual void Disconnect() = 0;
  /// "0"-"9", "*" and "#" are sent; anything else is ignored.
  virtual void SendDTMFDigit(const char* digit) = 0;
  virtual void InitLocalRenderSink(nuv::ecc::RenderSink* sink) = 0;
  virtual void InitRemoteRenderSink(nuv::ecc::RenderSink* sink) = 0;
  virtual void HideWindow() = 0;
  virtual void UpdateWindowShowingStatus(bool showing) = 0;
};
