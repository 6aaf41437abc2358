#pragma once
// Floor events that the transaction handler reports; numbered like the REQUEST-STATUS values
// they come from.

namespace nuv {
namespace ecc {

class BfcpEventType {
 public:
  enum BfcpEvent {
    FLOOR_UNKNOWN = 0,
    FLOOR_PENDING = 1,
    FLOOR_ACCEPTED = 2,
    FLOOR_GRANTED = 3,
    FLOOR_DENIED = 4,
    FLOOR_CANCELLED = 5,
    FLOOR_RELEASED = 6,
    FLOOR_REVOKED = 7,
  };
};

}  // namespace ecc
}  // namespace nuv
