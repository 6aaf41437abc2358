#pragma once
// One phone device of the user as the CTI provider knows it, and its remote destinations.

#include <memory>
#include <string>
#include <vector>

#include "callcontrol/src/utilities/YoxaParser.h"
#include "cti/deskphoneprovider/IDPBase.h"

class IDPLine;

/// The server's device-type code.
typedef int32_t E_KestravaModelNumber;

/// Runs while the device's line map is locked (WithLine).
class LineAction {
 public:
  virtual ~LineAction() = default;
  virtual void Execute(IDPLine* line) = 0;
};

/// A number at which the user takes the device's calls; read-only.
class IDPRemoteDestinationInfo : public IDPBase {
 public:
  virtual std::string GetName() = 0;
  virtual std::string GetNumber() = 0;
  virtual bool IsActive() = 0;
};

class IDPDevice : public IDPBase {
 public:
  /// Always 0; the open state follows the server's answer.
  virtual int Open() = 0;
  virtual int Close() = 0;
  virtual IDPLine* GetLine(const std::string& name) = 0;
  virtual std::vector<IDPLine*> GetLines() = 0;
  virtual bool WithLine(IDPLine* line, LineAction* action) = 0;
  virtual bool IsInService() = 0;
  virtual bool IsOpen() = 0;
  virtual std::string GetDeviceName() = 0;
  virtual E_KestravaModelNumber GetModelNumber() = 0;
  virtual std::string GetModelName() = 0;
  virtual void SetDoNotDisturb(bool on) = 0;
  virtual bool GetDoNotDisturb() = 0;
  virtual bool SendYoxaRequest(nuv::ecc::yoxa::yoxa_type type, int data, int callId) = 0;
  virtual bool IsEnhancedYoxaDevice() = 0;
  virtual bool IsVURLConnected() = 0;
  virtual void SetVURLConnected(bool connected) = 0;
  virtual void Register() = 0;
  virtual bool IsRemoteDevice() = 0;
  virtual std::vector<std::shared_ptr<IDPRemoteDestinationInfo>> GetRemoteDestinations() = 0;
  virtual void SetActiveRemoteDestination(const std::string& name, const std::string& number) = 0;
  /// Always true; the server's verdict is only logged.
  virtual bool DeleteRemoteDestination(const std::string& number) = 0;
  virtual bool IsTAVRIConnected() = 0;
  virtual void SetTAVRIConnected(bool connected) = 0;
};

/// Device event codes.
enum DPDeviceEventCode : int {
  DP_EV_DEVICE_IN_SERVICE = 2001,
  DP_EV_DEVICE_OPENED = 2002,
  DP_EV_DEVICE_CLOSED = 2003,
  DP_EV_DEVICE_OUT_OF_SERVICE = 2004,
  DP_EV_DEVICE_LAMP = 2005,           // lamp 15 in a mode other than 1
  DP_EV_DEVICE_MODE_CHANGED = 2006,
  DP_EV_DEVICE_MODE_2 = 2007,
  DP_EV_DEVICE_DND_CHANGED = 2008,
  DP_EV_DEVICE_CONFIG_CHANGED = 2009,  // raised by the provider: new remote destinations
  DP_EV_DEVICE_IN_SERVICE_EVENT = 2010,
};
