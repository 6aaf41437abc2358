/*
 * Supplies the fixed answers too long for the header: an idle status, empty pointers for device
 * and phone, and a start that logs and fails.
 */
#include "callcontrol/standins/StandInDPService.h"

#include "platform/logging/NUVLog.h"

namespace nuv {
namespace ecc {

ConnectionStatusEnum::ConnectionStatus StandInDPService::getConnectionStatus() {
  return ConnectionStatusEnum::eIdle;
}

std::shared_ptr<CC_Device> StandInDPService::getActiveDevice() { return std::shared_ptr<CC_Device>(); }

int StandInDPService::start() {
  NUV_LOG(NUVLogger_getLogger("nuv.ecc"), NUVLogLevel_Error,
          "start() failed - the desk-phone service is not built yet");
  return 1;
}

// A new, empty list rather than an empty pointer, so callers can loop over it without a null
// check.
std::shared_ptr<CC_Service::PhoneInfoList> StandInDPService::getAllPhoneInfos() {
  return std::make_shared<PhoneInfoList>();
}

std::shared_ptr<PhoneInfo> StandInDPService::getPhoneInfo(const std::string&) {
  return std::shared_ptr<PhoneInfo>();
}

}  // namespace ecc
}  // namespace nuv
