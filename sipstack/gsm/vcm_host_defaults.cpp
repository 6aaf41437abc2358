// Weak host media functions (vcm.h): what the stack gets from a host that has registered no
// media, so that it links and runs without the softphone service. Opens and starts fail (-1),
// ports are never allocated, queries answer 0 or false, everything else does nothing. The
// softphone service's media binding defines the same functions.

#include "sipstack/gsm/vcm.h"

#define ZPR_WEAK __attribute__((weak))

ZPR_WEAK short vcmRxOpen(vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t, uint16_t, const zpr_ip_addr_t*, uint8_t,
                         int*) {
  return -1;
}
ZPR_WEAK short vcmTxOpen(vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t) { return -1; }
ZPR_WEAK void vcmRxAllocPort(vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t, uint8_t, uint16_t, int*) {}
ZPR_WEAK void vcmRxReleasePort(vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t, int) {}
ZPR_WEAK void vcmRxUpdatePacketPeriod(vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t, int, int) {}
ZPR_WEAK int vcmRxStart(vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t, vcm_media_payload_type_t,
                        const zpr_ip_addr_t*, uint16_t, vcm_crypto_algorithmID, const vcm_crypto_key_t*,
                        const vcm_attrs_t*) {
  return -1;
}
ZPR_WEAK int vcmTxStart(vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t, vcm_media_payload_type_t, short,
                        const zpr_ip_addr_t*, uint16_t, const zpr_ip_addr_t*, uint16_t, vcm_crypto_algorithmID,
                        const vcm_crypto_key_t*, const vcm_attrs_t*) {
  return -1;
}
ZPR_WEAK void vcmRxClose(vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t) {}
ZPR_WEAK void vcmTxClose(vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t) {}
ZPR_WEAK void vcmRxDestroy(vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t, int) {}
ZPR_WEAK void vcmTxDestroy(vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t, int) {}
ZPR_WEAK void vcmTxSetAddress(vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t, const zpr_ip_addr_t*, uint16_t) {}
ZPR_WEAK uint8_t vcmIsNewPortNeeded(vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t, uint8_t) { return 0; }
ZPR_WEAK void vcmUpdateVideoTxBandwidth(vcm_media_cap_name_t, uint32_t, int) {}
ZPR_WEAK void vcmUpdateVideoAvailable(uint16_t, uint32_t, uint8_t) {}
ZPR_WEAK void vcmRemoveBandwidth(uint32_t) {}
ZPR_WEAK void vcmSetRtcpDscp(uint16_t, int) {}
ZPR_WEAK void vcmSetRtpTos(uint16_t, int) {}
ZPR_WEAK void vcmToneStart(vcm_tones_t, short, uint32_t, uint16_t, uint16_t, uint16_t) {}
ZPR_WEAK void vcmToneStartWithSpeakerAsBackup(vcm_tones_t, short, uint32_t, uint16_t, uint16_t, uint16_t) {}
ZPR_WEAK void vcmToneStop(vcm_tones_t, uint16_t, uint16_t, uint32_t) {}
ZPR_WEAK void vcmControlRinger(vcm_ring_mode_t, short, uint32_t) {}
ZPR_WEAK void vcmEnableSidetone(uint8_t) {}
ZPR_WEAK int vcmGetILBCMode() { return -1; }
ZPR_WEAK int vcmGetPreferredCodecType(const int*, int, const int*, int) { return 0; }
ZPR_WEAK void vcmPopulateAttribs(vcm_media_cap_name_t, void*, int, uint32_t, uint16_t, uint8_t, int, uint32_t,
                                 const unsigned char*) {}
ZPR_WEAK uint8_t vcmCheckAttribs(vcm_media_cap_name_t, uint32_t, void*, int, int, void**, int, uint32_t) { return 0; }
ZPR_WEAK void vcmFreeMediaPtr(void*) {}
ZPR_WEAK int vcmGetBandwidth(vcm_media_cap_name_t, uint8_t, int*, int) { return 0; }
ZPR_WEAK void vcmInit() {}
ZPR_WEAK void vcmUnload() {}
ZPR_WEAK int vcmGetAudioCodecList(int) { return 0; }
ZPR_WEAK int vcmGetVideoCodecList(int) { return 0; }
ZPR_WEAK uint8_t vcmIsNativeSecureVideoSupported() { return 0; }
ZPR_WEAK int vcmGetVideoMaxSupportedPacketizationMode(int) { return 0; }
ZPR_WEAK int vcmGetVideoMaxSupportedProfile(int) { return 0; }
ZPR_WEAK int vcmGetRtpStats(vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t, char*, char*) { return -1; }
ZPR_WEAK boolean vcmAllocateBandwidth(uint32_t, int) { return FALSE; }
ZPR_WEAK void vcmActivateWlan(boolean) {}
ZPR_WEAK int vcmGetModifiedBandwidthForCall(vcm_media_cap_name_t) { return 0; }
ZPR_WEAK void vcmMediaControl(uint32_t, vcm_media_control_to_encoder_t) {}
ZPR_WEAK int vcmDtmfBurst(int, int, int) { return -1; }
ZPR_WEAK int vcmRxUpdateAudio(vcm_media_cap_name_t, uint16_t, uint16_t, vcm_media_payload_type_t, vcm_crypto_algorithmID,
                              const vcm_crypto_key_t*, const vcm_attrs_t*) {
  return -1;
}
ZPR_WEAK int vcmGetVideoCapabilityRange(int, void*) { return 0; }
ZPR_WEAK int vcmGetVideoCapability(int, void*) { return 0; }
ZPR_WEAK uint8_t vcmIsRTCPFeedbackSupported(unsigned char*) { return 0; }
ZPR_WEAK void vcmPopulateVideoRtcpCapAttrs(vcm_media_cap_name_t, void*, int, uint16_t) {}
ZPR_WEAK uint8_t vcmCheckVideoRtcpCapAttrs(vcm_media_cap_name_t, void*, int, uint16_t, uint32_t) { return 0; }
ZPR_WEAK int platGenerateCryptoRand(uint8_t*, int*) { return 0; }
