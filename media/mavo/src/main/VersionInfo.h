#pragma once
// The engine's version record: its own four numbers (the build's) and the media layer's.

#include <string>

namespace NUV {
namespace media {

class VersionInfo {
 public:
  static constexpr int kMajor = 1;
  static constexpr int kMinor = 0;
  static constexpr int kPatch = 0;
  static constexpr int kBuild = 1;
  /// Reads the media layer's version (0.0.0.1 when it reports none).
  VersionInfo();
  int zelMajor() const { return zel_[0]; }
  int zelMinor() const { return zel_[1]; }
  int zelPatch() const { return zel_[2]; }
  int zelBuild() const { return zel_[3]; }
  /// The version banner, built once.
  static const std::string& logString();

 private:
  int zel_[4];
};

}  // namespace media
}  // namespace NUV
