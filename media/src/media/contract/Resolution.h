#pragma once
// A picture size in pixels: width, then height. ResolutionData is the plain pair used for
// static tables of sizes.

#include <cstdint>
#include <ostream>
#include <string>

namespace nuv {
namespace ecc {

struct ResolutionData {
  uint32_t width;
  uint32_t height;
};

class Resolution {
 public:
  Resolution() : width(0), height(0) {}
  Resolution(uint32_t width, uint32_t height) : width(width), height(height) {}
  Resolution(const ResolutionData& data) : width(data.width), height(data.height) {}

  bool operator==(const Resolution& other) const {
    return width == other.width && height == other.height;
  }
  bool operator!=(const Resolution& other) const { return !(*this == other); }

  uint32_t width;
  uint32_t height;
};

/// Width, "x", height in decimal: 640 by 360 prints as "640x360".
std::string toString(const Resolution& resolution);
std::ostream& operator<<(std::ostream& out, const Resolution& resolution);

}  // namespace ecc
}  // namespace nuv
