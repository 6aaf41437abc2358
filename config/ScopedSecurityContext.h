#pragma once
// The security scope of one secure configuration retrieval: starts the security library with
// the trust list and LSC the host keeps for the device, takes the library lock, and on
// destruction releases the lock and unloads the host's security module. At most one scope is
// open at a time (the configuration retriever's class-wide mutex sees to it).

#include <string>

#include "callcontrol/src/callcontrol/CapiLoadHelper.h"
#include "callcontrol/src/callcontrol/StorageHelper.h"

namespace nuv {
namespace ecc {

class ScopedSecurityContext {
 public:
  ScopedSecurityContext(const std::string& deviceName, StorageHelper* storage, nuv::idm::CapiLoadHelper* loadHelper);
  ~ScopedSecurityContext();
  ScopedSecurityContext(const ScopedSecurityContext&) = delete;
  ScopedSecurityContext& operator=(const ScopedSecurityContext&) = delete;

  /// True when the library started and its lock was taken.
  bool isLocked() const { return locked_; }
  /// True when the host had a trust list stored for the device.
  bool hadStoredTrustList() const { return storedTrustList_; }

 private:
  bool locked_ = false;
  bool storedTrustList_ = false;
  nuv::idm::CapiLoadHelper* loadHelper_ = nullptr;
};

}  // namespace ecc
}  // namespace nuv
