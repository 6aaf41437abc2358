#pragma once
// The host's keeping of what the secure configuration road hands it for a device: the trust
// list it last accepted and the device's locally significant certificate with its private key.
// Each device has a folder "<root>/<device name>/" (root by default
// "$XDG_CONFIG_HOME/sprocall/devices") holding "trust-list.tlv" and "lsc" (the certificate and
// the key in one file, so a pair is replaced whole). Folders are 0700, files 0600 and written
// through a temporary file renamed over the old one. The key arrives already encrypted by the
// security library (under the per-user secret) and is kept as it came.
//
// A device name that could leave the root ("..", a slash, an empty or over-long name) is
// refused: loads answer empty, stores fail, both logged. Thread-safe: one mutex around the file
// work. Logs on "rivez" and never logs what it keeps.

#include <mutex>
#include <string>
#include <utility>

#include "callcontrol/src/callcontrol/StorageHelper.h"

namespace rivez {

class DeviceSecureStore : public nuv::ecc::StorageHelper {
 public:
  /// The store under "<program's configuration folder>/devices".
  DeviceSecureStore();
  explicit DeviceSecureStore(std::string root);

  const std::string& root() const { return root_; }

  std::string loadCTL(const std::string& deviceName) override;
  void storeCTL(const std::string& deviceName, const std::string& data) override;
  std::pair<std::string, std::string> loadLSC(const std::string& deviceName) override;
  bool storeLSC(const std::string& deviceName, const std::pair<std::string, std::string>& certificateAndKey) override;

  /// True for a name that stays one folder below the root: 1 to 128 letters, digits, '-', '_'
  /// and '.', not starting with '.'.
  static bool isUsableDeviceName(const std::string& deviceName);

  /// The "lsc" file's bytes for a pair, and back (false for bytes that are not such a file).
  /// Layout: "LSC1", the certificate's length (4 bytes, big-endian), the certificate, the key.
  static std::string encodePair(const std::pair<std::string, std::string>& certificateAndKey);
  static bool decodePair(const std::string& bytes, std::pair<std::string, std::string>& certificateAndKey);

 private:
  std::string fileOf(const std::string& deviceName, const char* name) const;
  bool write(const std::string& deviceName, const char* name, const std::string& bytes);
  std::string read(const std::string& deviceName, const char* name);

  std::string root_;
  std::mutex mutex_;
};

}  // namespace rivez
