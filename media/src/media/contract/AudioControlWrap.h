#pragma once
// An AudioControl handed to the host that can be detached: after destroy() it no longer
// reaches the audio provider, and its observers are no longer told. Safe to call again.

#include "media/src/media/contract/AudioControl.h"

namespace nuv {
namespace ecc {

class AudioControlWrap : public AudioControl {
 public:
  virtual void destroy() = 0;
};

}  // namespace ecc
}  // namespace nuv
