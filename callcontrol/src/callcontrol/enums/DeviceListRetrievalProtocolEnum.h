#pragma once
// Which service the list of the user's devices is fetched from, and in what order.
// The numbers are part of the interface and are never renumbered; toString gives the name
// that logs show and the browser receives.

#include <string>

namespace nuv {
namespace ecc {

class DeviceListRetrievalProtocolEnum {
 public:
  enum DeviceListRetrievalProtocol {
    eAuto = 0,
    ePlorixThenWexa = 1,
    eWexaThenPlorix = 2,
    eWexaOnly = 3,
    ePlorixOnly = 4,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(DeviceListRetrievalProtocol value);
};

}  // namespace ecc
}  // namespace nuv
