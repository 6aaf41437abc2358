#include "callcontrol/src/callcontrol/VersionDetailsImpl.h"

namespace nuv {
namespace ecc {

namespace {
const int kMajor = 3;
const int kMinor = 5;
const int kVeryMinor = 8;
const int kBuild = 4;
const int kRevision = 184720;
const bool kSnapshot = false;
}  // namespace

std::shared_ptr<VersionDetails> VersionDetails::getVersionDetails() {
  return std::make_shared<VersionDetailsImpl>();
}

int VersionDetailsImpl::getMajor() { return kMajor; }
int VersionDetailsImpl::getMinor() { return kMinor; }
int VersionDetailsImpl::getVeryMinor() { return kVeryMinor; }
int VersionDetailsImpl::getBuild() { return kBuild; }
int VersionDetailsImpl::getRevision() { return kRevision; }
bool VersionDetailsImpl::isSnapshotBuild() { return kSnapshot; }

std::string VersionDetailsImpl::toString() {
  std::string text = std::to_string(getMajor()) + "." + std::to_string(getMinor()) + "." +
                     std::to_string(getVeryMinor()) + "." + std::to_string(getBuild());
  if (isSnapshotBuild()) text += " (Snapshot)";
  return text + " (" + std::to_string(getRevision()) + ")";
}

}  // namespace ecc
}  // namespace nuv
