#include "callcontrol/standins/StandInTOVAKService.h"

#include "callcontrol/src/callcontrol/enums/DeviceRegistrationFailureCodeEnum.h"
#include "platform/logging/NUVLog.h"

namespace nuv {
namespace ecc {

ConnectionStatusEnum::ConnectionStatus StandInTOVAKService::getConnectionStatus() {
  return ConnectionStatusEnum::eIdle;
}

std::shared_ptr<CC_Device> StandInTOVAKService::getActiveDevice() { return std::shared_ptr<CC_Device>(); }

int StandInTOVAKService::start() {
  NUV_LOG(NUVLogger_getLogger("nuv.ecc"), NUVLogLevel_Error,
          "start() failed - the softphone service is not built yet");
  return DeviceRegistrationFailureCodeEnum::eUnknownFailure;
}

std::shared_ptr<CC_Service::PhoneInfoList> StandInTOVAKService::getAllPhoneInfos() {
  return std::make_shared<PhoneInfoList>();
}

std::shared_ptr<PhoneInfo> StandInTOVAKService::getPhoneInfo(const std::string&) {
  return std::shared_ptr<PhoneInfo>();
}

}  // namespace ecc
}  // namespace nuv
