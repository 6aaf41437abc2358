#pragma once
// The host's byte order, which the browser pipe's length prefix follows.

#include <mutex>

namespace rivez {

class ILog;

class PlatformUtil {
 public:
  /// True on a big-endian host. Logs "Platform: little-endian" or "Platform: big-endian".
  static bool iAmBigEndian(ILog* log);

  /// The byte order probed once and kept: the first call (from any thread) asks iAmBigEndian
  /// with its log, later calls answer from the kept value. The pipe reader and the pipe
  /// writer each keep one, so each logs the byte order once.
  class ByteOrderOnce {
   public:
    bool isBigEndian(ILog* log) {
      std::call_once(once_, [this, log] { bigEndian_ = iAmBigEndian(log); });
      return bigEndian_;
    }

   private:
    std::once_flag once_;
    bool bigEndian_ = false;
  };
};

}  // namespace rivez
