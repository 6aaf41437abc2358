/*
 * Stands in for the media layer behind TOVAKVcm, so that a test decides what a media call answers
 * and checks how it was called. gmock matches a call against the test's expectations, newest
 * first, and runs the action of the one that fits. Expectations have to be set before the code
 * under test uses the mock, as gmock leaves mixing the two undefined. With no action set, a void
 * call does nothing and a call with a numeric result answers 0. Unmet expectations are reported
 * when the mock is destroyed.
 */
#pragma once
// A gmock TOVAKVcm: the 48 media operations of the stack as mock methods.

#include <gmock/gmock.h>

#include "softphonewrapper/TOVAKVcm.h"

namespace sptest {

// The override on each method ties its parameter list to the interface: if a signature in TOVAKVcm
// changes, this class stops compiling instead of quietly gaining an unrelated overload.
class MockTOVAKVcm : public nuv::ecc::softphone::TOVAKVcm {
 public:
  MOCK_METHOD(void, vcmInit, (), (override));
  MOCK_METHOD(void, vcmUnload, (), (override));
  // The int pointer at index 7, counted from 0, is left untouched by the default action. A test
  // whose code reads it back needs SetArgPointee for that index besides the short it returns.
  MOCK_METHOD(short, vcmRxOpen,
              (vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t, uint16_t, const zpr_ip_addr_t *, uint8_t, int *),
              (override));
  MOCK_METHOD(short, vcmTxOpen, (vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t), (override));
  MOCK_METHOD(void, vcmRxAllocPort, (vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t, uint8_t, uint16_t, int *),
              (override));
  MOCK_METHOD(void, vcmRxReleasePort, (vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t, int), (override));
  MOCK_METHOD(void, vcmRxUpdatePacketPeriod, (vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t, int, int),
              (override));
  MOCK_METHOD(int, vcmRxStart,
              (vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t, vcm_media_payload_type_t, const zpr_ip_addr_t *,
               uint16_t, vcm_crypto_algorithmID, const vcm_crypto_key_t *, const vcm_attrs_t *),
              (override));
  // The payload type is at index 3 here but at index 4 in vcmRxStart, which has an extra uint32_t
  // before it, so matchers can't be copied over by position.
  MOCK_METHOD(int, vcmRxUpdateAudio,
              (vcm_media_cap_name_t, uint16_t, uint16_t, vcm_media_payload_type_t, vcm_crypto_algorithmID,
               const vcm_crypto_key_t *, const vcm_attrs_t *),
              (override));
  // Two pairs of address and uint16_t sit at indexes 6 to 9. A plain value given for an address
  // compares the pointer, so checking the address itself takes a matcher that looks through it.
  MOCK_METHOD(int, vcmTxStart,
              (vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t, vcm_media_payload_type_t, short,
               const zpr_ip_addr_t *, uint16_t, const zpr_ip_addr_t *, uint16_t, vcm_crypto_algorithmID,
               const vcm_crypto_key_t *, const vcm_attrs_t *),
              (override));
  MOCK_METHOD(void, vcmRxClose, (vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t), (override));
  MOCK_METHOD(void, vcmTxClose, (vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t), (override));
  MOCK_METHOD(void, vcmEnableSidetone, (uint8_t), (override));
  MOCK_METHOD(void, vcmToneStart, (vcm_tones_t, short, uint32_t, uint16_t, uint16_t, uint16_t), (override));
  // Mocked apart from vcmToneStart despite the same parameters: an expectation on one is not met
  // by a call to the other.
  MOCK_METHOD(void, vcmToneStartWithSpeakerAsBackup, (vcm_tones_t, short, uint32_t, uint16_t, uint16_t, uint16_t),
              (override));
  MOCK_METHOD(void, vcmToneStop, (vcm_tones_t, uint16_t, uint16_t, uint32_t), (override));
  MOCK_METHOD(void, vcmControlRinger, (vcm_ring_mode_t, short, uint32_t), (override));
  MOCK_METHOD(int, vcmGetAudioCodecList, (int), (override));
  MOCK_METHOD(int, vcmGetVideoCodecList, (int), (override));
  MOCK_METHOD(uint8_t, vcmIsNativeSecureVideoSupported, (), (override));
  MOCK_METHOD(int, vcmGetVideoMaxSupportedPacketizationMode, (int), (override));
  MOCK_METHOD(int, vcmGetVideoMaxSupportedProfile, (int), (override));
  // The buffers at indexes 4 and 5 keep their old contents unless an action writes to them.
  MOCK_METHOD(int, vcmGetRtpStats, (vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t, char *, char *), (override));
  // Unscripted, this answers 0, which a caller reads as false.
  MOCK_METHOD(boolean, vcmAllocateBandwidth, (uint32_t, int), (override));
  MOCK_METHOD(void, vcmRemoveBandwidth, (uint32_t), (override));
  MOCK_METHOD(void, vcmActivateWlan, (boolean), (override));
  // Frees nothing by default, so memory that a test hands out stays the test's to release.
  MOCK_METHOD(void, vcmFreeMediaPtr, (void *), (override));
  MOCK_METHOD(void, vcmMediaControl, (uint32_t, vcm_media_control_to_encoder_t), (override));
  MOCK_METHOD(void, vcmSetRtcpDscp, (uint16_t, int), (override));
  MOCK_METHOD(void, vcmSetRtpTos, (uint16_t, int), (override));
  // SetArgPointee can't write through a void pointer; an action that fills this argument has to
  // cast it to the expected type first.
  MOCK_METHOD(int, vcmGetVideoCapabilityRange, (int, void *), (override));
  MOCK_METHOD(int, vcmGetVideoCapability, (int, void *), (override));
  MOCK_METHOD(uint8_t, vcmCheckAttribs, (vcm_media_cap_name_t, uint32_t, void *, int, int, void **, int, uint32_t),
              (override));
  MOCK_METHOD(int, vcmGetPreferredCodecType, (const int *, int, const int *, int), (override));
  MOCK_METHOD(void, vcmPopulateAttribs,
              (vcm_media_cap_name_t, void *, int, uint32_t, uint16_t, uint8_t, int, uint32_t, const unsigned char *),
              (override));
  MOCK_METHOD(int, vcmDtmfBurst, (int, int, int), (override));
  MOCK_METHOD(int, vcmGetILBCMode, (), (override));
  MOCK_METHOD(void, vcmRxDestroy, (vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t, int), (override));
  MOCK_METHOD(void, vcmTxDestroy, (vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t, int), (override));
  MOCK_METHOD(void, vcmUpdateVideoAvailable, (uint16_t, uint32_t, uint8_t), (override));
  MOCK_METHOD(int, vcmGetBandwidth, (vcm_media_cap_name_t, uint8_t, int *, int), (override));
  MOCK_METHOD(int, vcmGetModifiedBandwidthForCall, (vcm_media_cap_name_t), (override));
  MOCK_METHOD(uint8_t, vcmIsNewPortNeeded, (vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t, uint8_t), (override));
  MOCK_METHOD(uint8_t, vcmIsRTCPFeedbackSupported, (unsigned char *), (override));
  MOCK_METHOD(void, vcmPopulateVideoRtcpCapAttrs, (vcm_media_cap_name_t, void *, int, uint16_t), (override));
  MOCK_METHOD(void, vcmUpdateVideoTxBandwidth, (vcm_media_cap_name_t, uint32_t, int), (override));
  MOCK_METHOD(uint8_t, vcmCheckVideoRtcpCapAttrs, (vcm_media_cap_name_t, void *, int, uint16_t, uint32_t), (override));
  MOCK_METHOD(void, vcmTxSetAddress,
              (vcm_media_cap_name_t, uint16_t, uint16_t, uint32_t, const zpr_ip_addr_t *, uint16_t), (override));
};

}  // namespace sptest
