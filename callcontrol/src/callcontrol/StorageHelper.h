#pragma once
// Secure storage of the device's trust list and locally significant certificate.

#include <string>
#include <utility>

namespace nuv {
namespace ecc {

class StorageHelper {
 public:
  virtual ~StorageHelper() {}
  /// The stored trust-list data; empty when none.
  virtual std::string loadCTL(const std::string& deviceName) = 0;
  virtual void storeCTL(const std::string& deviceName, const std::string& data) = 0;
  /// (certificate, private key).
  virtual std::pair<std::string, std::string> loadLSC(const std::string& deviceName) = 0;
  virtual bool storeLSC(const std::string& deviceName,
                        const std::pair<std::string, std::string>& certificateAndKey) = 0;
};

}  // namespace ecc
}  // namespace nuv
