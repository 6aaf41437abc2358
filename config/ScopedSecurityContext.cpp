#include "config/ScopedSecurityContext.h"

#include <pthread.h>

#include "config/ConfigLog.h"
#include "security/sec_init.h"

namespace nuv {
namespace ecc {

namespace {

NUVLoggerHandle apiLogger() {
  static NUVLoggerHandle logger = NUVLogger_getLogger("nuv.ecc.tallow.api");
  return logger;
}

unsigned long currentThread() { return static_cast<unsigned long>(pthread_self()); }

}  // namespace

ScopedSecurityContext::ScopedSecurityContext(const std::string& deviceName, StorageHelper* storage,
                                             nuv::idm::CapiLoadHelper* loadHelper)
    : loadHelper_(loadHelper) {
  NUVLoggerHandle log = configLogger();
  if (deviceName.empty()) {
    NUV_LOG(log, NUVLogLevel_Error, "deviceName is empty.");
    return;
  }
  if (storage == nullptr) {
    NUV_LOG(log, NUVLogLevel_Error, "storageHelper is NULL.");
    return;
  }
  if (loadHelper_ != nullptr) loadHelper_->load();
  const std::string trustList = storage->loadCTL(deviceName);
  const std::pair<std::string, std::string> lsc = storage->loadLSC(deviceName);
  storedTrustList_ = !trustList.empty();
  SecLoadHelper record = {nullptr, 0, nullptr, 0, nullptr, 0};
  if (!trustList.empty()) {
    record.trustData = reinterpret_cast<const uint8_t*>(trustList.data());
    record.trustLength = static_cast<uint32_t>(trustList.size());
  }
  if (!lsc.first.empty() && !lsc.second.empty()) {
    record.lscCertificate = reinterpret_cast<const uint8_t*>(lsc.first.data());
    record.lscCertificateLength = static_cast<uint32_t>(lsc.first.size());
    record.lscKey = reinterpret_cast<const uint8_t*>(lsc.second.data());
    record.lscKeyLength = static_cast<uint32_t>(lsc.second.size());
  }
  if (secInitSecurityLoadHelper(&record) != 0) {
    NUV_LOG(log, NUVLogLevel_Error, "secInitSecurityLoadHelper() failed");
    return;
  }
  NUV_LOG(apiLogger(), NUVLogLevel_Info, "secInitSecurityLibraryLock()");
  if (secInitSecurityLibraryLock(currentThread) == 0) locked_ = true;
  else NUV_LOG(log, NUVLogLevel_Error, "secInitSecurityLibraryLock() failed.");
}

ScopedSecurityContext::~ScopedSecurityContext() {
  if (locked_) {
    NUV_LOG(apiLogger(), NUVLogLevel_Info, "secClearSecurityLibraryLock()");
    if (secClearSecurityLibraryLock() != 0)
      NUV_LOG(configLogger(), NUVLogLevel_Error, "secClearSecurityLibraryLock() failed.");
  }
  if (loadHelper_ != nullptr) loadHelper_->unload();
}

}  // namespace ecc
}  // namespace nuv
