// Every media enumerator has its number and its printable name; values outside an
// enumeration print that enumeration's fallback text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/src/media/contract/AudioPayloadType.h"
#include "media/src/media/contract/BandwidthReasonEnum.h"
#include "media/src/media/contract/DTMF.h"
#include "media/src/media/contract/Encryption.h"
#include "media/src/media/contract/MediaCodec.h"
#include "media/src/media/contract/MediaError.h"
#include "media/src/media/contract/MediaState.h"
#include "media/src/media/contract/MixMode.h"
#include "media/src/media/contract/MixingPartyType.h"
#include "media/src/media/contract/RingMode.h"
#include "media/src/media/contract/ToneDirection.h"
#include "media/src/media/contract/ToneType.h"
#include "media/src/media/contract/VideoStreamTypeEnum.h"

namespace {

using namespace nuv::ecc;

// Stores enumerators as int, so that one table type serves all the enumerations. Keeping the
// compiled enumerator beside the expected number makes an inserted or reordered enumerator fail
// the test.
struct NameCase {
  int enumerator;  // as compiled
  int value;       // the number it must have
  const char* name;
};

// Enum appears only in the casts, so it cannot be deduced and each caller has to name it; ToString
// is deduced from the function passed in. The helper checks every listed value first and then the
// values that should have no name.
template <typename Enum, typename ToString>
void expectNames(const std::vector<NameCase>& cases, ToString toString,
                 const std::vector<int>& outside, const std::string& fallback) {
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value, c.enumerator);
    // Looks the name up by the expected number and not by the compiled enumerator, so number and
    // text are checked independently. The comparison is by content only because toString returns a
    // std::string; two plain character pointers would be compared by address.
    EXPECT_EQ(c.name, toString(static_cast<Enum>(c.value)));
  }
  for (int value : outside) {
    // Shows the offending number on failure, as these values have no name to print.
    SCOPED_TRACE(value);
    EXPECT_EQ(fallback, toString(static_cast<Enum>(value)));
  }
}

// The numbers have gaps, and the outside values sit at their edges: 9 and 10, 13 and 14, 17 and
// 37, 42 and 103, along with values below 2 and above 105. A name assigned one place too far would
// be caught there.
TEST(MediaEnumNames, AudioPayloadTypeIsSparseAndUnknownOutside) {
  expectNames<AudioPayloadType::PayloadType>(
      {{AudioPayloadType::G711ALAW64K, 2, "G711ALAW64K"},
       {AudioPayloadType::G711ALAW56K, 3, "G711ALAW56K"},
       {AudioPayloadType::G711ULAW64K, 4, "G711ULAW64K"},
       {AudioPayloadType::G711ULAW56K, 5, "G711ULAW56K"},
       {AudioPayloadType::G722_64K, 6, "G722_64K"},
       {AudioPayloadType::G722_56K, 7, "G722_56K"},
       {AudioPayloadType::G722_48K, 8, "G722_48K"},
       {AudioPayloadType::G729, 11, "G729"},
       {AudioPayloadType::G729ANNEXA, 12, "G729ANNEXA"},
       {AudioPayloadType::G729ANNEXB, 15, "G729ANNEXB"},
       {AudioPayloadType::G729ANNEXAWANNEXB, 16, "G729ANNEXAWANNEXB"},
       {AudioPayloadType::RFC2833, 38, "RFC2833"},
       {AudioPayloadType::ILBC20, 39, "ILBC20"},
       {AudioPayloadType::ILBC30, 40, "ILBC30"},
       {AudioPayloadType::ISAC, 41, "ISAC"},
       {AudioPayloadType::G7221_32K, 104, "G7221_32K"},
       {AudioPayloadType::G7221_24K, 105, "G7221_24K"}},
      AudioPayloadType::toString, {0, 1, 9, 10, 13, 14, 17, 37, 42, 103, 106, -1}, "Unknown");
}

TEST(MediaEnumNames, MediaCodecPrintsUnknownWithTheNumber) {
  const std::vector<NameCase> cases = {
      {MediaCodec::G711, 1, "G711"},         {MediaCodec::G729A, 2, "G729A"},
      {MediaCodec::G729B, 3, "G729B"},       {MediaCodec::LINEAR, 4, "LINEAR"},
      {MediaCodec::G722, 5, "G722"},         {MediaCodec::iLBC, 6, "iLBC"},
      {MediaCodec::iSAC, 7, "iSAC"},         {MediaCodec::G7221_24, 8, "G7221_24"},
      {MediaCodec::G7221_32, 9, "G7221_32"}, {MediaCodec::H264, 10, "H264"},
  };
  // The fallback text contains the number, so no single string fits all outside values. The list
  // of them is therefore empty, the fallback passed here goes unused, and the separate checks
  // below take over.
  expectNames<MediaCodec::MediaCodecType>(cases, MediaCodec::toString, {}, "");
  // NONE is a real enumerator but has no name of its own, so it prints like an unknown value.
  EXPECT_EQ("Unknown 0", MediaCodec::toString(MediaCodec::NONE));
  EXPECT_EQ("Unknown 11", MediaCodec::toString(static_cast<MediaCodec::MediaCodecType>(11)));
  // The sign is kept in the text, so a negative number is not printed as a large unsigned one.
  EXPECT_EQ("Unknown -3", MediaCodec::toString(static_cast<MediaCodec::MediaCodecType>(-3)));
}

TEST(MediaEnumNames, ToneTypeIsEmptyOutside) {
  // The position in this array is the tone's number, so the order matters: leaving out one name
  // would shift all those after it.
  const char* names[] = {"INSIDE_DIAL_TONE", "OUTSIDE_DIAL_TONE", "LINE_BUSY_TONE",
                         "ALERTING_TONE", "BUSY_VERIFY_TONE", "STUTTER_TONE", "MSG_WAITING_TONE",
                         "REORDER_TONE", "CALL_WAITING_TONE", "CALL_WAITING_2_TONE",
                         "CALL_WAITING_3_TONE", "CALL_WAITING_4_TONE", "HOLD_TONE",
                         "CONFIRMATION_TONE", "PERMANENT_SIGNAL_TONE", "REMINDER_RING_TONE",
                         "NO_TONE", "ZIP_ZIP", "ZIP", "BEEP_BONK", "RECORDERWARNING_TONE",
                         "RECORDERDETECTED_TONE", "MONITORWARNING_TONE", "SECUREWARNING_TONE",
                         "NONSECUREWARNING_TONE"};
  std::vector<NameCase> cases;
  // The index fills both number fields, which makes the helper's number check trivially true here.
  // What is tested is the name at each position, from 0 to 24.
  for (int i = 0; i < 25; ++i) cases.push_back({i, i, names[i]});
  expectNames<ToneType::Tone>(cases, ToneType::toString, {-1, 25}, "");
  // These compare real enumerators with their numbers, which the generated table above cannot do.
  // NO_TONE is a named value in the middle of the range, not the fallback.
  EXPECT_EQ(16, ToneType::NO_TONE);
  EXPECT_EQ(20, ToneType::RECORDERWARNING_TONE);
  EXPECT_EQ(24, ToneType::NONSECUREWARNING_TONE);
}

TEST(MediaEnumNames, ToneDirectionDtmfMixingAreEmptyOutside) {
  // Numbering starts at 1, so 0 counts as outside. PLAY_TONE_UNKNOWN is an ordinary enumerator
  // with value 4 and prints its name, whereas a value with no enumerator prints an empty string.
  expectNames<ToneDirection::Direction>({{ToneDirection::PLAY_TONE_TO_EAR, 1, "PLAY_TONE_TO_EAR"},
                                         {ToneDirection::PLAY_TONE_TO_NET, 2, "PLAY_TONE_TO_NET"},
                                         {ToneDirection::PLAY_TONE_TO_ALL, 3, "PLAY_TONE_TO_ALL"},
                                         {ToneDirection::PLAY_TONE_UNKNOWN, 4, "PLAY_TONE_UNKNOWN"}},
                                        ToneDirection::toString, {0, 5}, "");
  // The digits 0 to 9 equal their own numbers; star, pound, the letters A to D and flash follow as
  // 10 to 16.
  expectNames<DTMF::Digit>(
      {{DTMF::DTMF_0, 0, "DTMF_0"}, {DTMF::DTMF_1, 1, "DTMF_1"}, {DTMF::DTMF_2, 2, "DTMF_2"},
       {DTMF::DTMF_3, 3, "DTMF_3"}, {DTMF::DTMF_4, 4, "DTMF_4"}, {DTMF::DTMF_5, 5, "DTMF_5"},
       {DTMF::DTMF_6, 6, "DTMF_6"}, {DTMF::DTMF_7, 7, "DTMF_7"}, {DTMF::DTMF_8, 8, "DTMF_8"},
       {DTMF::DTMF_9, 9, "DTMF_9"}, {DTMF::DTMF_STAR, 10, "DTMF_STAR"},
       {DTMF::DTMF_POUND, 11, "DTMF_POUND"}, {DTMF::DTMF_A, 12, "DTMF_A"},
       {DTMF::DTMF_B, 13, "DTMF_B"}, {DTMF::DTMF_C, 14, "DTMF_C"}, {DTMF::DTMF_D, 15, "DTMF_D"},
       {DTMF::DTMF_FLASH, 16, "DTMF_FLASH"}},
      DTMF::toString, {-1, 17}, "");
  // UNKNOWN is the name of value 0 here. A number outside the enumeration gives an empty string,
  // so the two cases can be told apart in a log.
  expectNames<MixMode::Mode>({{MixMode::UNKNOWN, 0, "UNKNOWN"},
                              {MixMode::NO_MIX, 1, "NO_MIX"},
                              {MixMode::MIX, 2, "MIX"},
                              {MixMode::RELAY, 3, "RELAY"}},
                             MixMode::toString, {-1, 4}, "");
  // The numbers run from 0 to 4 without a gap, so one value on either side is enough to test the
  // fallback.
  expectNames<MixingPartyType::Type>(
      {{MixingPartyType::PARTY_NONE, 0, "PARTY_NONE"},
       {MixingPartyType::PARTY_LOCAL, 1, "PARTY_LOCAL"},
       {MixingPartyType::PARTY_REMOTE, 2, "PARTY_REMOTE"},
       {MixingPartyType::PARTY_BOTH, 3, "PARTY_BOTH"},
       {MixingPartyType::PARTY_TXBOTH_RXNONE, 4, "PARTY_TXBOTH_RXNONE"}},
      MixingPartyType::toString, {-1, 5}, "");
}

TEST(MediaEnumNames, EncryptionErrorStateRingAreUnknownOutside) {
  // Prints a bare NONE, while the error and state names below carry the name of their class.
  expectNames<Encryption::Algorithm>(
      {{Encryption::NONE, 0, "NONE"}, {Encryption::AES_128_COUNTER, 1, "AES_128_COUNTER"}},
      Encryption::toString, {-1, 2}, "Unknown");
  // The class name is part of the text, which keeps MediaError::NONE distinct from
  // MediaState::NONE when both are printed. The fallback has no such prefix.
  expectNames<MediaError::MediaErrorCode>(
      {{MediaError::NONE, 0, "MediaError::NONE"},
       {MediaError::ALLOCATION_FAILURE, 1, "MediaError::ALLOCATION_FAILURE"},
       {MediaError::INSUFFICIENT_BANDWIDTH, 2, "MediaError::INSUFFICIENT_BANDWIDTH"},
       {MediaError::DEVICE_ERROR, 3, "MediaError::DEVICE_ERROR"},
       {MediaError::DEVICE_NOT_FOUND, 4, "MediaError::DEVICE_NOT_FOUND"},
       {MediaError::INVALID_PORT, 5, "MediaError::INVALID_PORT"},
       {MediaError::INVALID_IP_ADDRESS, 6, "MediaError::INVALID_IP_ADDRESS"},
       {MediaError::PORT_ALLOCATION_FAILURE, 7, "MediaError::PORT_ALLOCATION_FAILURE"},
       {MediaError::INTERNAL_ERROR, 8, "MediaError::INTERNAL_ERROR"}},
      MediaError::toString, {-1, 9}, "Unknown");
  expectNames<MediaState::MediaStateType>(
      {{MediaState::NONE, 0, "MediaState::NONE"},
       {MediaState::ALLOCATED, 1, "MediaState::ALLOCATED"},
       {MediaState::STARTED, 2, "MediaState::STARTED"},
       {MediaState::STOPPED, 3, "MediaState::STOPPED"},
       {MediaState::ERRORSTATE, 4, "MediaState::ERRORSTATE"}},
      MediaState::toString, {-1, 5}, "Unknown");
  // Back to names without a prefix. The values fill 0 to 9, so -1 and 10 are the nearest ones
  // outside.
  expectNames<RingMode::Mode>({{RingMode::INSIDE_RING, 0, "INSIDE_RING"},
                               {RingMode::OUTSIDE_RING, 1, "OUTSIDE_RING"},
                               {RingMode::FEATURE_RING, 2, "FEATURE_RING"},
                               {RingMode::BELLCORE_DR1, 3, "BELLCORE_DR1"},
                               {RingMode::BELLCORE_DR2, 4, "BELLCORE_DR2"},
                               {RingMode::BELLCORE_DR3, 5, "BELLCORE_DR3"},
                               {RingMode::BELLCORE_DR4, 6, "BELLCORE_DR4"},
                               {RingMode::BELLCORE_DR5, 7, "BELLCORE_DR5"},
                               {RingMode::FLASHONLY_RING, 8, "FLASHONLY_RING"},
                               {RingMode::PRECEDENCE_RING, 9, "PRECEDENCE_RING"}},
                              RingMode::toString, {-1, 10}, "Unknown");
}

TEST(MediaEnumNames, BandwidthReasonIsEmptyOutside) {
  // NotSet is a real value and prints its name; the empty string is left for numbers that have no
  // enumerator.
  expectNames<BandwidthReasonEnum::BandwidthReason>(
      {{BandwidthReasonEnum::NotSet, 0, "NotSet"},
       {BandwidthReasonEnum::ClientSpecified, 1, "ClientSpecified"},
       {BandwidthReasonEnum::NetworkAdaptation, 2, "NetworkAdaptation"},
       {BandwidthReasonEnum::LocalSignaling, 3, "LocalSignaling"},
       {BandwidthReasonEnum::RemoteSignaling, 4, "RemoteSignaling"}},
      BandwidthReasonEnum::toString, {-1, 5}, "");
}

TEST(MediaEnumNames, VideoStreamTypeIsEmptyOutside) {
  // Value 2 has no name here, although MediaConfiguration treats any non-zero stream type as
  // presentation. A number that works as a type there can therefore print as an empty string.
  expectNames<VideoStreamTypeEnum::VideoStreamType>(
      {{VideoStreamTypeEnum::Video, 0, "Video"},
       {VideoStreamTypeEnum::Presentation, 1, "Presentation"}},
      VideoStreamTypeEnum::toString, {-1, 2}, "");
}

// The result is 1 when the first tone outranks the second, -1 when the second outranks the first,
// and 0 when they rank alike. Swapping the arguments therefore flips the sign.
TEST(ToneTypePriority, RecorderWarningOutranksEveryOtherToneAndOthersRankAlike) {
  struct Case {
    ToneType::Tone a, b;
    int expected;
  };
  // The enumerator's number plays no part in the ranking: HOLD_TONE is 12 and CALL_WAITING_TONE is
  // 8, yet they tie. Two recorder warnings also tie, so a tone never outranks itself.
  // RECORDERDETECTED_TONE gets no special rank despite its similar name.
  const Case cases[] = {
      {ToneType::RECORDERWARNING_TONE, ToneType::RECORDERWARNING_TONE, 0},
      {ToneType::RECORDERWARNING_TONE, ToneType::INSIDE_DIAL_TONE, 1},
      {ToneType::HOLD_TONE, ToneType::RECORDERWARNING_TONE, -1},
      {ToneType::HOLD_TONE, ToneType::HOLD_TONE, 0},
      {ToneType::HOLD_TONE, ToneType::CALL_WAITING_TONE, 0},
      {ToneType::RECORDERDETECTED_TONE, ToneType::MONITORWARNING_TONE, 0},
  };
  for (const Case& c : cases) {
    // Builds a label such as "HOLD_TONE vs CALL_WAITING_TONE", so a failure names the pair instead
    // of showing only the two results.
    SCOPED_TRACE(ToneType::toString(c.a) + " vs " + ToneType::toString(c.b));
    EXPECT_EQ(c.expected, ToneType::compareTonePriority(c.a, c.b));
  }
}

}  // namespace
