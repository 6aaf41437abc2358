/*
 * Finds the host's byte order by copying a known 16-bit value into bytes and looking at which half
 * comes first.
 */
#include "host/PlatformUtil.h"

#include <cstdint>
#include <cstring>

#include "host/ILog.h"

namespace rivez {

bool PlatformUtil::iAmBigEndian(ILog* log) {
  const uint16_t probe = 0x0102;
  unsigned char bytes[2];
  std::memcpy(bytes, &probe, sizeof bytes);
  // The high byte 0x01 at the lower address means big-endian.
  if (bytes[0] == 1 && bytes[1] == 2) {
    if (log) log->logInfo("Platform: big-endian");
    return true;
  }
  if (bytes[0] == 2 && bytes[1] == 1) {
    if (log) log->logInfo("Platform: little-endian");
    return false;
  }
  if (log) log->logInfo("ERROR: Endianness=100");
  return true;
}

}  // namespace rivez
