/*
 * Creates H.264 codec objects and reads their parameters back. The shorter create overloads fill
 * in defaults and lead to the full one: without a level, the CPU score picks it; without limits,
 * zeros stand for unset. H264AVCCodecImpl::create then checks the limits against the level table,
 * makes the library codec, fills in its video parameters and wraps it. The getters fetch their
 * values from the library codec, so no second copy is kept here.
 */
#include <cmath>
#include <new>

#include "media/mavo/src/main/CodecImpl.h"
#include "media/mavo/src/main/Engine.h"
#include "media/mavo/src/main/MAVOLogger.h"

namespace NUV {
namespace media {
namespace rtp {
namespace {

const char* kFile = "mavo/src/main/CodecImpl";

// H.264 Table A-1: MaxFS (macroblocks), MaxBR of Baseline/Main/Extended (1000 bit/s), MaxMBPS.
constexpr H264LevelRow kLevels[] = {
    {"Level 1.0", 10, 99, 64, 1485},        {"Level 1.1", 11, 396, 192, 3000},
    {"Level 1.2", 12, 396, 384, 6000},      {"Level 1.3", 13, 396, 768, 11880},
    {"Level 2.0", 20, 396, 2000, 11880},    {"Level 2.1", 21, 792, 4000, 19800},
    {"Level 2.2", 22, 1620, 4000, 20250},   {"Level 3.0", 30, 1620, 10000, 40500},
    {"Level 3.1", 31, 3600, 14000, 108000}, {"Level 3.2", 32, 5120, 20000, 216000},
    {"Level 4.0", 40, 8192, 20000, 245760}, {"Level 4.1", 41, 8192, 50000, 245760},
};
// Stops the build when a row is added or dropped without this count being adjusted.
static_assert(sizeof kLevels / sizeof kLevels[0] == 12, "twelve levels");

// Returns a pointer into the static table, or null for a number without a row, such as 14 or 0.
// Callers deal with 0, meaning no level, before they get here.
const H264LevelRow* findLevel(H264Level level) {
  for (const H264LevelRow& row : kLevels)
    if (row.level == level) return &row;
  return nullptr;
}

RefPtr<Zel::H264VideoParams> paramsOf(CodecImpl* codec) {
  RefPtr<Zel::Codec> lib = codec->getImpl();
  return lib ? lib->get_video_params().cast_dynamic<Zel::H264VideoParams>() : RefPtr<Zel::H264VideoParams>();
}

}  // namespace

// The count pointer is written without a test and must not be null. The returned rows are static
// and stay valid for the life of the program.
const H264LevelRow* h264LevelTable(size_t* count) {
  *count = sizeof kLevels / sizeof kLevels[0];
  return kLevels;
}

// The limits may raise what a level allows but not lower it, and a limit of 0 counts as unset. At
// level 31 a maxFs of 1620 is refused because the row has 3600, while 3600 or 5120 passes.
bool checkLevelParams(H264Level maxLevel, unsigned maxFs, unsigned maxBr, unsigned maxMbps,
                      unsigned packetizationMode, MAVOError* error) {
  MAVO_TRACE(5, error, "maxLevel=%d, maxFs=%u, maxBr=%u, maxMbps=%u, packetizationMode=%u", maxLevel, maxFs, maxBr,
             maxMbps, packetizationMode);
  // With level 0, create leaves the library codec's video parameters alone. The other arguments
  // then have no effect, and even the packetization mode goes unchecked.
  if (maxLevel == 0) {
    MAVO_RETURN_TRACE(5, true, "");
    return true;
  }
  const H264LevelRow* row = findLevel(maxLevel);
  if (!row) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "maxLevel %d is invalid", maxLevel);
    MAVO_RETURN_TRACE(5, false, "");
    return false;
  }
  // The checks go on after a failure, so each bad value is reported through MAVO_FAIL and not just
  // the first.
  bool ok = true;
  if (maxFs && maxFs < row->maxFs) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "Max-fs %u is too low for %s", maxFs, row->name);
    ok = false;
  }
  if (maxBr && maxBr < row->maxBr) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "Max-br %u is too low for %s", maxBr, row->name);
    ok = false;
  }
  if (maxMbps && maxMbps < row->maxMbps) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "Max-mbps %u is too low for %s", maxMbps,
              row->name);
    ok = false;
  }
  // Mode 0 (single NAL unit) and mode 1 (non-interleaved) pass; the interleaved mode 2 does not.
  if (packetizationMode > 1) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "packetizationMode %u is not supported",
              packetizationMode);
    ok = false;
  }
  MAVO_RETURN_TRACE(ok ? 5 : 2, ok, "");
  return ok;
}

SharedPtr<H264AVCCodecImpl> H264AVCCodecImpl::create(int payloadType, H264Level maxLevel, unsigned maxFs,
                                                     unsigned maxBr, unsigned maxMbps, unsigned packetizationMode,
                                                     unsigned maxRcmdNaluSize,
                                                     const std::vector<VideoResolution>* resolutions, MAVOError* error) {
  MAVO_TRACE(4, error,
             "payloadType=%d, maxlevel=%d, maxFs=%u, maxBr=%u, maxMbps=%u, packetizationMode=%u, maxRcmdNaluSize=%u, "
             "videoResolutions=%p",
             payloadType, maxLevel, maxFs, maxBr, maxMbps, packetizationMode, maxRcmdNaluSize,
             static_cast<const void*>(resolutions));
  // Checked before anything is allocated. Later code relies on it: past this point maxLevel is
  // either 0 or has a row in the table.
  if (!checkLevelParams(maxLevel, maxFs, maxBr, maxMbps, packetizationMode, error)) {
    MAVO_RETURN_TRACE(2, static_cast<const void*>(nullptr), "checkLevelParams() returned false");
    return SharedPtr<H264AVCCodecImpl>();
  }
  RefPtr<Zel::Codec> lib = createImpl(CODEC_TYPE_H264, payloadType, error);
  if (!lib) {
    MAVO_RETURN_TRACE(2, static_cast<const void*>(nullptr), "failure, impl is null");
    return SharedPtr<H264AVCCodecImpl>();
  }
  // Stays 0 when there is no level or no resolution list.
  int minSendBitrate = 0;
  if (maxLevel != 0) {
    RefPtr<Zel::H264VideoParams> params(new Zel::H264VideoParams());
    params->constrained = params->redundant_pic_cap = params->sprop_in_band = false;
    params->level = maxLevel;
    params->max_br = maxBr;
    params->max_fs = maxFs;
    params->max_mbps = maxMbps;
    params->max_smbps = maxMbps;
    if (resolutions && !resolutions->empty()) {
      std::string text = "Codec resolutions:";
      Zel::FormatSpecList specs;
      for (const VideoResolution& r : *resolutions) {
        // One bad entry fails the whole creation, and the RefPtrs release what was built so far.
        // The bounds are inclusive: 4096x2048 is accepted, while 4097 wide or 0 high is not.
        if (r.width == 0 || r.width > 4096 || r.height == 0 || r.height > 2048) {
          MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER,
                    "Invalid format dimensions width=%u height=%u", r.width, r.height);
          MAVO_RETURN_TRACE(2, static_cast<const void*>(nullptr), "");
          return SharedPtr<H264AVCCodecImpl>();
        }
        // The pixel rate in single precision, the factor in double, as the rate model has it.
        float pixelsPerSecond = static_cast<float>(r.width) * static_cast<float>(r.height) * 30.0f;
        double x = pixelsPerSecond * 0.041;
        // Keeps the lowest rate over all resolutions, rounded up; 0 marks that none has been seen
        // yet. For 352x288, 3041280 pixels per second give 124692.48, stored as 124693. If 176x144
        // follows, its 31173.12 is lower and the result becomes 31174.
        if (minSendBitrate == 0 || minSendBitrate > x) minSendBitrate = static_cast<int>(std::ceil(x));
        std::string piece = ScopedLog::formatString(" %ux%u", r.width, r.height);
        text += piece;
        specs.emplace_back(r.width, r.height, 0, 0, piece);
      }
      params->format_specs = specs;
      MAVO_INFO("%s", text.c_str());
    }
    // An unset bit rate limit is taken from the level's row before the library fills in missing
    // values, so level 31 yields 14000, in units of 1000 bit/s. findLevel cannot return null here,
    // since checkLevelParams has refused unknown levels.
    if (maxBr == 0) params->max_br = findLevel(maxLevel)->maxBr;
    params->supply_missing_params_from_level();
    params->packetization_mode = packetizationMode;
    params->max_rcmd_nalu_size = maxRcmdNaluSize;
    lib->set_video_params(params);
  }
  // The nothrow form returns null instead of throwing, so running out of memory reaches the caller
  // as MAVO_NO_MEMORY like the other failures.
  H264AVCCodecImpl* impl = new (std::nothrow) H264AVCCodecImpl(lib);
  if (!impl) {
    MAVO_FAIL(error, MAVO_NO_MEMORY, 0, "No memory to create codec");
    MAVO_RETURN_TRACE(2, static_cast<const void*>(nullptr), "codec");
    return SharedPtr<H264AVCCodecImpl>();
  }
  impl->setMinRequiredSendBitrate(minSendBitrate);
  MAVO_RETURN_TRACE(4, static_cast<const void*>(impl), "codec");
  return SharedPtr<H264AVCCodecImpl>(impl);
}

SharedPtr<H264AVCCodec> H264AVCCodec::create(unsigned payloadType, H264Level maxLevel, unsigned maxFs, unsigned maxBr,
                                             unsigned maxMbps, unsigned packetizationMode, unsigned maxRcmdNaluSize,
                                             const std::vector<VideoResolution>* resolutions, MAVOError* error) {
  MAVO_TRACE(5, error,
             "payloadType=%u, maxLevel=%d, maxFs=%u, maxBr=%u, maxMbps=%u, packetizationMode=%u, maxRcmdNaluSize=%u, "
             "videoResolutions=%p",
             payloadType, maxLevel, maxFs, maxBr, maxMbps, packetizationMode, maxRcmdNaluSize,
             static_cast<const void*>(resolutions));
  return SharedPtr<H264AVCCodec>(H264AVCCodecImpl::create(static_cast<int>(payloadType), maxLevel, maxFs, maxBr, maxMbps,
                                                          packetizationMode, maxRcmdNaluSize, resolutions, error));
}

SharedPtr<H264AVCCodec> H264AVCCodec::create(unsigned payloadType, H264Level maxLevel, MAVOError* error) {
  MAVO_TRACE(5, error, "payloadType=%u, maxLevel=%d", payloadType, maxLevel);
  // The zeros make checkLevelParams skip the limit tests, leaving only the level itself to be
  // verified. Packetization mode becomes 0, and the null list means no format specs and no minimum
  // send bitrate.
  return create(payloadType, maxLevel, 0, 0, 0, 0, 0, nullptr, error);
}

// Picks the level from the CPU score, a higher score giving a higher level: 0-29 gives 1.3, 30-74
// gives 2.2, 75-149 gives 3.0 and 150 upwards gives 3.1.
SharedPtr<H264AVCCodec> H264AVCCodec::create(unsigned payloadType, MAVOError* error) {
  MAVO_TRACE(5, error, "payloadType=%u", payloadType);
  int score = Engine::getCPUScore();
  MAVO_DEBUG("cpuScore is %d.", score);
  if (score == -1)
    MAVO_DEBUG("Creating a codec at the default profile level.");
  else
    MAVO_DEBUG("Determining an appropriate codec profile level, given a CPU score of %d", score);
  H264Level level;
  // A negative score, such as the -1 logged above as the default case, shares the top branch, so
  // an unknown CPU gets level 3.1 and not the lowest one. At the upper edge, 149 still gives 3.0
  // and 150 gives 3.1.
  if (score < 0 || score > 149) {
    level = 31;
    MAVO_DEBUG("Creating codec with profile level 3.1");
  } else if (score >= 75) {
    level = 30;
    MAVO_DEBUG("Creating codec with profile level 3.0");
  } else if (score >= 30) {
    level = 22;
    MAVO_DEBUG("Creating codec with profile level 2.2");
  } else {
    level = 13;
    MAVO_DEBUG("Creating codec with profile level 1.3");
  }
  return create(payloadType, level, error);
}

SharedPtr<H264AVCCodec> H264AVCCodec::create(MAVOError* error) {
  MAVO_TRACE_NOARGS(5, error);
  // The full overload casts the payload type to int, so this value reaches
  // H264AVCCodecImpl::create as -1.
  return create(0xFFFFFFFFu, error);
}

#define H264_GETTER(name, field, type)                                  \
  type H264AVCCodecImpl::name() {                                       \
    MAVO_TRACE_NOARGS(4, nullptr);                                      \
    RefPtr<Zel::H264VideoParams> params = paramsOf(this);               \
    type value = params ? static_cast<type>(params->field) : type();    \
    MAVO_RETURN_TRACE(4, static_cast<unsigned>(value), "");             \
    return value;                                                       \
  }
H264_GETTER(getMaxLevel, level, H264Level)
H264_GETTER(getMaxBr, max_br, unsigned)
H264_GETTER(getMaxFs, max_fs, unsigned)
H264_GETTER(getMaxMbps, max_mbps, unsigned)
H264_GETTER(getPacketizationMode, packetization_mode, unsigned)
H264_GETTER(getMaxRcmdNaluSize, max_rcmd_nalu_size, unsigned)
#undef H264_GETTER

}  // namespace rtp
}  // namespace media
}  // namespace NUV
