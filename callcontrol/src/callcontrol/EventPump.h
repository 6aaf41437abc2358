#pragma once
// Lets a host run call-control events on its own thread.

namespace nuv {
namespace ecc {

class EventHandler;

class EventPump {
 public:
  virtual ~EventPump() {}
  /// Not owned; null switches back to the manager's own worker thread. False when refused.
  virtual bool setEventHandler(EventHandler* handler) = 0;
  /// True when one queued event was taken and run.
  virtual bool pumpEvent() = 0;
  /// True when the events queued before the call have run (waits at most 3000 ms).
  virtual bool syncEvent() = 0;
};

}  // namespace ecc
}  // namespace nuv
