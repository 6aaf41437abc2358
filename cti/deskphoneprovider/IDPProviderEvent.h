#pragma once
// The listener of a CTI provider: every numbered event of the provider, its devices, lines
// and calls. The thousands of the code choose the operation: 1000 provider, 2000 device,
// 3000 line, 4000 call, anything else unknown. Called synchronously on the thread that raised
// the event (mostly the reader thread), with no provider lock held.

class IDPCall;
class IDPDevice;
class IDPLine;
class IDPProvider;

class IDPProviderEvent {
 public:
  virtual void OnProviderEventUpdated(IDPProvider* provider, int code) = 0;
  virtual void OnDeviceEventUpdated(IDPDevice* device, int code) = 0;
  virtual void OnLineEventUpdated(IDPLine* line, int code) = 0;
  virtual void OnCallEventUpdated(IDPCall* call, int code) = 0;
  virtual void OnUnknownEventUpdated(int code) = 0;

 protected:
  ~IDPProviderEvent() = default;
};

/// Provider event codes.
enum DPProviderEventCode : int {
  DP_EV_PROVIDER_CONNECTED = 1001,       // TCP connected, open request sent
  DP_EV_PROVIDER_OPENED = 1002,          // logged in
  DP_EV_PROVIDER_CLOSING = 1004,         // Close stopped the connection
  DP_EV_PROVIDER_CLOSED = 1005,          // Close deleted the devices
  DP_EV_PROVIDER_OPEN_FAILED = 1007,     // refused open, or a FAILURE_RESPONSE
  DP_EV_PROVIDER_INVALID_CREDENTIALS = 1008,
  DP_EV_PROVIDER_CONNECT_FAILED = 1009,
  DP_EV_PROVIDER_CONNECTION_LOST = 1010,
  DP_EV_PROVIDER_REOPEN = 1012,          // server speaks 0xE0000 or later: open again
  DP_EV_PROVIDER_RD_CHANGED = 1013,      // a remote destination was added or updated
  DP_EV_PROVIDER_RD_FAILED = 1014,
  DP_EV_PROVIDER_NO_RD = 1015,           // activation asked on a device without any
  DP_EV_PROVIDER_DEVICE_CONFIG_CHANGED_BY_SERVICE = 1016,
};
