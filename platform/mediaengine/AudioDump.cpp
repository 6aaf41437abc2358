#include "platform/mediaengine/AudioDump.h"

#include <cstdint>
#include <cstdlib>

#include "platform/mediaengine/Logger.h"

namespace Zel {
namespace {

void put16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

AudioDump::AudioDump(std::string path, int rate) : path_(std::move(path)), rate_(rate) {}

AudioDump::~AudioDump() { close(); }

std::string AudioDump::folder() {
  if (RefPtr<Logger> logger = Logger::the_logger()) {
    std::string dir = logger->get_audio_dump_dir_path();
    if (!dir.empty()) return dir;
  }
  const char* dir = std::getenv("ZEL_AUDIOIO_DUMP_DIR");
  return dir ? dir : "";
}

// RIFF/WAVE with a format chunk of IEEE float (format 3), 32 bits, mono.
void AudioDump::writeHeader() {
  unsigned char h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  const uint32_t data = dataBytes_ > 0xFFFFFFFFull - 36 ? 0xFFFFFFFFu - 36 : static_cast<uint32_t>(dataBytes_);
  put32(h + 4, 36 + data);
  put32(h + 16, 16);                               // fmt chunk size
  put16(h + 20, 3);                                // IEEE float
  put16(h + 22, 1);                                // channels
  put32(h + 24, static_cast<uint32_t>(rate_));     // sample rate
  put32(h + 28, static_cast<uint32_t>(rate_) * 4); // byte rate
  put16(h + 32, 4);                                // block align
  put16(h + 34, 32);                               // bits per sample
  h[36] = 'd';
  h[37] = 'a';
  h[38] = 't';
  h[39] = 'a';
  put32(h + 40, data);
  fseek(file_, 0, SEEK_SET);
  fwrite(h, 1, sizeof h, file_);
  fseek(file_, 0, SEEK_END);
}

void AudioDump::write(const float* samples, size_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (failed_) return;
  if (!file_) {
    file_ = fopen(path_.c_str(), "wb");
    if (!file_) {
      failed_ = true;
      log(LOG_LEVEL_WARNING, "AudioDump", "cannot write the audio dump %s", path_.c_str());
      return;
    }
    writeHeader();
  }
  dataBytes_ += fwrite(samples, sizeof(float), count, file_) * sizeof(float);
  writeHeader();
  fflush(file_);
}

void AudioDump::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (file_) fclose(file_);
  file_ = nullptr;
}

}  // namespace Zel
