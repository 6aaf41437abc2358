#include "media/src/media/providers/MavoAudioCodecSelector.h"

#include "media/src/media/contract/AudioPayloadType.h"
#include "media/src/media/providers/ProviderLog.h"

namespace nuv {
namespace ecc {

using namespace providerlog;
using namespace NUV::media::rtp;

namespace {

struct Row {
  int payloadType;
  int codec;
  int kbps;
  const char* label;
};

constexpr Row kRows[] = {
    {AudioPayloadType::G711ALAW64K, CODEC_TYPE_PCMA, 64, "G711 (a-law) : "},
    {AudioPayloadType::G711ALAW56K, CODEC_TYPE_PCMA, 56, "G711 (a-law) : "},
    {AudioPayloadType::G711ULAW64K, CODEC_TYPE_PCMU, 64, "G711 (u-law) : "},
    {AudioPayloadType::G711ULAW56K, CODEC_TYPE_PCMU, 56, "G711 (u-law) : "},
    {AudioPayloadType::G722_64K, CODEC_TYPE_G722, 64, "G722 : "},
    {AudioPayloadType::G722_56K, CODEC_TYPE_G722, 56, "G722 : "},
    {AudioPayloadType::G722_48K, CODEC_TYPE_G722, 48, "G722 : "},
    {AudioPayloadType::G729ANNEXA, CODEC_TYPE_G729A, 8, "G729A : "},
    {AudioPayloadType::G7221_32K, CODEC_TYPE_G7221_32K, 32, "G7221_32K : "},
    {AudioPayloadType::G7221_24K, CODEC_TYPE_G7221_24K, 24, "G7221_24K : "},
};

const Row* rowOf(int payloadType) {
  for (const Row& row : kRows)
    if (row.payloadType == payloadType) return &row;
  return nullptr;
}

void logArguments(int payloadType, int dynamicPayloadType, int packPeriod) {
  MODEL_LOG(ecc(), NUVLogLevel_Debug,
            "payloadType=" << payloadType << ", dynamicPayloadType=" << dynamicPayloadType
                           << ", packPeriod=" << packPeriod);
}

// Numbers outside the enumeration's range never pass through it.
std::string nameOf(int payloadType) {
  if (payloadType < 0 || payloadType > 127) return "Unknown";
  return AudioPayloadType::toString(static_cast<AudioPayloadType::PayloadType>(payloadType));
}

}  // namespace

int MavoAudioCodecSelector::select(int payloadType, int dynamicPayloadType, int packPeriod) const {
  logArguments(payloadType, dynamicPayloadType, packPeriod);
  const Row* row = rowOf(payloadType);
  if (row == nullptr) {
    MODEL_LOG(ecc(), NUVLogLevel_Warning, "Unsupported payloadType : " << nameOf(payloadType));
    return kNoCodec;
  }
  MODEL_LOG(ecc(), NUVLogLevel_Debug, row->label << nameOf(payloadType));
  return row->codec;
}

int MavoAudioCodecSelector::getMaxBitrate(int payloadType, int dynamicPayloadType, int packPeriod) {
  logArguments(payloadType, dynamicPayloadType, packPeriod);
  const Row* row = rowOf(payloadType);
  if (row == nullptr) {
    MODEL_LOG(ecc(), NUVLogLevel_Warning, "Unknown payloadType: " << payloadType);
    return 0;
  }
  return row->kbps;
}

}  // namespace ecc
}  // namespace nuv
