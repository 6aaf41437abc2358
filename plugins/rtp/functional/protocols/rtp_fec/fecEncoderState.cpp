// FEC encoder state: group bookkeeping, statistics and FEC bandwidth control.
#include "plugins/rtp/functional/protocols/rtp_fec/fecEncoderState.h"

#include "plugins/rtp/functional/protocols/rtp_fec/fecRFC5109.h"

#include <cstdio>
#include <cstring>

// Keeps the state of an FEC encoder that folds a group of media packets into one FEC packet and
// weighs FEC bytes against media bytes. Protection is armed for one packet at a time; fecEncode
// then starts or extends the FEC packet and updates group, statistics and buckets. A full group
// raises flushPending, and fecEncoderState_UpdateAtSendFecOnWire, called once the FEC packet is
// sent, opens the next group. At the end of a frame the two buckets decide whether FEC has
// bandwidth for what follows.
void fecEncoderState_init(fecEncoderState* s, uint16_t payloadType) {
  memset(s, 0, sizeof *s);
  s->payloadType = payloadType;
  s->adaptionEnabled = true;
  s->currentMode = 0;
  s->bandwidth.fecBandwidthAvailable = true;
}

// Unlike init, this also leaves the payload type at 0 and the adaption and bandwidth flags false,
// so init has to follow where those matter.
void fecEncoderState_reset(fecEncoderState* s) { memset(s, 0, sizeof *s); }

void fecEncState_startFecEncoding(fecEncoderState* s, uint16_t groupSize, bool uniqueSsrc) {
  s->encoderOn = true;
  s->groupSize = groupSize;
  if (uniqueSsrc) {
    s->uniqueSsrc = true;
    s->fecSsrc = FEC_DEFAULT_UNIQUE_SSRC;
  }
  s->maxPayloadLength = 0;
  s->groupCount = 0;
  s->fecSequenceNumber = 0;
  s->flushPending = false;
}

// Importance stays on while its two modes go to 0, so protectThisPacket then refuses each packet
// until new modes are set. Statistics and bandwidth buckets are kept.
void fecEncState_stopFecEncoding(fecEncoderState* s) {
  s->encoderOn = false;
  s->currentMode = 0;
  s->mediumProtectionMode = s->highProtectionMode = 0;
  s->uniqueSsrc = false;
  s->groupSize = s->groupCount = s->fecSequenceNumber = 0;
  s->flushPending = s->flushOnMarkerBit = false;
  s->maxPayloadLength = 0;
}

bool fecEncoderState_isEncoderOn(const fecEncoderState* s) { return s->encoderOn; }

void fecEncState_startUsingImportance(fecEncoderState* s, uint16_t medium, uint16_t high) {
  s->importanceOn = true;
  fecEncState_setImportanceProtection(s, medium, high);
}

void fecEncState_setImportanceProtection(fecEncoderState* s, uint16_t medium, uint16_t high) {
  s->mediumProtectionMode = medium;
  s->highProtectionMode = high;
}

// With importance on, the answer also sets groupSize, the number of packets one FEC packet covers,
// even in the middle of a group. With medium 8 and high 2, a high packet after three medium ones
// makes a group of 4 against a size of 2, so it closes at once. A mode of 0 means no protection.
// True arms nothing: fecEncode goes by protectNext.
bool protectThisPacket(fecEncoderState* s, uint8_t importance) {
  if (!s->importanceOn) return true;
  if (importance == 1)
    s->groupSize = s->mediumProtectionMode;
  else if (importance == 2)
    s->groupSize = s->highProtectionMode;
  else
    return false;
  return s->groupSize != 0;
}

void fecEncState_flushOnMarkerBit(fecEncoderState* s) { s->flushOnMarkerBit = true; }
void fecEncState_dontFlushOnMarkerBit(fecEncoderState* s) { s->flushOnMarkerBit = false; }
void fecEncoderState_setFECWithUniqueSSRC(fecEncoderState* s) { s->uniqueSsrc = true; s->fecSsrc = FEC_DEFAULT_UNIQUE_SSRC; }
void fecEncoderState_resetFECWithUniqueSSRC(fecEncoderState* s) { s->uniqueSsrc = false; s->fecSsrc = 0; }
bool fecEncoderState_isFECWithUniqueSSRCSet(const fecEncoderState* s) { return s->uniqueSsrc; }
void fecEncState_enableAdaptiveFecEncoding(fecEncoderState* s) { s->adaptionEnabled = true; }
void fecEncState_disableAdaptiveFecEncoding(fecEncoderState* s) { s->adaptionEnabled = false; s->adaptionOn = false; }
bool fecEncState_isAdaptionEnabled(const fecEncoderState* s) { return s->adaptionEnabled; }
bool fecEncoderState_isAdaptionOn(const fecEncoderState* s) { return s->adaptionOn; }

void fecEncState_startAdaptiveFecEncoding(fecEncoderState* s, float up, float down) {
  if (!s->adaptionEnabled) return;
  s->adaptionOn = true;
  s->upThreshold = up;
  s->downThreshold = down;
}

void fecEncState_stopAdaptiveFecEncoding(fecEncoderState* s) { s->adaptionOn = false; }
float fecEncState_getShortTermLoss(const fecEncoderState* s) { return s->shortTermLoss; }
float fecEncState_getLongTermLoss(const fecEncoderState* s) { return s->longTermLoss; }
uint32_t fecEncState_getCurrentMode(const fecEncoderState* s) { return s->currentMode; }
bool fecEncState_updateOfLossPerformed(const fecEncoderState* s) { return s->lossUpdatePerformed; }
void fecEncState_resetUpdateOfLossPerformed(fecEncoderState* s) { s->lossUpdatePerformed = false; }
void fecEncoderState_setFECpacketsNotReceivedByOtherEnd(fecEncoderState* s) { s->fecNotReceivedByOtherEnd = true; }
bool fecEncoderState_FECpacketsNotReceivedByOtherEnd(const fecEncoderState* s) { return s->fecNotReceivedByOtherEnd; }
// Holds for one packet: fecEncode clears it after creating or extending the FEC packet, so it is
// set anew before each packet to protect.
void fecEncoderState_setProtectionNeededAndFECBandwidthAvailable(fecEncoderState* s) { s->protectNext = true; }

// Runs before the new verdict is worked out, so a packet is counted under the one in force when it
// arrived. A frame is counted by the importance of its last packet.
void fecEncoderState_updateBandwidthControlDebugCounters(fecEncoderState* s, uint8_t importance, bool endOfFrame) {
  bandwidthControl& b = s->bandwidth;
  if (!s->importanceOn || !b.controlOn || b.fecBandwidthAvailable) return;
  if (importance == 1) {
    b.mediumPacketsNoBandwidth++;
    if (endOfFrame) b.mediumFramesNoBandwidth++;
  } else if (importance == 2) {
    b.highPacketsNoBandwidth++;
    if (endOfFrame) b.highFramesNoBandwidth++;
  }
}

void bandwidthControl_resetBuckets_atBandwidthNotAvailable(bandwidthControl* b) {
  // Takes off the FEC bytes the media has paid for and keeps the rest as debt: at 10 percent, 1000
  // media bytes pay for 100, so a bucket of 150 goes down to 50.
  b->fecBucket -= int32_t(float(b->mediaBucket) * float(b->overheadPercentage) / 100.0f);
  b->mediaBucket = 0;
}

void bandwidthControl_resetBuckets_atBandwidthAvailable(bandwidthControl* b) {
  // Media bytes needed to pay for the FEC bytes: 50 at 10 percent take 500, so a media bucket of
  // 800 keeps 300 as credit.
  float x = float(b->fecBucket) * (100.0f / float(b->overheadPercentage));
  // Unused credit is capped while no FEC bytes are owed; otherwise a long stretch without FEC
  // could pay for a large burst later.
  if (b->fecBucket == 0 && b->mediaBucket > FEC_MEDIA_BUCKET_LIMIT) {
    b->lastOverflow = uint32_t(b->mediaBucket - FEC_MEDIA_BUCKET_LIMIT);
    b->totalOverflow += b->lastOverflow;
    b->limitEnforcedNow = true;
    b->limitEnforcedCount++;
    b->mediaBucket = FEC_MEDIA_BUCKET_LIMIT;
  }
  b->mediaBucket -= int32_t(x);
  b->fecBucket = 0;
}

void bandwidthControl_calculateFecBandwidthUsage(bandwidthControl* b, bool endOfFrame) {
  if (!b->controlOn || !endOfFrame) return;
  b->limitEnforcedNow = false;
  if (b->mediaBucket <= 0) {
    b->fecBandwidthAvailable = true;
    return;
  }
  float ratio = float(b->fecBucket) / float(b->mediaBucket) * 100.0f;
  float p = float(b->overheadPercentage);
  // At 0 percent a FEC bucket of 0 already meets this, so the divisions by the percentage are not
  // reached.
  if (p <= ratio) {
    b->fecBandwidthAvailable = false;
    bandwidthControl_resetBuckets_atBandwidthNotAvailable(b);
    return;
  }
  b->fecBandwidthAvailable = true;
  float x = float(b->fecBucket) * (100.0f / p);
  // A ratio below p already means that x is below the media bucket; only float rounding can say
  // otherwise, and then both buckets are left alone.
  if (x > float(b->mediaBucket)) return;
  bandwidthControl_resetBuckets_atBandwidthAvailable(b);
}

void bandwidthControlCounters_reset(bandwidthControl* b) {
  b->mediumPacketsNoBandwidth = b->highPacketsNoBandwidth = 0;
  b->mediumFramesNoBandwidth = b->highFramesNoBandwidth = 0;
  b->limitEnforcedCount = 0;
}

void fecEncoderState_UpdateForProtectedMedia(fecEncoderState* s, uint16_t length, bool endOfFrame) {
  fecEncoderStats& st = s->encoderStats;
  s->groupCount++;
  if (length > s->maxPayloadLength) s->maxPayloadLength = length;
  st.aggregateMediaPayload += length;
  st.mediaPayload += length;
  if (s->bandwidth.controlOn) s->bandwidth.mediaBucket += length + 12;
  // With a group size of 3 and lengths 100, 160 and 120, the third packet closes the group. With
  // bandwidth control on, the media bucket has then grown by 112 + 172 + 132 = 416, and the FEC
  // bucket grows by 160 + 26 = 186, counted from the longest payload.
  if (!(s->groupCount >= s->groupSize || (endOfFrame && s->flushOnMarkerBit))) return;
  s->flushPending = true;
  st.aggregateFecPayload += s->maxPayloadLength;
  st.fecPayload += s->maxPayloadLength;
  if (s->bandwidth.controlOn) s->bandwidth.fecBucket += int32_t(s->maxPayloadLength + 26);
  st.aggregateFecPackets++;
  // Groups of 1 to 8 packets use entries 0 to 7; longer ones share entry 8.
  st.fecCovering[s->groupCount > 8 ? 8 : s->groupCount - 1]++;
}

void fecEncoderState_UpdateForUnprotectedMedia(fecEncoderState* s, uint16_t length) {
  if (s->bandwidth.controlOn) s->bandwidth.mediaBucket += length + 12;
}

// Must come before the next protected packet. Only a groupCount of 0 makes fecEncode call
// createFEC; otherwise the packet is folded into the FEC packet already sent, and the group can
// close a second time.
void fecEncoderState_UpdateAtSendFecOnWire(fecEncoderState* s) {
  s->fecSequenceNumber++;
  s->flushPending = false;
  s->groupCount = 0;
  s->maxPayloadLength = 0;
}

bool fecEncoderState_fecEncode(fecEncoderState* s, uint16_t length, uint8_t importance, bool endOfFrame,
                               const uint8_t* media, uint8_t* fecBuffer) {
  bool ok = true;
  fecEncoderState_updateBandwidthControlDebugCounters(s, importance, endOfFrame);
  if (!s->protectNext) {
    fecEncoderStats_updateForUnprotectedMedia(&s->encoderStats, length);
    fecEncoderState_UpdateForUnprotectedMedia(s, length);
  } else if (!media || !fecBuffer) {
    ok = false;  // a caller error: nothing to protect with
  } else {
    if (s->groupCount == 0) {
      createFEC(fecBuffer, media, length, uint8_t(s->payloadType), s->fecSequenceNumber, s->uniqueSsrc, s->fecSsrc);
    } else {
      ok = updateFEC(fecBuffer, media, length, s->uniqueSsrc);
    }
    if (ok) fecEncoderState_UpdateForProtectedMedia(s, length, endOfFrame);
    // Cleared also when updateFEC fails, but not after a null pointer. In both cases the packet
    // enters neither statistics nor buckets.
    s->protectNext = false;
  }
  bandwidthControl_calculateFecBandwidthUsage(&s->bandwidth, endOfFrame);
  return ok;
}

bool FecEncoderState_shallThrowThisMediaPacket(const fecEncoderState*) { return false; }

void fecEncState_enableBandwidthControl(fecEncoderState* s, uint32_t percentage) {
  s->bandwidth.controlOn = true;
  s->bandwidth.overheadPercentage = percentage > 100 ? 100 : percentage;
}

void fecEncState_disableBandwidthControl(fecEncoderState* s) { s->bandwidth.controlOn = false; }

bool fecEncoderState_fecBandwidthAvailable(const fecEncoderState* s) {
  return !s->bandwidth.controlOn || s->bandwidth.fecBandwidthAvailable;
}

uint32_t fecEncoderState_getFecOverheadPercentage(const fecEncoderState* s) { return s->bandwidth.overheadPercentage; }

void fecEncoderStats_init(fecEncoderStats* st) { memset(st, 0, sizeof *st); }

// The aggregate totals survive, so they are saved across the memset; the rest counts from zero
// again.
void fecEncoderStats_reset(fecEncoderStats* st) {
  uint32_t media = st->aggregateMediaPayload, fec = st->aggregateFecPayload, packets = st->aggregateFecPackets;
  memset(st, 0, sizeof *st);
  st->aggregateMediaPayload = media;
  st->aggregateFecPayload = fec;
  st->aggregateFecPackets = packets;
}

void fecEncoderStats_updateForUnprotectedMedia(fecEncoderStats* st, uint16_t length) {
  st->mediaNotCovered++;
  st->mediaPayload += length;
  st->aggregateMediaPayload += length;
}

const char* fecEncState_print(fecEncoderState* s) {
  auto onOff = [](bool b) { return b ? "on" : "off"; };
  // The text lives in the state, so a later call overwrites it and the pointer lasts no longer
  // than the state. The encoder mode printed is groupSize, not currentMode.
  snprintf(s->printText, sizeof s->printText,
           "FEC encoder state:\n"
           "  payload type:               %2d\n"
           "  encoder is:                 %s\n"
           "  encoder mode:               %1d\n"
           "  importance is:              %s\n"
           "     medium protection mode:  %1d\n"
           "     high protection mode:    %1d\n"
           "  adaption is:                %3s, %8s\n"
           "     up threshold:            %1.1e\n"
           "     down threshold:          %1.1e\n"
           "  marker bit:                 %s\n",
           s->payloadType, onOff(s->encoderOn), s->groupSize, onOff(s->importanceOn), s->mediumProtectionMode,
           s->highProtectionMode, onOff(s->adaptionOn), s->adaptionEnabled ? "enabled" : "disabled",
           double(s->upThreshold), double(s->downThreshold), onOff(s->flushOnMarkerBit));
  return s->printText;
}

const char* bandwidthControl_print(bandwidthControl* b) {
  // snprintf cuts the text to the size of printText, so it stays terminated whatever the numbers.
  snprintf(b->printText, sizeof b->printText,
           "FEC bandwidth configuration: \n"
           "  bandwidth control is :                                        %s\n"
           "  current FEC overhead percentage:                              %3u\n"
           "FEC bandwidth control counters:\n"
           "  packets of medium importance but no FEC bandwidth available: %10u\n"
           "  frames of medium importance but no FEC bandwidth available:  %10u\n"
           "  packets of high importance but no FEC bandwidth available:   %10u\n"
           "  frames of high importance but no FEC bandwidth available:    %10u\n"
           "  current media bucket (bytes):                                % 10d\n"
           "  current fec bucket (bytes):                                  % 10d\n"
           "  number of times media bucket upper limit enforced:           %10u\n",
           b->controlOn ? "on" : "off", b->overheadPercentage, b->mediumPacketsNoBandwidth, b->mediumFramesNoBandwidth,
           b->highPacketsNoBandwidth, b->highFramesNoBandwidth, b->mediaBucket, b->fecBucket, b->limitEnforcedCount);
  return b->printText;
}
