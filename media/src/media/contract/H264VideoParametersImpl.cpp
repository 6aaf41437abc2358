/*
 * Stores the limits of an H.264 stream so that 0 stands for the level's own value. The setters
 * here store their value and then run sanitize over all three limits against the current level's
 * row; the unnormalised getters bring the level's value back by taking the larger of the two. Call
 * setLevel before the limits, since a limit zeroed under one level does not return when the level
 * changes.
 */
#include "media/src/media/contract/H264VideoParametersImpl.h"

#include <algorithm>

namespace nuv {
namespace ecc {

namespace {

// A limit at or below the level's own value says nothing beyond the level: store 0.
uint32_t normalised(uint32_t value, uint32_t levelValue) { return value > levelValue ? value : 0; }

}  // namespace

void H264VideoParametersImpl::setLevel(H264::LevelType level) {
  level_ = level;
  sanitize();
}

void H264VideoParametersImpl::setMaxMbps(uint32_t maxMbps) {
  maxMbps_ = maxMbps;
  sanitize();
}

void H264VideoParametersImpl::setMaxFs(uint32_t maxFs) {
  maxFs_ = maxFs;
  sanitize();
}

void H264VideoParametersImpl::setMaxBr(uint32_t maxBr) {
  maxBr_ = maxBr;
  sanitize();
}

void H264VideoParametersImpl::sanitize() {
  const std::optional<H264::Level> row = H264::Level::get(level_);
  // With no row there is nothing to compare against, so the limits stay as stored.
  if (!row) return;
  maxBr_ = normalised(maxBr_, row->maxBr);
  maxFs_ = normalised(maxFs_, row->maxFs);
  maxMbps_ = normalised(maxMbps_, row->maxMbps);
}

bool H264VideoParametersImpl::isRemoteEndpointMavoBased() const {
  const std::optional<H264::Level> row = H264::Level::get(level_);
  // Works on the normalised value because one above the level survives sanitize: at Level_3_1,
  // 3601 is kept and equals 3600 + 1, while 3600 is stored as 0.
  return row && getMaxFs() == row->maxFs + 1;
}

uint32_t H264VideoParametersImpl::getMaxMbpsUnnormalisedValue() const {
  const std::optional<H264::Level> row = H264::Level::get(level_);
  // At Level_3_0 a stored 0 gives 40500 and a stored 50000 gives 50000; without a row the stored
  // value comes back unchanged.
  return std::max(maxMbps_, row ? row->maxMbps : 0u);
}

uint32_t H264VideoParametersImpl::getMaxFsUnnormalisedValue() const {
  const std::optional<H264::Level> row = H264::Level::get(level_);
  return std::max(maxFs_, row ? row->maxFs : 0u);
}

uint32_t H264VideoParametersImpl::getMaxBrUnnormalisedValue() const {
  const std::optional<H264::Level> row = H264::Level::get(level_);
  return std::max(maxBr_, row ? row->maxBr : 0u);
}

std::string H264VideoParametersImpl::toString() const {
  return "H264VideoParameters: packetization-mode=" + std::to_string(packetizationMode_) +
         " level=" + H264::toString(level_) + " max-mbps=" + std::to_string(maxMbps_) +
         " max-br=" + std::to_string(maxBr_) + " max-fs=" + std::to_string(maxFs_) +
         " max-rcmd-nalu-size=" + std::to_string(maxRcmdNaluSize_);
}

std::ostream& operator<<(std::ostream& out, const H264VideoParametersImpl& parameters) {
  return out << parameters.toString();
}

}  // namespace ecc
}  // namespace nuv
