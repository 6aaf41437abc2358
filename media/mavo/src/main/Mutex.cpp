#include "media/mavo/src/main/Mutex.h"

namespace NUV {
namespace media {
namespace rtp {

bool Condition::wait(Mutex& mutex, long timeoutMs) {
  if (timeoutMs == -1) {
    g_cond_wait(&cond_, mutex.native());
    return true;
  }
  gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(timeoutMs) * G_TIME_SPAN_MILLISECOND;
  return g_cond_wait_until(&cond_, mutex.native(), deadline);
}

}  // namespace rtp
}  // namespace media
}  // namespace NUV
