// The registration of the stack's media functions and the 48 functions themselves, each a
// look-up and a forward under the registration's read lock.

#include "softphonewrapper/TOVAKVcm.h"

#include <memory>

#include "callcontrol/src/common/thread/Mutex.h"
#include "callcontrol/src/common/thread/ReadWriteLock.h"

namespace nuv {
namespace ecc {
namespace softphone {

namespace {

/// One registration: the object, cleared under the write lock when it is withdrawn. A
/// withdrawn record is replaced, never reused, and lives on while a forwarded call holds it.
struct Registration {
  // The pointer is not owned: whoever registers the object must keep it alive until
  // unsetAsSingleton has returned.
  explicit Registration(TOVAKVcm* registered) : vcm(registered) {}
  // Forwarded calls hold this for reading, many at a time; only unsetAsSingleton takes it for
  // writing. Getting the write lock therefore proves that no forwarded call on this record is
  // still running.
  ReadWriteLock lock;
  // Null once withdrawn, while the record itself stays in place, so a reader must test this
  // pointer as well as the record.
  TOVAKVcm* vcm;
};

::Mutex& registryMutex() {
  // Built on first use, so a binding constructed during another file's static initialization still
  // finds a usable mutex.
  static ::Mutex mutex;
  return mutex;
}

// Under registryMutex.
std::shared_ptr<Registration>& registration() {
  // Empty until the first registration; returned by reference because setAsSingleton swaps in a
  // new record.
  static std::shared_ptr<Registration> record;
  return record;
}

/// The registration with its read lock taken (the caller releases it), or empty.
std::shared_ptr<Registration> enter() {
  ::Lock lock(&registryMutex());
  // A copy, not the reference: shared ownership keeps the record and its lock alive after the
  // mutex is released, even if setAsSingleton replaces the record in the meantime.
  std::shared_ptr<Registration> record = registration();
  // Taken while registryMutex is still held. The only writer holds that mutex too, so no
  // withdrawal can slip in between the look-up and the lock. The mutex goes when this function
  // returns, so the forwarded call runs without it and others can enter.
  if (record) record->lock.readLock();
  return record;
}

// Result is deduced from the first argument, so a plain -1 or 0 gives int; functions with another
// return type name it explicitly, as in forward<short>. The value passed first is the answer when
// no object is registered.
template <class Result, class Call>
Result forward(Result unregistered, Call call) {
  std::shared_ptr<Registration> record = enter();
  if (!record) return unregistered;
  // After a withdrawal the record holds null and the fallback is returned. The result is stored
  // before the unlock because the lock has to cover the whole call; released sooner, a withdrawal
  // could finish while the object was still in use.
  Result result = record->vcm ? call(record->vcm) : unregistered;
  record->lock.readUnlock();
  return result;
}

template <class Call>
void forward(Call call) {
  std::shared_ptr<Registration> record = enter();
  if (!record) return;
  if (record->vcm) call(record->vcm);
  record->lock.readUnlock();
}

}  // namespace

// Racing registrations are settled one after the other under registryMutex. With A registered, A
// again gives true and B gives false; after A's withdrawal the record holds null and B gets a
// fresh one. Null with nothing registered also gives true and stores a record that holds null.
bool TOVAKVcm::setAsSingleton(TOVAKVcm* vcm) {
  ::Lock lock(&registryMutex());
  std::shared_ptr<Registration>& record = registration();
  if (record) {
    record->lock.readLock();
    TOVAKVcm* registered = record->vcm;
    record->lock.readUnlock();
    if (registered) return registered == vcm;
  }
  // A forwarded call that found the withdrawn record may still hold it; replacing the shared
  // pointer leaves that record and its lock intact until the call lets go.
  record = std::make_shared<Registration>(vcm);
  return true;
}

// Compares under the read lock, then clears under the write lock. Withdrawing the same object a
// second time gives false, because the record then holds null.
bool TOVAKVcm::unsetAsSingleton(TOVAKVcm* vcm) {
  // Kept to the end: no new forward starts while the withdrawal waits for those in progress.
  ::Lock lock(&registryMutex());
  std::shared_ptr<Registration>& record = registration();
  if (!record) return vcm == nullptr;
  record->lock.readLock();
  TOVAKVcm* registered = record->vcm;
  // The read lock has to go before the write lock is asked for, or this thread would wait for
  // itself. The copied pointer cannot go stale, since changing it needs registryMutex.
  record->lock.readUnlock();
  if (registered != vcm) return false;
  // Blocks until the forwarded calls holding the read lock have returned, so a slow media
  // operation delays the withdrawal and, with it, new calls waiting on registryMutex.
  record->lock.writeLock();
  record->vcm = nullptr;
  record->lock.writeUnlock();
  return true;
}

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv

using nuv::ecc::softphone::TOVAKVcm;
using nuv::ecc::softphone::forward;

void vcmInit() {
  // Going through `vcm->` reaches the registered object's operation and not this free function of
  // the same name again.
  forward([&](TOVAKVcm* vcm) { vcm->vcmInit(); });
}

void vcmUnload() {
  forward([&](TOVAKVcm* vcm) { vcm->vcmUnload(); });
}

short vcmRxOpen(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                uint16_t port_requested, const zpr_ip_addr_t* listen_ip, uint8_t is_multicast, int* port_out) {
  // short is named because -1 alone would deduce int. With nothing registered port_out is not
  // written, so callers must look at the result before using it.
  return forward<short>(-1, [&](TOVAKVcm* vcm) {
    return vcm->vcmRxOpen(mcap_id, group_id, stream_id, call_handle, port_requested, listen_ip, is_multicast,
                          port_out);
  });
}

short vcmTxOpen(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle) {
  return forward<short>(-1, [&](TOVAKVcm* vcm) { return vcm->vcmTxOpen(mcap_id, group_id, stream_id, call_handle); });
}

void vcmRxAllocPort(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                    uint8_t audio_only_range, uint16_t port_requested, int* port_allocated) {
  // No result is returned, and port_allocated stays as it was when nothing is registered or, in
  // TOVAKVcmBinding, when the allocation fails. A caller has to preset it to a value that it can
  // recognise as no port.
  forward([&](TOVAKVcm* vcm) {
    vcm->vcmRxAllocPort(mcap_id, group_id, stream_id, call_handle, audio_only_range, port_requested, port_allocated);
  });
}

void vcmRxReleasePort(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                      int port) {
  forward([&](TOVAKVcm* vcm) { vcm->vcmRxReleasePort(mcap_id, group_id, stream_id, call_handle, port); });
}

void vcmRxUpdatePacketPeriod(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                             uint32_t call_handle, int port, int packet_period) {
  forward([&](TOVAKVcm* vcm) {
    vcm->vcmRxUpdatePacketPeriod(mcap_id, group_id, stream_id, call_handle, port, packet_period);
  });
}

int vcmRxStart(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
               vcm_media_payload_type_t payload, const zpr_ip_addr_t* local_addr, uint16_t port,
               vcm_crypto_algorithmID algorithm, const vcm_crypto_key_t* key, const vcm_attrs_t* attrs) {
  return forward(-1, [&](TOVAKVcm* vcm) {
    return vcm->vcmRxStart(mcap_id, group_id, stream_id, call_handle, payload, local_addr, port, algorithm, key,
                           attrs);
  });
}

int vcmRxUpdateAudio(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                     vcm_media_payload_type_t payload, vcm_crypto_algorithmID algorithm, const vcm_crypto_key_t* key,
                     const vcm_attrs_t* attrs) {
  // Unlike the start functions this one has no call_handle, so the operation has only the
  // capability, group and stream to find the stream by.
  return forward(-1, [&](TOVAKVcm* vcm) {
    return vcm->vcmRxUpdateAudio(mcap_id, group_id, stream_id, payload, algorithm, key, attrs);
  });
}

int vcmTxStart(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
               vcm_media_payload_type_t payload, short tos, const zpr_ip_addr_t* local_addr, uint16_t local_port,
               const zpr_ip_addr_t* remote_addr, uint16_t remote_port, vcm_crypto_algorithmID algorithm,
               const vcm_crypto_key_t* key, const vcm_attrs_t* attrs) {
  return forward(-1, [&](TOVAKVcm* vcm) {
    return vcm->vcmTxStart(mcap_id, group_id, stream_id, call_handle, payload, tos, local_addr, local_port,
                           remote_addr, remote_port, algorithm, key, attrs);
  });
}

void vcmRxClose(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle) {
  forward([&](TOVAKVcm* vcm) { vcm->vcmRxClose(mcap_id, group_id, stream_id, call_handle); });
}

void vcmTxClose(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle) {
  forward([&](TOVAKVcm* vcm) { vcm->vcmTxClose(mcap_id, group_id, stream_id, call_handle); });
}

void vcmEnableSidetone(uint8_t side_tone) {
  forward([&](TOVAKVcm* vcm) { vcm->vcmEnableSidetone(side_tone); });
}

void vcmToneStart(vcm_tones_t tone, short alert_info, uint32_t call_handle, uint16_t group_id, uint16_t stream_id,
                  uint16_t direction) {
  // Here call_handle comes before group_id and stream_id; in vcmToneStop it comes last. All are
  // unsigned integers, so a swapped argument would compile without an error.
  forward([&](TOVAKVcm* vcm) { vcm->vcmToneStart(tone, alert_info, call_handle, group_id, stream_id, direction); });
}

void vcmToneStartWithSpeakerAsBackup(vcm_tones_t tone, short alert_info, uint32_t call_handle, uint16_t group_id,
                                     uint16_t stream_id, uint16_t direction) {
  forward([&](TOVAKVcm* vcm) {
    vcm->vcmToneStartWithSpeakerAsBackup(tone, alert_info, call_handle, group_id, stream_id, direction);
  });
}

void vcmToneStop(vcm_tones_t tone, uint16_t group_id, uint16_t stream_id, uint32_t call_handle) {
  forward([&](TOVAKVcm* vcm) { vcm->vcmToneStop(tone, group_id, stream_id, call_handle); });
}

void vcmControlRinger(vcm_ring_mode_t ring_mode, short once, uint32_t call_handle) {
  forward([&](TOVAKVcm* vcm) { vcm->vcmControlRinger(ring_mode, once, call_handle); });
}

int vcmGetAudioCodecList(int request_type) {
  return forward(0, [&](TOVAKVcm* vcm) { return vcm->vcmGetAudioCodecList(request_type); });
}

int vcmGetVideoCodecList(int request_type) {
  // Zero reads as an empty list: TOVAKVcmBinding takes 0 from its own operation to mean that there
  // is no video codec to offer, and allocates no video port.
  return forward(0, [&](TOVAKVcm* vcm) { return vcm->vcmGetVideoCodecList(request_type); });
}

uint8_t vcmIsNativeSecureVideoSupported() {
  return forward<uint8_t>(0, [&](TOVAKVcm* vcm) { return vcm->vcmIsNativeSecureVideoSupported(); });
}

int vcmGetVideoMaxSupportedPacketizationMode(int media_interface_type) {
  return forward(0, [&](TOVAKVcm* vcm) { return vcm->vcmGetVideoMaxSupportedPacketizationMode(media_interface_type); });
}

int vcmGetVideoMaxSupportedProfile(int media_interface_type) {
  return forward(0, [&](TOVAKVcm* vcm) { return vcm->vcmGetVideoMaxSupportedProfile(media_interface_type); });
}

int vcmGetRtpStats(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                   char* rx_stats, char* tx_stats) {
  return forward(-1, [&](TOVAKVcm* vcm) {
    return vcm->vcmGetRtpStats(mcap_id, group_id, stream_id, call_handle, rx_stats, tx_stats);
  });
}

boolean vcmAllocateBandwidth(uint32_t call_handle, int bandwidth) {
  return forward<boolean>(false, [&](TOVAKVcm* vcm) { return vcm->vcmAllocateBandwidth(call_handle, bandwidth); });
}

void vcmRemoveBandwidth(uint32_t call_handle) {
  forward([&](TOVAKVcm* vcm) { vcm->vcmRemoveBandwidth(call_handle); });
}

void vcmActivateWlan(boolean on) {
  forward([&](TOVAKVcm* vcm) { vcm->vcmActivateWlan(on); });
}

void vcmFreeMediaPtr(void* media_attrs) {
  forward([&](TOVAKVcm* vcm) { vcm->vcmFreeMediaPtr(media_attrs); });
}

void vcmMediaControl(uint32_t call_handle, vcm_media_control_to_encoder_t to_encoder) {
  forward([&](TOVAKVcm* vcm) { vcm->vcmMediaControl(call_handle, to_encoder); });
}

void vcmSetRtcpDscp(uint16_t group_id, int dscp) {
  forward([&](TOVAKVcm* vcm) { vcm->vcmSetRtcpDscp(group_id, dscp); });
}

void vcmSetRtpTos(uint16_t group_id, int dscp) {
  forward([&](TOVAKVcm* vcm) { vcm->vcmSetRtpTos(group_id, dscp); });
}

int vcmGetVideoCapabilityRange(int value, void* pointer) {
  return forward(0, [&](TOVAKVcm* vcm) { return vcm->vcmGetVideoCapabilityRange(value, pointer); });
}

int vcmGetVideoCapability(int value, void* pointer) {
  return forward(0, [&](TOVAKVcm* vcm) { return vcm->vcmGetVideoCapability(value, pointer); });
}

uint8_t vcmCheckAttribs(vcm_media_cap_name_t mcap_id, uint32_t codec, void* sdp_pair, int level, int position,
                        void** media_attrs, int media_interface_type, uint32_t call_handle) {
  // Without a registration *media_attrs is not set. The argument order differs between the pair:
  // codec precedes sdp_pair and level here, but follows them in vcmPopulateAttribs.
  return forward<uint8_t>(0, [&](TOVAKVcm* vcm) {
    return vcm->vcmCheckAttribs(mcap_id, codec, sdp_pair, level, position, media_attrs, media_interface_type,
                                call_handle);
  });
}

int vcmGetPreferredCodecType(const int* candidates, int count, const int* local_list, int local_count) {
  return forward(0, [&](TOVAKVcm* vcm) {
    return vcm->vcmGetPreferredCodecType(candidates, count, local_list, local_count);
  });
}

void vcmPopulateAttribs(vcm_media_cap_name_t mcap_id, void* sdp_pair, int level, uint32_t codec,
                        uint16_t payload_number, uint8_t is_offer, int media_interface_type, uint32_t call_handle,
                        const unsigned char* cap_enabled) {
  forward([&](TOVAKVcm* vcm) {
    vcm->vcmPopulateAttribs(mcap_id, sdp_pair, level, codec, payload_number, is_offer, media_interface_type,
                            call_handle, cap_enabled);
  });
}

int vcmDtmfBurst(int digit, int direction, int duration) {
  return forward(-1, [&](TOVAKVcm* vcm) { return vcm->vcmDtmfBurst(digit, direction, duration); });
}

int vcmGetILBCMode() {
  return forward(-1, [&](TOVAKVcm* vcm) { return vcm->vcmGetILBCMode(); });
}

void vcmRxDestroy(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                  int port) {
  forward([&](TOVAKVcm* vcm) { vcm->vcmRxDestroy(mcap_id, group_id, stream_id, call_handle, port); });
}

void vcmTxDestroy(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                  int port) {
  forward([&](TOVAKVcm* vcm) { vcm->vcmTxDestroy(mcap_id, group_id, stream_id, call_handle, port); });
}

void vcmUpdateVideoAvailable(uint16_t group_id, uint32_t call_handle, uint8_t is_video_call) {
  forward([&](TOVAKVcm* vcm) { vcm->vcmUpdateVideoAvailable(group_id, call_handle, is_video_call); });
}

int vcmGetBandwidth(vcm_media_cap_name_t mcap_id, uint8_t session_level, int* modifier, int media_interface_type) {
  // With nothing registered *modifier keeps the caller's value, so it must be preset if it is read
  // regardless of the answer.
  return forward(0, [&](TOVAKVcm* vcm) {
    return vcm->vcmGetBandwidth(mcap_id, session_level, modifier, media_interface_type);
  });
}

int vcmGetModifiedBandwidthForCall(vcm_media_cap_name_t mcap_id) {
  return forward(0, [&](TOVAKVcm* vcm) { return vcm->vcmGetModifiedBandwidthForCall(mcap_id); });
}

uint8_t vcmIsNewPortNeeded(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id,
                           uint32_t call_handle, uint8_t is_audio_only_call) {
  // 0 tells the stack to keep the port it has, the same answer TOVAKVcmBinding gives when it has
  // no audio termination.
  return forward<uint8_t>(0, [&](TOVAKVcm* vcm) {
    return vcm->vcmIsNewPortNeeded(mcap_id, group_id, stream_id, call_handle, is_audio_only_call);
  });
}

uint8_t vcmIsRTCPFeedbackSupported(unsigned char* supported) {
  return forward<uint8_t>(0, [&](TOVAKVcm* vcm) { return vcm->vcmIsRTCPFeedbackSupported(supported); });
}

void vcmPopulateVideoRtcpCapAttrs(vcm_media_cap_name_t mcap_id, void* sdp_pair, int level, uint16_t payload_number) {
  forward([&](TOVAKVcm* vcm) { vcm->vcmPopulateVideoRtcpCapAttrs(mcap_id, sdp_pair, level, payload_number); });
}

void vcmUpdateVideoTxBandwidth(vcm_media_cap_name_t mcap_id, uint32_t call_handle, int video_bandwidth) {
  forward([&](TOVAKVcm* vcm) { vcm->vcmUpdateVideoTxBandwidth(mcap_id, call_handle, video_bandwidth); });
}

uint8_t vcmCheckVideoRtcpCapAttrs(vcm_media_cap_name_t mcap_id, void* sdp_pair, int level, uint16_t payload_number,
                                  uint32_t call_handle) {
  return forward<uint8_t>(0, [&](TOVAKVcm* vcm) {
    return vcm->vcmCheckVideoRtcpCapAttrs(mcap_id, sdp_pair, level, payload_number, call_handle);
  });
}

void vcmTxSetAddress(vcm_media_cap_name_t mcap_id, uint16_t group_id, uint16_t stream_id, uint32_t call_handle,
                     const zpr_ip_addr_t* remote_addr, uint16_t remote_port) {
  // Nothing reports back whether the new remote address was taken; with nothing registered the
  // call is simply dropped.
  forward([&](TOVAKVcm* vcm) {
    vcm->vcmTxSetAddress(mcap_id, group_id, stream_id, call_handle, remote_addr, remote_port);
  });
}
