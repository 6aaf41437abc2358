#pragma once
// The version of the call-control library.

#include <memory>
#include <string>

namespace nuv {
namespace ecc {

class VersionDetails {
 public:
  virtual ~VersionDetails() {}
  virtual int getMajor() = 0;
  virtual int getMinor() = 0;
  virtual int getBuild() = 0;
  virtual int getRevision() = 0;
  virtual bool isSnapshotBuild() = 0;
  /// "major.minor.veryMinor.build[ (Snapshot)] (revision)"
  virtual std::string toString() = 0;

  static std::shared_ptr<VersionDetails> getVersionDetails();
};

}  // namespace ecc
}  // namespace nuv
