#pragma once
// Why a media bandwidth was set.
// The numbers are part of the interface and are never renumbered; toString gives the name
// that logs show and the browser receives.

#include <string>

namespace nuv {
namespace ecc {

class BandwidthReasonEnum {
 public:
  enum BandwidthReason {
    NotSet = 0,
    ClientSpecified = 1,
    NetworkAdaptation = 2,
    LocalSignaling = 3,
    RemoteSignaling = 4,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(BandwidthReason value);
};

}  // namespace ecc
}  // namespace nuv
