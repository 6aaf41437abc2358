/*
 * Keeps what one stream's FEC encoder has to remember between packets in a single plain struct,
 * which free functions take as their first argument. fecEncoderState_fecEncode is the per-packet
 * entry point. The bytes of the FEC packet lie in the caller's fecBuffer while the struct holds
 * only numbers, flags and text, so state and buffer belong together for as long as a group is
 * open. Statistics and bandwidth control are embedded by value, so the struct has no pointers and
 * owns no heap memory. The report code in fecLossStatistics reads the session aggregates to tell
 * whether FEC packets have been sent.
 */
#pragma once
// FEC encoder state of one protected stream: the group under construction, the FEC
// sequence number and SSRC, statistics, importance-based protection, adaptive-mode fields
// and FEC bandwidth control. Not thread-safe: the owner serialises calls.
#include <cstdint>

struct fecEncoderStats {
  uint32_t tooLongPayload;
  uint32_t mediaPayload;
  uint32_t fecPayload;
  uint32_t aggregateMediaPayload;  // session aggregates survive fecEncoderStats_reset
  uint32_t aggregateFecPayload;
  // fecReportStatistics_compareNumberOfFECpacketsSentAndReceived takes growth of this count since
  // the previous interval as proof of sending, so it has to keep rising across a statistics reset.
  uint32_t aggregateFecPackets;
  uint32_t mediaNotCovered;
  uint32_t fecCovering[9];  // FEC packets covering 1..8 media packets, then more than 8
  // txFecStatisticsPrint writes its report here and returns this address, so the text lasts until
  // the next print or until the record goes away. The full report needs about 1060 characters; new
  // rows call for a larger array.
  char printText[1100];
};

struct bandwidthControl {
  bool controlOn;
  uint32_t overheadPercentage;
  int32_t mediaBucket;
  int32_t fecBucket;
  bool fecBandwidthAvailable;
  uint32_t mediumPacketsNoBandwidth;
  uint32_t highPacketsNoBandwidth;
  uint32_t mediumFramesNoBandwidth;
  uint32_t highFramesNoBandwidth;
  uint32_t limitEnforcedCount;
  uint32_t lastOverflow;
  uint32_t totalOverflow;
  bool limitEnforcedNow;
  char printText[750];
};

struct fecEncoderState {
  bool encoderOn;
  bool importanceOn;
  uint16_t mediumProtectionMode;
  uint16_t highProtectionMode;
  bool adaptionEnabled;
  bool adaptionOn;
  float upThreshold;
  float downThreshold;
  uint32_t currentMode;
  float longTermLoss;
  float shortTermLoss;
  bool lossUpdatePerformed;
  bool fecNotReceivedByOtherEnd;
  uint16_t payloadType;
  // The FEC packet's mask has 16 bits counted from the first protected sequence number. A group
  // can therefore span at most 16 consecutive numbers: with base 100, packet 115 still fits and
  // fecCanCover refuses 116.
  uint16_t groupSize;
  uint16_t groupCount;
  // Numbers the FEC packets, not the media, and wraps from 65535 to 0 as RTP sequence numbers do.
  uint16_t fecSequenceNumber;
  bool flushPending;
  bool flushOnMarkerBit;
  uint32_t maxPayloadLength;
  bool protectNext;
  fecEncoderStats encoderStats;
  bandwidthControl bandwidth;
  char printText[500];
  // Selects the FEC packet's header layout. When set, the packet carries fecSsrc as its SSRC and
  // the media SSRC moves to the CSRC entry, four bytes further on. The value must stay the same
  // from createFEC to the last updateFEC of a group, or the media SSRC, mask and payload are
  // looked up at the wrong offsets.
  bool uniqueSsrc;
  uint32_t fecSsrc;
};

constexpr uint32_t FEC_DEFAULT_UNIQUE_SSRC = 0x0FEC;
constexpr int32_t FEC_MEDIA_BUCKET_LIMIT = 28240;

void fecEncoderState_init(fecEncoderState* s, uint16_t payloadType);
void fecEncoderState_reset(fecEncoderState* s);
void fecEncState_startFecEncoding(fecEncoderState* s, uint16_t groupSize, bool uniqueSsrc);
void fecEncState_stopFecEncoding(fecEncoderState* s);
bool fecEncoderState_isEncoderOn(const fecEncoderState* s);
void fecEncState_startUsingImportance(fecEncoderState* s, uint16_t medium, uint16_t high);
void fecEncState_setImportanceProtection(fecEncoderState* s, uint16_t medium, uint16_t high);
bool protectThisPacket(fecEncoderState* s, uint8_t importance);
void fecEncState_flushOnMarkerBit(fecEncoderState* s);
void fecEncState_dontFlushOnMarkerBit(fecEncoderState* s);
void fecEncoderState_setFECWithUniqueSSRC(fecEncoderState* s);
void fecEncoderState_resetFECWithUniqueSSRC(fecEncoderState* s);
bool fecEncoderState_isFECWithUniqueSSRCSet(const fecEncoderState* s);
void fecEncState_enableAdaptiveFecEncoding(fecEncoderState* s);
void fecEncState_disableAdaptiveFecEncoding(fecEncoderState* s);
bool fecEncState_isAdaptionEnabled(const fecEncoderState* s);
bool fecEncoderState_isAdaptionOn(const fecEncoderState* s);
void fecEncState_startAdaptiveFecEncoding(fecEncoderState* s, float up, float down);
void fecEncState_stopAdaptiveFecEncoding(fecEncoderState* s);
float fecEncState_getShortTermLoss(const fecEncoderState* s);
float fecEncState_getLongTermLoss(const fecEncoderState* s);
uint32_t fecEncState_getCurrentMode(const fecEncoderState* s);
bool fecEncState_updateOfLossPerformed(const fecEncoderState* s);
void fecEncState_resetUpdateOfLossPerformed(fecEncoderState* s);
void fecEncoderState_setFECpacketsNotReceivedByOtherEnd(fecEncoderState* s);
bool fecEncoderState_FECpacketsNotReceivedByOtherEnd(const fecEncoderState* s);
void fecEncoderState_setProtectionNeededAndFECBandwidthAvailable(fecEncoderState* s);
/// Per-packet encoding: protects the packet when protectNext is set (creating or updating
/// `fecBuffer`), counts it otherwise. False when a protected packet could not be folded in.
bool fecEncoderState_fecEncode(fecEncoderState* s, uint16_t length, uint8_t importance, bool endOfFrame,
                               const uint8_t* media, uint8_t* fecBuffer);
void fecEncoderState_UpdateForProtectedMedia(fecEncoderState* s, uint16_t length, bool endOfFrame);
void fecEncoderState_UpdateForUnprotectedMedia(fecEncoderState* s, uint16_t length);
void fecEncoderState_UpdateAtSendFecOnWire(fecEncoderState* s);
bool FecEncoderState_shallThrowThisMediaPacket(const fecEncoderState* s);
void fecEncState_enableBandwidthControl(fecEncoderState* s, uint32_t percentage);
void fecEncState_disableBandwidthControl(fecEncoderState* s);
bool fecEncoderState_fecBandwidthAvailable(const fecEncoderState* s);
uint32_t fecEncoderState_getFecOverheadPercentage(const fecEncoderState* s);
void fecEncoderState_updateBandwidthControlDebugCounters(fecEncoderState* s, uint8_t importance, bool endOfFrame);
void bandwidthControl_calculateFecBandwidthUsage(bandwidthControl* b, bool endOfFrame);
void bandwidthControl_resetBuckets_atBandwidthAvailable(bandwidthControl* b);
void bandwidthControl_resetBuckets_atBandwidthNotAvailable(bandwidthControl* b);
void bandwidthControlCounters_reset(bandwidthControl* b);
void fecEncoderStats_init(fecEncoderStats* st);
void fecEncoderStats_reset(fecEncoderStats* st);
void fecEncoderStats_updateForUnprotectedMedia(fecEncoderStats* st, uint16_t length);
const char* fecEncState_print(fecEncoderState* s);
const char* bandwidthControl_print(bandwidthControl* b);
