#pragma once
// A host media layer for the media negotiation's and the line manager's tests: every vcm call
// is recorded; receive ports are real UDP sockets on 127.0.0.1 (a peer can send to them and
// the test can read what arrived); vcmCheckAttribs accepts H.264 by a rule (baseline, main or
// high profile, packetization mode 0 or 1) and BFCP always; tones and the ringer reach a gmock
// AudioTermination and Ringer through the stack-to-media mapping tables of the media binding.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "media/src/media/contract/AudioTermination.h"
#include "media/src/media/contract/Ringer.h"
#include "sipstack/gsm/vcm.h"

namespace gsmtest {

/// One recorded host call. Fields that do not apply stay at their defaults.
struct VcmCall {
  std::string op;  // "vcmRxStart", "vcmToneStart", ...
  int cap = -1;
  uint16_t group = 0;
  uint16_t refid = 0;
  uint32_t handle = 0;
  int port = 0;
  int payload = 0;
  int tone = -1;
  int direction = 0;
  int ring_mode = 0;
  int once = 0;
  int value = 0;  // bandwidth, DSCP, packet period, audio-only flag, video flag
  vcm_crypto_algorithmID algorithm = VCM_NO_ENCRYPTION;
  vcm_crypto_key_t key = {};
  zpr_ip_addr_t address = {};
  vcm_attrs_t attrs = {};
};

struct VcmFake {
  // What the test sets.
  int audio_codec_mask = 0;     // vcmGetAudioCodecList (0: PCMU and PCMA)
  int video_codec_mask = 0;     // vcmGetVideoCodecList (bit 7: H.264)
  int ilbc_mode = 20;
  int bandwidth = 0;            // vcmGetBandwidth
  int bandwidth_modifier = 0;   // AS
  bool new_port_needed = false;
  bool fail_alloc = false;
  bool fail_rx_start = false;
  bool fail_tx_start = false;
  bool allocate_bandwidth = true;
  bool host_random = false;     // platGenerateCryptoRand delivers bytes
  std::set<int> refused_codecs;  // vcmCheckAttribs refuses these whatever the rule says
  nuv::ecc::AudioTermination* audio = nullptr;
  nuv::ecc::Ringer* ringer = nullptr;

  // What the stack did.
  std::vector<VcmCall> calls;
  int host_random_calls = 0;
  int live_attribute_records = 0;

  std::vector<VcmCall> of(const std::string& op) const;
  size_t count(const std::string& op) const;
  /// The last call of that kind (a default record when there is none).
  VcmCall last(const std::string& op) const;
  /// The socket bound to a receive port the stack holds (-1 when none).
  int socket_of(int port) const;
  /// Receive ports currently held.
  std::set<int> open_ports() const;
  void clear_calls() { calls.clear(); }
};

/// The fake's state; reset_vcm() closes every port and forgets everything.
VcmFake& vcm();
void reset_vcm();

// The media binding's mappings from the stack's enumerations to the media contract's.
nuv::ecc::ToneType::Tone map_tone_type(int tone);
nuv::ecc::ToneDirection::Direction map_tone_direction(int direction);
nuv::ecc::RingMode::Mode map_ring_mode(int mode);

}  // namespace gsmtest
