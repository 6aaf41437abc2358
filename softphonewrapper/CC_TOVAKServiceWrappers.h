#pragma once
// The softphone service's stores of live objects (one device, line and call object per stack
// handle) and the factories of its snapshots, all owned by the service's helper side. The
// stores tell the helper when an object is created and released.
//
// Destruction resets the call store first, then the lines, then the device, so observers hear
// of every call's end before any line's and of every line's before the device's.

#include <functional>
#include <memory>

#include "callcontrol/src/utilities/wrapper/WrapperStore.h"
#include "softphonewrapper/CC_TOVAKCall.h"
#include "softphonewrapper/CC_TOVAKCallInfo.h"
#include "softphonewrapper/CC_TOVAKCallServerInfo.h"
#include "softphonewrapper/CC_TOVAKDevice.h"
#include "softphonewrapper/CC_TOVAKDeviceInfo.h"
#include "softphonewrapper/CC_TOVAKFeatureInfo.h"
#include "softphonewrapper/CC_TOVAKLine.h"
#include "softphonewrapper/CC_TOVAKLineInfo.h"
#include "softphonewrapper/TOVAKServiceHelper.h"

namespace nuv {
namespace ecc {
namespace softphone {

class CC_TOVAKServiceWrappers {
 public:
  explicit CC_TOVAKServiceWrappers(TOVAKServiceHelper* helper);
  ~CC_TOVAKServiceWrappers();
  CC_TOVAKServiceWrappers(const CC_TOVAKServiceWrappers&) = delete;
  CC_TOVAKServiceWrappers& operator=(const CC_TOVAKServiceWrappers&) = delete;

  WrapperStore<TOVAKServiceHelper, CC_TOVAKDevice, std::less<unsigned int>> devices;
  WrapperFactory<TOVAKServiceHelper, CC_TOVAKDeviceInfo> deviceInfos;
  WrapperFactory<TOVAKServiceHelper, CC_TOVAKFeatureInfo> featureInfos;
  WrapperFactory<TOVAKServiceHelper, CC_TOVAKCallServerInfo> callServerInfos;
  WrapperStore<TOVAKServiceHelper, CC_TOVAKLine, std::less<unsigned short>> lines;
  WrapperFactory<TOVAKServiceHelper, CC_TOVAKLineInfo> lineInfos;
  WrapperStore<TOVAKServiceHelper, CC_TOVAKCall, std::less<unsigned int>> calls;
  WrapperFactory<TOVAKServiceHelper, CC_TOVAKCallInfo> callInfos;
};

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
