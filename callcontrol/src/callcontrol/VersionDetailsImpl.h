#pragma once
// The version of this build of the call-control library.

#include "callcontrol/src/callcontrol/VersionDetails.h"

namespace nuv {
namespace ecc {

class VersionDetailsImpl : public VersionDetails {
 public:
  int getMajor() override;
  int getMinor() override;
  int getBuild() override;
  int getRevision() override;
  bool isSnapshotBuild() override;
  std::string toString() override;
  virtual int getVeryMinor();
};

}  // namespace ecc
}  // namespace nuv
