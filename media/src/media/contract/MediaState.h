#pragma once
// State of one side (transmit or receive) of a media stream.
// The numbers cross the media contract and are never renumbered; toString gives the name
// that logs show.

#include <string>

namespace nuv {
namespace ecc {

struct MediaState {
  enum MediaStateType {
    NONE = 0,
    ALLOCATED = 1,
    STARTED = 2,
    STOPPED = 3,
    ERRORSTATE = 4,
  };

  /// The value's name; "Unknown" for a value outside the enumeration.
  static std::string toString(MediaStateType value);
};

}  // namespace ecc
}  // namespace nuv
