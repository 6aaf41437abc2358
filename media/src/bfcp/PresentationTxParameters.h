#pragma once
// What starting the presentation transmit needs; built by the softphone's media binding from
// the presentation media line and used when this side is granted the floor.

#include <cstdint>
#include <memory>
#include <string>

namespace nuv {
namespace ecc {

class EncryptionParameters;
class MediaParameters;

struct PresentationTxParameters {
  uint32_t callId = 0;
  int32_t streamId = -1;
  std::string remoteAddress;
  int32_t remotePort = 0;
  std::shared_ptr<MediaParameters> mediaParameters;
  std::shared_ptr<EncryptionParameters> encryptionParameters;
};

}  // namespace ecc
}  // namespace nuv
