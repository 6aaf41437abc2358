/*
 * Fills in H.264 limits from a level table, copies codec descriptions and looks up their encoding
 * names.
 */
#include "platform/mediaengine/Codec.h"

#include "platform/mediaengine/ElementTable.h"

namespace Zel {
namespace {

// H.264 Table A-1 for the levels the layer knows: {level, MaxFS, MaxBR (1000 bit/s), MaxMBPS}.
struct LevelRow {
  int level;
  unsigned maxFs, maxBr, maxMbps;
};
constexpr LevelRow kLevels[] = {
    {10, 99, 64, 1485},        {11, 396, 192, 3000},      {12, 396, 384, 6000},
    {13, 396, 768, 11880},     {20, 396, 2000, 11880},    {21, 792, 4000, 19800},
    {22, 1620, 4000, 20250},   {30, 1620, 10000, 40500},  {31, 3600, 14000, 108000},
    {32, 5120, 20000, 216000}, {40, 8192, 20000, 245760}, {41, 8192, 50000, 245760},
    {42, 8704, 50000, 522240}, {50, 22080, 135000, 589824}, {51, 36864, 240000, 983040},
};

}  // namespace

void H264VideoParams::supply_missing_params_from_level() {
  for (const LevelRow& row : kLevels) {
    if (row.level != level) continue;
    // Only zeros are filled: level 31 with max_fs already 8192 keeps 8192, but gets max_br 14000
    // and max_mbps 108000. A level without a row changes nothing.
    if (max_fs == 0) max_fs = row.maxFs;
    if (max_br == 0) max_br = row.maxBr;
    if (max_mbps == 0) max_mbps = row.maxMbps;
    // Comes after max_mbps is settled, so a negotiated rate is taken over as well.
    if (max_smbps == 0) max_smbps = max_mbps;
    return;
  }
}

RefPtr<Codec> Codec::copy() const {
  RefPtr<Codec> c(new Codec(id_, payloadType_, clockRate_, bitrate_));
  // The parameters are cloned, not shared, so changing the copy's limits leaves this codec alone.
  if (videoParams_) c->videoParams_ = videoParams_->copy();
  return c;
}

std::string Codec::get_encoding_name() const {
  if (id_ == CODEC_ID_TELEPHONE_EVENT) return "telephone-event";
  const CodecElements* row = codec_elements(id_);
  return row ? row->encodingName : "";
}

}  // namespace Zel
