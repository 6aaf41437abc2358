#include "media/src/media/contract/Resolution.h"

namespace nuv {
namespace ecc {

std::string toString(const Resolution& resolution) {
  return std::to_string(resolution.width) + "x" + std::to_string(resolution.height);
}

std::ostream& operator<<(std::ostream& out, const Resolution& resolution) {
  return out << toString(resolution);
}

}  // namespace ecc
}  // namespace nuv
