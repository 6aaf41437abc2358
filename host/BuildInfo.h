#pragma once
// Texts fixed when the program is built, reported by "init" and "getVersion".

#include <string>

namespace rivez {

class BuildInfo {
 public:
  /// Four decimal numbers joined by dots.
  static std::string productVersion();
  /// The source revision number of the build (decimal digits).
  static std::string buildRevision();
  /// One line naming the product line and its release.
  static std::string systemRelease();
};

}  // namespace rivez
