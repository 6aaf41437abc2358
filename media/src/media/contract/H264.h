#pragma once
// H.264 levels and the limits of each (ITU-T H.264 Table A-1).
//
// LevelType is the level times ten, as profile-level-id carries it. The level table holds the
// rows for levels 1.0 to 5.1 except 1b; toString names only the levels up to 4.1 (4.2, 5.0 and
// 5.1 print "Unknown" although the table holds them).

#include <optional>
#include <string>

namespace nuv {
namespace ecc {

struct H264 {
  enum LevelType : int {  // fixed type: levels from the far end may be any number
    Level_1_0 = 10,
    Level_1_1 = 11,
    Level_1_2 = 12,
    Level_1_3 = 13,
    Level_2_0 = 20,
    Level_2_1 = 21,
    Level_2_2 = 22,
    Level_3_0 = 30,
    Level_3_1 = 31,
    Level_3_2 = 32,
    Level_4_0 = 40,
    Level_4_1 = 41,
    Level_4_2 = 42,
    Level_5_0 = 50,
    Level_5_1 = 51,
  };

  /// One row of the level table.
  struct Level {
    Level(LevelType level, unsigned maxBr, unsigned maxMbps, unsigned maxFs)
        : level(level), maxBr(maxBr), maxMbps(maxMbps), maxFs(maxFs) {}

    /// The table row of that level; none when the table has no such level.
    static std::optional<Level> get(LevelType level);

    LevelType level;
    unsigned maxBr;    // 1000 bit/s
    unsigned maxMbps;  // macroblocks per second
    unsigned maxFs;    // macroblocks per frame
  };

  /// "Level_1_0" … "Level_4_1"; "Unknown" for every other value.
  static std::string toString(LevelType value);
};

}  // namespace ecc
}  // namespace nuv
