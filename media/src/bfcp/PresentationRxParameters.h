#pragma once
// What starting the presentation receive needs; built by the softphone's media binding from
// the presentation media line and used when the far end is granted the floor.

#include <cstdint>
#include <memory>

namespace nuv {
namespace ecc {

class EncryptionParameters;
class MediaParameters;

struct PresentationRxParameters {
  uint32_t callId = 0;
  int32_t streamId = -1;
  std::shared_ptr<MediaParameters> mediaParameters;
  std::shared_ptr<EncryptionParameters> encryptionParameters;
};

}  // namespace ecc
}  // namespace nuv
