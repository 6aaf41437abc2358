#pragma once
// The media negotiation the peer tests put under the call machines: audio only, PCMU with
// telephone-event 0-15, built and read with the stack's SDP library. Offers and answers carry
// the call's direction: sendrecv, the hold form (sendonly) while the call is held here, and the
// answer to a far end's hold (recvonly, or inactive when both hold). Nothing is sent or played.

#include <cstdint>
#include <string>

namespace gsmtest {

/// The local receive port of a call's audio, 0 when the call has none.
uint16_t audio_port_of(uint16_t call_id);
/// The direction the far end offered or answered last for the call ("" before any).
std::string remote_direction_of(uint16_t call_id);
/// Forgets every call (between tests).
void reset_audio_offer_answer();

}  // namespace gsmtest
