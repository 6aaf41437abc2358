// The tests' host media layer (see vcm_fake.h).

#include "sipstack/gsm/tests/fakes/vcm_fake.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "sipstack/common/plat_api.h"
#include "sipstack/sdp/ccsdp.h"

namespace gsmtest {

namespace {

// Records the stack's media calls in order and answers them from switches the test sets in one
// shared VcmFake. Receive ports are real UDP sockets on the loopback address, held from vcmRxOpen
// or vcmRxAllocPort until vcmRxReleasePort or reset_vcm closes them. Tones and ringing are also
// passed to the audio and ringer objects when the test has supplied them, with the stack's numbers
// mapped to theirs. The SDP calls write and check H.264 format parameters, and count the attribute
// records handed out against those freed.
VcmFake fake;
// This map owns the descriptors: an entry must be closed when it is erased, and socket_of only
// lends its descriptor.
std::map<int, int> port_sockets;  // port -> socket

// Returns a bound descriptor that the caller must store or close, or -1. Port 0 lets the system
// choose a free port, which bound_port then reads back.
int bind_udp(int port) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return -1;
  struct sockaddr_in at = {};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  at.sin_port = htons(static_cast<uint16_t>(port));
  if (bind(fd, reinterpret_cast<struct sockaddr*>(&at), sizeof(at)) != 0) {
    // The descriptor is closed here because the caller sees only -1 and could not release it.
    close(fd);
    return -1;
  }
  return fd;
}

int bound_port(int fd) {
  struct sockaddr_in at = {};
  socklen_t length = sizeof(at);
  getsockname(fd, reinterpret_cast<struct sockaddr*>(&at), &length);
  return ntohs(at.sin_port);
}

// Adds an entry and returns a reference to it, so that the caller can fill in the fields special
// to its call. The reference points into a vector and may dangle after the next record(), so
// finish with it first. A cap of -1 marks calls that name no media capability.
VcmCall& record(const char* op, int cap = -1, uint16_t group = 0, uint16_t refid = 0, uint32_t handle = 0) {
  VcmCall call;
  call.op = op;
  call.cap = cap;
  call.group = group;
  call.refid = refid;
  call.handle = handle;
  fake.calls.push_back(call);
  return fake.calls.back();
}

bool is_h264(uint32_t codec) { return codec == 97 || codec == 100 || codec == 112 || codec == 126; }

// The H.264 rule: the profile-level-id the peer gave for that payload (when it gave one) names
// baseline (0x42), main (0x4D) or high (0x64), and its packetization mode is 0 or 1.
bool h264_acceptable(void* sdp_pair, int level, int position) {
  auto* pair = static_cast<sdp_src_dest_pair_t*>(sdp_pair);
  sdp_description_t* remote = pair ? pair->dest_sdp : nullptr;
  if (!remote) return false;
  const uint16_t at = static_cast<uint16_t>(level);
  sdp_payload_ind_e indicator = SDP_PAYLOAD_NUMERIC;
  const int32_t payload_type = sdp_get_media_payload_type(remote, at, static_cast<uint16_t>(position), &indicator);
  uint16_t fmtps = 0;
  sdp_attr_num_instances(remote, at, 0, SDP_ATTR_FMTP, &fmtps);
  // Attribute instances count from 1. Lines for other payload types are skipped, so a payload with
  // no format line of its own is accepted.
  for (uint16_t inst = 1; inst <= fmtps; ++inst) {
    if (sdp_attr_get_fmtp_payload_type(remote, at, 0, inst) != payload_type) continue;
    const char* profile = sdp_attr_get_fmtp_profile_id(remote, at, 0, inst);
    if (profile && profile[0]) {
      // The first of the three hex bytes is the profile: "42E01F" reads as 0x42E01F, and shifting
      // right by 16 leaves 0x42, which is baseline. An empty or absent profile is not checked.
      const unsigned long idc = (strtoul(profile, nullptr, 16) >> 16) & 0xFF;
      if (idc != 0x42 && idc != 0x4D && idc != 0x64) return false;
    }
    uint16_t mode = 0;
    // A packetization mode that cannot be read passes; only one that is present and above 1
    // refuses the codec.
    if (sdp_attr_get_fmtp_pack_mode(remote, at, 0, inst, &mode) == SDP_SUCCESS && mode > 1) return false;
  }
  return true;
}

}  // namespace

VcmFake& vcm() { return fake; }

void reset_vcm() {
  // The sockets are closed while the map still holds their descriptors; clearing it first would
  // leak them and keep the ports bound for the next test.
  for (const auto& entry : port_sockets) close(entry.second);
  port_sockets.clear();
  fake = VcmFake();
}

std::vector<VcmCall> VcmFake::of(const std::string& op) const {
  std::vector<VcmCall> found;
  for (const VcmCall& call : calls) {
    if (call.op == op) found.push_back(call);
  }
  return found;
}

size_t VcmFake::count(const std::string& op) const { return of(op).size(); }

// Searches from the newest entry back. When nothing matches, a default VcmCall is returned, so use
// count() where a missing call must be told from a recorded one.
VcmCall VcmFake::last(const std::string& op) const {
  for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
    if (it->op == op) return *it;
  }
  return VcmCall();
}

int VcmFake::socket_of(int port) const {
  auto it = port_sockets.find(port);
  return it == port_sockets.end() ? -1 : it->second;
}

std::set<int> VcmFake::open_ports() const {
  std::set<int> ports;
  for (const auto& entry : port_sockets) ports.insert(entry.first);
  return ports;
}

// The two numberings agree from 0 to 19, then the stack's has a gap: 23 becomes 20 and 27 becomes
// 24. The numbers 20 to 22, and those outside both ranges, become NO_TONE.
nuv::ecc::ToneType::Tone map_tone_type(int tone) {
  using nuv::ecc::ToneType;
  if (tone >= 0 && tone <= 19) return static_cast<ToneType::Tone>(tone);
  if (tone >= 23 && tone <= 27) return static_cast<ToneType::Tone>(tone - 3);
  return ToneType::NO_TONE;
}

nuv::ecc::ToneDirection::Direction map_tone_direction(int direction) {
  using nuv::ecc::ToneDirection;
  if (direction >= 1 && direction <= 3) return static_cast<ToneDirection::Direction>(direction);
  return ToneDirection::PLAY_TONE_UNKNOWN;
}

// The stack's modes run two ahead: 2 becomes 0 and 11 becomes 9. Other values fall back to
// INSIDE_RING, so vcmControlRinger must handle VCM_RING_OFF before mapping.
nuv::ecc::RingMode::Mode map_ring_mode(int mode) {
  using nuv::ecc::RingMode;
  if (mode >= 2 && mode <= 11) return static_cast<RingMode::Mode>(mode - 2);
  return RingMode::INSIDE_RING;
}

}  // namespace gsmtest

using gsmtest::fake;
using gsmtest::port_sockets;
using gsmtest::record;

// ---- ports and streams ----

short vcmRxOpen(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                uint16_t port_requested, const zpr_ip_addr_t* listen_ip, uint8_t is_multicast, int* port_out) {
  gsmtest::VcmCall& call = record("vcmRxOpen", mcap_id, group_id, stream_id, call_handle);
  call.port = port_requested;
  call.value = is_multicast;
  if (listen_ip) call.address = *listen_ip;
  // The call is recorded before this check, so a test sees the attempt even when it is made to
  // fail.
  if (fake.fail_alloc) return -1;
  // A port already held, for example from vcmRxAllocPort, keeps its socket, since binding it a
  // second time would fail. Multicast opens no socket at all and still succeeds.
  if (!is_multicast && port_sockets.find(port_requested) == port_sockets.end()) {
    const int fd = gsmtest::bind_udp(port_requested);
    if (fd < 0) return -1;
    port_sockets[port_requested] = fd;
  }
  if (port_out) *port_out = port_requested;
  return 0;
}

short vcmTxOpen(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle) {
  record("vcmTxOpen", mcap_id, group_id, stream_id, call_handle);
  return 0;
}

void vcmRxAllocPort(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                    uint8_t audio_only_range, uint16_t port_requested, int* port_allocated) {
  gsmtest::VcmCall& call = record("vcmRxAllocPort", mcap_id, group_id, stream_id, call_handle);
  call.value = audio_only_range;
  // Failure is shown only by leaving port_allocated untouched, so the caller must set it to a
  // known value beforehand.
  if (fake.fail_alloc) return;
  const int fd = gsmtest::bind_udp(port_requested);
  if (fd < 0) return;
  // The socket is stored under the port really bound, not the one requested. A request for 0 that
  // the system binds to 40112 is kept, recorded and returned as 40112, and that is the number
  // vcmRxReleasePort needs.
  const int port = gsmtest::bound_port(fd);
  port_sockets[port] = fd;
  call.port = port;
  if (port_allocated) *port_allocated = port;
}

void vcmRxReleasePort(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                      int port) {
  record("vcmRxReleasePort", mcap_id, group_id, stream_id, call_handle).port = port;
  auto it = port_sockets.find(port);
  // A port not held here, such as one released twice, is recorded and otherwise ignored, so no
  // descriptor is closed a second time.
  if (it == port_sockets.end()) return;
  close(it->second);
  port_sockets.erase(it);
}

void vcmRxUpdatePacketPeriod(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                             uint32_t call_handle, int port, int packet_period) {
  gsmtest::VcmCall& call = record("vcmRxUpdatePacketPeriod", mcap_id, group_id, stream_id, call_handle);
  call.port = port;
  call.value = packet_period;
}

int vcmRxStart(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
               vcm_media_payload_type_t payload, const zpr_ip_addr_t* local_addr, uint16_t port,
               vcm_crypto_algorithmID algorithm, const vcm_crypto_key_t* key, const vcm_attrs_t* attrs) {
  gsmtest::VcmCall& call = record("vcmRxStart", mcap_id, group_id, stream_id, call_handle);
  call.payload = payload;
  call.port = port;
  call.algorithm = algorithm;
  // The key, address and attributes are copied into the entry, so a test can read them after the
  // caller's objects are gone. A null pointer leaves the entry's default.
  if (key) call.key = *key;
  if (local_addr) call.address = *local_addr;
  if (attrs) call.attrs = *attrs;
  return fake.fail_rx_start ? -1 : 0;
}

int vcmTxStart(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
               vcm_media_payload_type_t payload, short tos, const zpr_ip_addr_t* local_addr, uint16_t local_port,
               const zpr_ip_addr_t* remote_addr, uint16_t remote_port, vcm_crypto_algorithmID algorithm,
               const vcm_crypto_key_t* key, const vcm_attrs_t* attrs) {
  gsmtest::VcmCall& call = record("vcmTxStart", mcap_id, group_id, stream_id, call_handle);
  call.payload = payload;
  // For sending, value holds the type of service, and port and address are the remote ones; the
  // local address and port are not recorded.
  call.value = tos;
  call.port = remote_port;
  call.algorithm = algorithm;
  if (key) call.key = *key;
  if (remote_addr) call.address = *remote_addr;
  if (attrs) call.attrs = *attrs;
  (void)local_addr;
  (void)local_port;
  return fake.fail_tx_start ? -1 : 0;
}

void vcmRxClose(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle) {
  record("vcmRxClose", mcap_id, group_id, stream_id, call_handle);
}

void vcmTxClose(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle) {
  record("vcmTxClose", mcap_id, group_id, stream_id, call_handle);
}

void vcmRxDestroy(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                  int port) {
  // Only recorded: the socket stays open and listed in open_ports() until vcmRxReleasePort or
  // reset_vcm, so a test can notice a port that was not released.
  record("vcmRxDestroy", mcap_id, group_id, stream_id, call_handle).port = port;
}

void vcmTxDestroy(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                  int port) {
  record("vcmTxDestroy", mcap_id, group_id, stream_id, call_handle).port = port;
}

void vcmTxSetAddress(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                     const zpr_ip_addr_t* remote_addr, uint16_t remote_port) {
  gsmtest::VcmCall& call = record("vcmTxSetAddress", mcap_id, group_id, stream_id, call_handle);
  if (remote_addr) call.address = *remote_addr;
  call.port = remote_port;
}

uint8_t vcmIsNewPortNeeded(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                           uint8_t is_audio_only_call) {
  record("vcmIsNewPortNeeded", mcap_id, group_id, stream_id, call_handle).value = is_audio_only_call;
  return fake.new_port_needed ? 1 : 0;
}

void vcmUpdateVideoTxBandwidth(vcm_media_cap_name_t mcap_id, uint32_t call_handle, int video_bandwidth) {
  record("vcmUpdateVideoTxBandwidth", mcap_id, 0, 0, call_handle).value = video_bandwidth;
}

void vcmUpdateVideoAvailable(uint16_t group_id, uint32_t call_handle, uint8_t is_video_call) {
  record("vcmUpdateVideoAvailable", -1, group_id, 0, call_handle).value = is_video_call;
}

void vcmRemoveBandwidth(uint32_t call_handle) { record("vcmRemoveBandwidth", -1, 0, 0, call_handle); }
void vcmSetRtcpDscp(uint16_t group_id, int dscp) { record("vcmSetRtcpDscp", -1, group_id).value = dscp; }
void vcmSetRtpTos(uint16_t group_id, int dscp) { record("vcmSetRtpTos", -1, group_id).value = dscp; }

// ---- tones and ringer ----

void vcmToneStart(vcm_tones_t tone, short, uint32_t call_handle, uint16_t group_id, uint16_t stream_id,
                  uint16_t direction) {
  gsmtest::VcmCall& call = record("vcmToneStart", -1, group_id, stream_id, call_handle);
  call.tone = tone;
  call.direction = direction;
  // Without an audio object the tone is only recorded. The entry keeps the stack's own tone and
  // direction numbers, while the object gets the mapped ones.
  if (fake.audio) {
    fake.audio->toneStart(static_cast<int>(call_handle), stream_id, gsmtest::map_tone_type(tone),
                          gsmtest::map_tone_direction(direction));
  }
}

void vcmToneStartWithSpeakerAsBackup(vcm_tones_t tone, short alert_info, uint32_t call_handle, uint16_t group_id,
                                     uint16_t stream_id, uint16_t direction) {
  vcmToneStart(tone, alert_info, call_handle, group_id, stream_id, direction);
  // The shared path has just added one entry as vcmToneStart; renaming it leaves a single record,
  // so count("vcmToneStart") does not include this call.
  fake.calls.back().op = "vcmToneStartWithSpeakerAsBackup";
}

void vcmToneStop(vcm_tones_t tone, uint16_t group_id, uint16_t stream_id, uint32_t call_handle) {
  record("vcmToneStop", -1, group_id, stream_id, call_handle).tone = tone;
  if (fake.audio) fake.audio->toneStop(static_cast<int>(call_handle), stream_id, gsmtest::map_tone_type(tone));
}

void vcmControlRinger(vcm_ring_mode_t ring_mode, short once, uint32_t call_handle) {
  gsmtest::VcmCall& call = record("vcmControlRinger", -1, 0, 0, call_handle);
  call.ring_mode = ring_mode;
  call.once = once;
  if (!fake.ringer) return;
  // Off is a stop, not a mode: passed through map_ring_mode it could come out as a ring and start
  // the ringer.
  if (ring_mode == VCM_RING_OFF) {
    fake.ringer->stopRinger();
  } else {
    fake.ringer->startRinger(gsmtest::map_ring_mode(ring_mode), once != 0);
  }
}

void vcmEnableSidetone(uint8_t side_tone) { record("vcmEnableSidetone").value = side_tone; }

// ---- SDP attributes, codecs and bandwidth ----

int vcmGetILBCMode() { return fake.ilbc_mode; }

int vcmGetPreferredCodecType(const int* candidates, int count, const int* local_list, int local_count) {
  record("vcmGetPreferredCodecType").value = count;
  // The local list's order decides, not the candidates'. Only the low byte of a local entry is
  // compared: with local {9, 0x108} and candidates {0, 8}, 9 matches nothing and 0x108 gives 8, so
  // 8 is returned. Without a match the first candidate wins, and with no candidates the answer is
  // 0.
  for (int i = 0; i < local_count; ++i) {
    for (int j = 0; j < count; ++j) {
      if ((local_list[i] & 0xFF) == candidates[j]) return candidates[j];
    }
  }
  return count > 0 ? candidates[0] : 0;
}

void vcmPopulateAttribs(vcm_media_cap_name_t mcap_id, void* sdp_pair, int level, uint32_t codec,
                        uint16_t payload_number, uint8_t is_offer, int, uint32_t call_handle, const unsigned char*) {
  gsmtest::VcmCall& call = record("vcmPopulateAttribs", mcap_id, 0, 0, call_handle);
  call.payload = static_cast<int>(codec);
  call.value = is_offer;
  call.port = level;
  // Other codecs are recorded but get no format line. For H.264 the attribute must be added first,
  // because inst, which the setters below use, comes from that call.
  if (!gsmtest::is_h264(codec)) return;
  uint16_t inst = 0;
  if (ccsdpAddNewAttr(sdp_pair, static_cast<uint16_t>(level), 0, SDP_ATTR_FMTP, &inst) != SDP_SUCCESS) return;
  ccsdpAttrSetFmtpPayloadType(sdp_pair, static_cast<uint16_t>(level), 0, inst, payload_number);
  ccsdpAttrSetFmtpProfileLevelId(sdp_pair, static_cast<uint16_t>(level), 0, inst, "42E01F");
  // Only codec 126 states a packetization mode; the other H.264 numbers leave it out, which
  // h264_acceptable also accepts.
  if (codec == 126) ccsdpAttrSetFmtpPackMode(sdp_pair, static_cast<uint16_t>(level), 0, inst, 1);
}

uint8_t vcmCheckAttribs(vcm_media_cap_name_t mcap_id, uint32_t codec, void* sdp_pair, int level, int position,
                        void** media_attrs, int, uint32_t call_handle) {
  gsmtest::VcmCall& call = record("vcmCheckAttribs", mcap_id, 0, 0, call_handle);
  call.payload = static_cast<int>(codec);
  call.port = level;
  call.value = position;
  bool accepted = mcap_id == VCM_APPLICATION_BFCP || (gsmtest::is_h264(codec) && gsmtest::h264_acceptable(sdp_pair, level, position));
  // Refusal is applied last, so a codec in refused_codecs is turned down even if its format
  // parameters would pass.
  if (fake.refused_codecs.count(static_cast<int>(codec))) accepted = false;
  if (!accepted) return 0;
  // An accepted codec hands the caller a heap record holding the codec number, to be given back
  // through vcmFreeMediaPtr. On refusal media_attrs is not written. A live_attribute_records count
  // above 0 at the end of a test means that some were not returned.
  if (media_attrs) {
    *media_attrs = new int(static_cast<int>(codec));
    ++fake.live_attribute_records;
  }
  return 1;
}

void vcmFreeMediaPtr(void* media_attrs) {
  // Null is ignored without lowering the count, which would otherwise hide a record still held.
  if (!media_attrs) return;
  delete static_cast<int*>(media_attrs);
  --fake.live_attribute_records;
}

int vcmGetBandwidth(vcm_media_cap_name_t mcap_id, uint8_t session_level, int* modifier, int) {
  record("vcmGetBandwidth", mcap_id).value = session_level;
  if (modifier) *modifier = fake.bandwidth_modifier;
  return fake.bandwidth;
}

int platGenerateCryptoRand(uint8_t* buffer, int* length) {
  // Counted before the checks, so requests that are refused show up as well.
  ++fake.host_random_calls;
  if (!fake.host_random || !buffer || !length) return 0;
  // Succeeds only when the whole buffer was filled; an error or a short result gives 0. The length
  // is read but not changed.
  return getrandom(buffer, static_cast<size_t>(*length), 0) == *length ? 1 : 0;
}

// ---- host functions of the platform layer the tests steer ----

int vcmGetAudioCodecList(int) { return fake.audio_codec_mask; }
int vcmGetVideoCodecList(int) { return fake.video_codec_mask; }
boolean vcmAllocateBandwidth(uint32_t session, int sessions) {
  gsmtest::VcmCall& call = record("vcmAllocateBandwidth", -1, 0, 0, session);
  call.value = sessions;
  // The test's switch decides the answer; the session and count are recorded either way.
  return fake.allocate_bandwidth ? TRUE : FALSE;
}
void vcmActivateWlan(boolean on) { record("vcmActivateWlan").value = on ? 1 : 0; }
