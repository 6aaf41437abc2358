#pragma once
// Host callback: called by the manager each time it queues an event while this handler is
// set; the host answers by calling EventPump::pumpEvent on its own thread.

namespace nuv {
namespace ecc {

class EventHandler {
 public:
  virtual ~EventHandler() {}
  virtual void onEventQueued() = 0;
};

}  // namespace ecc
}  // namespace nuv
