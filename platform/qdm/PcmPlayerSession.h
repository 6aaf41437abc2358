#pragma once
// One playout of a source on one device, opened by PcmPlayer::openSession.

namespace nuv {
namespace qdm {

class PcmPlayerSession {
 public:
  virtual ~PcmPlayerSession() {}
  /// Asks the playout to end; returns at once.
  virtual void stop() = 0;
  /// Turns false once playout has ended (after stop, the end of the source or a device loss).
  virtual bool isPlaying() const = 0;
};

}  // namespace qdm
}  // namespace nuv
