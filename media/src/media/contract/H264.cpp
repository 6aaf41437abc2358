/*
 * Answers two separate lookups on an H.264 level number: its limits, from a map filled once, and
 * its log name, from a table of pairs. The two tables do not cover the same levels, so a level can
 * have limits and still no name. The map is not changed after it is built, so concurrent readers
 * need no lock.
 */
#include "media/src/media/contract/H264.h"

#include <map>

#include "media/src/media/contract/EnumTable.h"

namespace nuv {
namespace ecc {

namespace {

constexpr ValueName kNames[] = {
    {H264::Level_1_0, "Level_1_0"}, {H264::Level_1_1, "Level_1_1"}, {H264::Level_1_2, "Level_1_2"},
    {H264::Level_1_3, "Level_1_3"}, {H264::Level_2_0, "Level_2_0"}, {H264::Level_2_1, "Level_2_1"},
    {H264::Level_2_2, "Level_2_2"}, {H264::Level_3_0, "Level_3_0"}, {H264::Level_3_1, "Level_3_1"},
    {H264::Level_3_2, "Level_3_2"}, {H264::Level_4_0, "Level_4_0"}, {H264::Level_4_1, "Level_4_1"},
};

// H.264 Table A-1: MaxBR (1000 bit/s, the VCL figure), MaxMBPS, MaxFS. Level 1b has no row.
const std::map<H264::LevelType, H264::Level>& levelTable() {
  // The lambda runs once, on the first call, which lets the finished map be const.
  static const std::map<H264::LevelType, H264::Level> table = [] {
    const H264::Level rows[] = {
        {H264::Level_1_0, 64, 1485, 99},         {H264::Level_1_1, 192, 3000, 396},
        {H264::Level_1_2, 384, 6000, 396},       {H264::Level_1_3, 768, 11880, 396},
        {H264::Level_2_0, 2000, 11880, 396},     {H264::Level_2_1, 4000, 19800, 792},
        {H264::Level_2_2, 4000, 20250, 1620},    {H264::Level_3_0, 10000, 40500, 1620},
        {H264::Level_3_1, 14000, 108000, 3600},  {H264::Level_3_2, 20000, 216000, 5120},
        {H264::Level_4_0, 20000, 245760, 8192},  {H264::Level_4_1, 50000, 245760, 8192},
        {H264::Level_4_2, 50000, 522240, 8704},  {H264::Level_5_0, 135000, 589824, 22080},
        {H264::Level_5_1, 240000, 983040, 36864},
    };
    std::map<H264::LevelType, H264::Level> built;
    for (const H264::Level& row : rows) built.emplace(row.level, row);
    return built;
  }();
  return table;
}

// Built at program start so that no caller pays for (or races on) the first look-up.
const bool kTableBuilt = !levelTable().empty();

}  // namespace

// Hands out a copy of the row, not a reference into the table. Level_3_1 gives 3600 macroblocks
// per frame, which is 80 by 45 or 1280x720, and 108000 per second, which is 30 such frames; a
// level of 9 gives nullopt.
std::optional<H264::Level> H264::Level::get(LevelType level) {
  const auto& table = levelTable();
  auto it = table.find(level);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

std::string H264::toString(LevelType value) {
  const char* name = valueName(kNames, value);
  return name != nullptr ? name : "Unknown";
}

}  // namespace ecc
}  // namespace nuv
