#pragma once
// Rings for incoming calls, in one of the ring cadences, once or repeating.

#include "media/src/media/contract/RingMode.h"

namespace nuv {
namespace ecc {

class Ringer {
 public:
  virtual ~Ringer() {}
  virtual bool startRinger(RingMode::Mode mode, bool once) = 0;
  virtual bool stopRinger() = 0;
  /// 0-100.
  virtual bool setRingerVolume(int volume) = 0;
  virtual int getRingerVolume() = 0;
};

}  // namespace ecc
}  // namespace nuv
