#pragma once
// The ringer that the call-control manager hands the host: forwards to the provider's ringer
// under the wrapper's own mutex until destroy(), after which each call logs "Attempt to use
// expired Ringer" at warning level on "nuv.ecc.api" and answers false (-1 for the volume).
//
// Every operation and destroy() are serialised on that mutex and the ringer runs while it is
// held, so destroy() returns only after a running ringer call has finished.

#include <memory>

#include "callcontrol/src/common/thread/Mutex.h"
#include "media/src/media/contract/Ringer.h"

namespace nuv {
namespace ecc {

class RingerWrapper : public Ringer {
 public:
  explicit RingerWrapper(std::shared_ptr<Ringer> ringer);
  ~RingerWrapper() override;

  bool startRinger(RingMode::Mode mode, bool once) override;
  bool stopRinger() override;
  bool setRingerVolume(int volume) override;
  int getRingerVolume() override;
  /// Drops the ringer for good; harmless to repeat.
  void destroy();

 private:
  ::Mutex mutex_;
  std::shared_ptr<Ringer> ringer_;
};

}  // namespace ecc
}  // namespace nuv
