#pragma once
// Receives the external video window controller's state reports.

namespace rivez {

struct ExternalWindowState;

class VonkMediaImplObserver {
 public:
  /// state lives for the call.
  virtual void OnVonkMediaImplEvent(ExternalWindowState* state) = 0;

 protected:
  ~VonkMediaImplObserver() = default;
};

}  // namespace rivez
