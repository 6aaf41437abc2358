#pragma once
// The error reported with a media state.
// The numbers cross the media contract and are never renumbered; toString gives the name
// that logs show.

#include <string>

namespace nuv {
namespace ecc {

struct MediaError {
  enum MediaErrorCode {
    NONE = 0,
    ALLOCATION_FAILURE = 1,
    INSUFFICIENT_BANDWIDTH = 2,
    DEVICE_ERROR = 3,
    DEVICE_NOT_FOUND = 4,
    INVALID_PORT = 5,
    INVALID_IP_ADDRESS = 6,
    PORT_ALLOCATION_FAILURE = 7,
    INTERNAL_ERROR = 8,
  };

  /// The value's name; "Unknown" for a value outside the enumeration.
  static std::string toString(MediaErrorCode value);
};

}  // namespace ecc
}  // namespace nuv
