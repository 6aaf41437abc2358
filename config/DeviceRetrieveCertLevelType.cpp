#include "config/DeviceRetrieveCertLevelType.h"

#include "config/ConfigLog.h"

namespace nuv {
namespace ecc {

std::string DeviceRetrieveCertLevelType::toString(DeviceRetrieveCertLevel value) {
  switch (value) {
    case SIGNED_CERT: return "SIGNED_CERT";
    case SELF_SIGNED_CERT: return "SELF_SIGNED_CERT";
    case ALL_CERTS: return "ALL_CERTS";
    case VERIFICATION_CALLBACK_CERTS: return "VERIFICATION_CALLBACK_CERTS";
  }
  NUV_LOG(configLogger(), NUVLogLevel_Error,
          "Unsupported DeviceRetrieveCertLevel value (" + std::to_string(static_cast<int>(value)) +
              ") passed to toString()");
  return "ALL_CERTS";
}

}  // namespace ecc
}  // namespace nuv
