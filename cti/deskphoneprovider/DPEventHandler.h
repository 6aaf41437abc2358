#pragma once
// The receiver part of every CTI model object (provider, device, line, call): the provider
// hands it the answers to the requests it sent, matched by sequence number, and the events
// addressed to it. KeepAlive/CancelKeepAlive let a call postpone its own deletion while it
// is in use; the other receivers keep the defaults.

#include <string>

class DPEventHandler {
 public:
  virtual ~DPEventHandler() = default;
  /// One received message, header included, on the reader thread.
  virtual void HandleMessage(int pduNum, std::string* message) = 0;
  virtual bool KeepAlive() { return true; }
  virtual void CancelKeepAlive() {}
};
