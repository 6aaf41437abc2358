// The level table holds exactly the rows of H.264 Table A-1 from 1.0 to 5.1 without 1b; level
// names stop at 4.1.

#include <gtest/gtest.h>

#include "media/src/media/contract/H264.h"

namespace {

using nuv::ecc::H264;

TEST(H264LevelTable, HoldsTableA1RowsForEveryLevelFrom10To51) {
  struct Row {
    int level;
    unsigned maxBr, maxMbps, maxFs;
  };
  // ITU-T H.264 Table A-1: MaxBR (1000 bit/s), MaxMBPS, MaxFS.
  const Row rows[] = {
      {10, 64, 1485, 99},         {11, 192, 3000, 396},       {12, 384, 6000, 396},
      {13, 768, 11880, 396},      {20, 2000, 11880, 396},     {21, 4000, 19800, 792},
      {22, 4000, 20250, 1620},    {30, 10000, 40500, 1620},   {31, 14000, 108000, 3600},
      {32, 20000, 216000, 5120},  {40, 20000, 245760, 8192},  {41, 50000, 245760, 8192},
      {42, 50000, 522240, 8704},  {50, 135000, 589824, 22080}, {51, 240000, 983040, 36864},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.level);
    auto row = H264::Level::get(static_cast<H264::LevelType>(r.level));
    // The row is dereferenced below, so an empty optional has to end the test here instead of
    // merely being recorded as a failure.
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(r.level, row->level);
    EXPECT_EQ(r.maxBr, row->maxBr);
    EXPECT_EQ(r.maxMbps, row->maxMbps);
    EXPECT_EQ(r.maxFs, row->maxFs);
  }
}

TEST(H264LevelTable, HasNoRowFor1bOrOutsideLevels) {
  // The values lie below, between and above the table's levels: 14 and 19 fall between 1.3 and
  // 2.0, and 52 is just past the last row. The lookup must match exactly and not round to a
  // neighbour.
  for (int level : {0, 9, 14, 19, 23, 33, 43, 52, 60, -1}) {
    SCOPED_TRACE(level);
    EXPECT_FALSE(H264::Level::get(static_cast<H264::LevelType>(level)).has_value());
  }
}

TEST(H264LevelNames, NamesLevelsUpTo41AndUnknownForTheRest) {
  struct Case {
    int level;
    const char* name;
  };
  // 42, 50 and 51 do have table rows yet print as "Unknown", so the name cannot be used to tell
  // whether a level has limits.
  const Case cases[] = {
      {10, "Level_1_0"}, {11, "Level_1_1"}, {12, "Level_1_2"}, {13, "Level_1_3"},
      {20, "Level_2_0"}, {21, "Level_2_1"}, {22, "Level_2_2"}, {30, "Level_3_0"},
      {31, "Level_3_1"}, {32, "Level_3_2"}, {40, "Level_4_0"}, {41, "Level_4_1"},
      {42, "Unknown"},   {50, "Unknown"},   {51, "Unknown"},   {9, "Unknown"},
      {0, "Unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(c.name, H264::toString(static_cast<H264::LevelType>(c.level)));
  }
}

}  // namespace
