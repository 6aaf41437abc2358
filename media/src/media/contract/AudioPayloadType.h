#pragma once
// The audio codec and rate of a stream, as the signalling layer numbers them.
// The numbers cross the media contract and are never renumbered; toString gives the name
// that logs show.

#include <string>

namespace nuv {
namespace ecc {

struct AudioPayloadType {
  enum PayloadType {
    G711ALAW64K = 2,
    G711ALAW56K = 3,
    G711ULAW64K = 4,
    G711ULAW56K = 5,
    G722_64K = 6,
    G722_56K = 7,
    G722_48K = 8,
    G729 = 11,
    G729ANNEXA = 12,
    G729ANNEXB = 15,
    G729ANNEXAWANNEXB = 16,
    RFC2833 = 38,
    ILBC20 = 39,
    ILBC30 = 40,
    ISAC = 41,
    G7221_32K = 104,
    G7221_24K = 105,
  };

  /// The value's name; "Unknown" for a value outside the enumeration.
  static std::string toString(PayloadType value);
};

}  // namespace ecc
}  // namespace nuv
