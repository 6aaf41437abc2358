#pragma once
// A PCM source that a player session pulls samples from, on the player's own thread.

namespace nuv {
namespace qdm {

class Source {
 public:
  virtual ~Source() {}
  /// Fills up to bytes bytes of buffer in the format of the tone and ring generators; returns
  /// the number of bytes written (0 when the source has ended).
  virtual int read(void* buffer, int bytes) = 0;
};

}  // namespace qdm
}  // namespace nuv
