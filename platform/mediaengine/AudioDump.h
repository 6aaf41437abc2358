#pragma once
// One audio dump file: 32-bit float PCM in a WAV container, appended block by block. The header
// is rewritten after every block, so the file is a valid WAV at any moment (a call may end
// without the pipeline ever reaching end-of-stream).
//
// Threading: write() and close() may come from different threads; a mutex orders them.

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/mediaengine/RefPtr.h"

namespace Zel {

class AudioDump : public vry::ObjectBase {
 public:
  /// A dump of `path` (opened at the first block) at `rate` Hz, mono.
  AudioDump(std::string path, int rate);
  ~AudioDump() override;
  /// Appends samples; a file that cannot be opened is reported once and then ignored.
  void write(const float* samples, size_t count);
  void close();
  const std::string& path() const { return path_; }
  /// The dump folder from ZEL_AUDIOIO_DUMP_DIR (through the layer's logger), empty when unset.
  static std::string folder();

 private:
  void writeHeader();

  std::mutex mutex_;
  std::string path_;
  int rate_;
  FILE* file_ = nullptr;
  bool failed_ = false;
  uint64_t dataBytes_ = 0;
};

}  // namespace Zel
