#pragma once
// The host's byte order, which the browser pipe's length prefix follows.

namespace rivez {

class ILog;

class PlatformUtil {
 public:
  /// True on a big-endian host. Logs "Platform: little-endian" or "Platform: big-endian".
  static bool iAmBigEndian(ILog* log);
};

}  // namespace rivez
