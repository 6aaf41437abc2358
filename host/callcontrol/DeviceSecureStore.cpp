#include "host/callcontrol/DeviceSecureStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/callcontrol/WrapperLog.h"
#include "platform/prefs/Preferences.h"

namespace rivez {

namespace {

const char kTrustList[] = "trust-list.tlv";
const char kCertificate[] = "lsc";
const char kMagic[] = "LSC1";
constexpr size_t kMagicLength = sizeof kMagic - 1;

// Creates the folder and every missing parent, private to the user.
bool makeFolders(const std::string& folder) {
  for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
    const std::string part = at == std::string::npos ? folder : folder.substr(0, at);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (at == std::string::npos) return true;
  }
}

bool writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

DeviceSecureStore::DeviceSecureStore() : DeviceSecureStore(nuv::Preferences::configFolder() + "/devices") {}

DeviceSecureStore::DeviceSecureStore(std::string root) : root_(std::move(root)) {}

bool DeviceSecureStore::isUsableDeviceName(const std::string& deviceName) {
  if (deviceName.empty() || deviceName.size() > 128 || deviceName[0] == '.') return false;
  for (char c : deviceName) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.';
    if (!plain) return false;
  }
  return true;
}

std::string DeviceSecureStore::encodePair(const std::pair<std::string, std::string>& certificateAndKey) {
  const uint32_t length = static_cast<uint32_t>(certificateAndKey.first.size());
  std::string bytes(kMagic, kMagicLength);
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((length >> shift) & 0xFF);
  return bytes + certificateAndKey.first + certificateAndKey.second;
}

bool DeviceSecureStore::decodePair(const std::string& bytes, std::pair<std::string, std::string>& certificateAndKey) {
  if (bytes.size() < kMagicLength + 4 || bytes.compare(0, kMagicLength, kMagic) != 0) return false;
  uint32_t length = 0;
  for (size_t i = 0; i < 4; ++i) length = (length << 8) | static_cast<uint8_t>(bytes[kMagicLength + i]);
  const size_t start = kMagicLength + 4;
  if (length > bytes.size() - start) return false;
  certificateAndKey.first = bytes.substr(start, length);
  certificateAndKey.second = bytes.substr(start + length);
  return true;
}

std::string DeviceSecureStore::fileOf(const std::string& deviceName, const char* name) const {
  return root_ + "/" + deviceName + "/" + name;
}

bool DeviceSecureStore::write(const std::string& deviceName, const char* name, const std::string& bytes) {
  if (!isUsableDeviceName(deviceName)) {
    RIVEZ_LOG(NUVLogLevel_Error, "Secure store: refused device name of " + std::to_string(deviceName.size()) +
                                     " characters; nothing stored");
    return false;
  }
  const std::string folder = root_ + "/" + deviceName;
  if (!makeFolders(folder)) {
    RIVEZ_LOG(NUVLogLevel_Error, "Secure store: cannot make " + folder + ": " + std::strerror(errno));
    return false;
  }
  const std::string path = fileOf(deviceName, name);
  const std::string temporary = path + ".new";
  ::unlink(temporary.c_str());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    RIVEZ_LOG(NUVLogLevel_Error, "Secure store: cannot write " + temporary + ": " + std::strerror(errno));
    return false;
  }
  const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
    RIVEZ_LOG(NUVLogLevel_Error, "Secure store: cannot write " + path + ": " + std::strerror(errno));
    ::unlink(temporary.c_str());
    return false;
  }
  RIVEZ_SAY("Secure store: " + std::string(name) + " of device " + deviceName + " stored (" +
            std::to_string(bytes.size()) + " bytes)");
  return true;
}

std::string DeviceSecureStore::read(const std::string& deviceName, const char* name) {
  if (!isUsableDeviceName(deviceName)) {
    RIVEZ_LOG(NUVLogLevel_Error, "Secure store: refused device name of " + std::to_string(deviceName.size()) +
                                     " characters; nothing loaded");
    return {};
  }
  const std::string path = fileOf(deviceName, name);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno != ENOENT) RIVEZ_LOG(NUVLogLevel_Error, "Secure store: cannot read " + path + ": " + std::strerror(errno));
    return {};
  }
  std::string bytes;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      RIVEZ_LOG(NUVLogLevel_Error, "Secure store: cannot read " + path + ": " + std::strerror(errno));
      bytes.clear();
      break;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

std::string DeviceSecureStore::loadCTL(const std::string& deviceName) {
  std::lock_guard<std::mutex> lock(mutex_);
  return read(deviceName, kTrustList);
}

void DeviceSecureStore::storeCTL(const std::string& deviceName, const std::string& data) {
  std::lock_guard<std::mutex> lock(mutex_);
  write(deviceName, kTrustList, data);
}

std::pair<std::string, std::string> DeviceSecureStore::loadLSC(const std::string& deviceName) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string bytes = read(deviceName, kCertificate);
  std::pair<std::string, std::string> pair;
  if (!bytes.empty() && !decodePair(bytes, pair)) {
    RIVEZ_LOG(NUVLogLevel_Error, "Secure store: the certificate file of device " + deviceName +
                                     " is damaged; the device has no certificate until it enrols again");
    return {};
  }
  return pair;
}

bool DeviceSecureStore::storeLSC(const std::string& deviceName,
                                 const std::pair<std::string, std::string>& certificateAndKey) {
  if (certificateAndKey.first.empty() || certificateAndKey.second.empty()) {
    RIVEZ_LOG(NUVLogLevel_Error, "Secure store: a certificate without its key (or a key without its certificate) "
                                 "is not stored");
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  return write(deviceName, kCertificate, encodePair(certificateAndKey));
}

}  // namespace rivez
