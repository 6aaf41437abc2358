#pragma once
// Told when the ringer starts (the flag is passed through from the service's ring request:
// the pattern plays once) and stops.

namespace nuv {
namespace ecc {

class Media_Observer {
 public:
  virtual ~Media_Observer() {}
  virtual void onRingStart(bool once) = 0;
  virtual void onRingStop() = 0;
};

}  // namespace ecc
}  // namespace nuv
