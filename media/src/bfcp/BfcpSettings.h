#pragma once
// Timing settings of a BFCP session.

namespace nuv {
namespace ecc {

struct BfcpSettings {
  /// Period of the retransmission tick in milliseconds. Every tick counts as 200 ms of
  /// protocol time (first retransmission after 5 ticks, Hello every 5 ticks), so a shorter
  /// period compresses the whole schedule. 0 runs no timer thread: ticks then come only from
  /// BfcpTransactionHandler::onTimerExpired (tests drive the schedule tick by tick).
  int tickMs = 200;
  /// How long stopBfcpSession waits, before stopping the handler, for a floor release it has
  /// just queued to go out.
  int stopDrainMs = 250;
};

}  // namespace ecc
}  // namespace nuv
