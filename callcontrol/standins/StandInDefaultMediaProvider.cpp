// The default media provider until the media providers are built: none can be made, so the
// call-control manager runs without media (its specified no-provider path).

#include "media/src/media/contract/DefaultMediaProvider.h"

namespace nuv {
namespace ecc {

std::shared_ptr<DefaultMediaProvider> DefaultMediaProvider::create(std::shared_ptr<EventQueue>) {
  return std::shared_ptr<DefaultMediaProvider>();
}

}  // namespace ecc
}  // namespace nuv
