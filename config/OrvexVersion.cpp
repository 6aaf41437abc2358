#include "config/OrvexVersion.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

namespace nuv {
namespace ecc {

namespace {

struct KnownRelease {
  unsigned quozVersion;
  const char* version;
};

// Oldest first.
const KnownRelease kReleases[] = {
    {0x80000, "5.0"}, {0x90000, "6.0"},   {0xA0000, "7.0"},   {0xA0002, "7.1.3"}, {0xB0000, "8.0"},
    {0xC0000, "8.5"}, {0xD0000, "8.6.1"}, {0xD0001, "8.6.2"}, {0xE0000, "9.0"},
};
const char kFirstWexaRelease[] = "8.5";

// Longer components end the splitting, as a fixed 10-byte read buffer would.
const size_t kMaxComponentLength = 9;

std::mutex& mapMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::string, OrvexVersionData>& versionMap() {
  static std::map<std::string, OrvexVersionData> map;
  return map;
}

std::vector<int> components(const std::string& text) {
  std::vector<int> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t dot = text.find('.', start);
    if (dot == std::string::npos) dot = text.size();
    if (dot - start > kMaxComponentLength) break;
    out.push_back(std::atoi(text.substr(start, dot - start).c_str()));
    start = dot + 1;
  }
  return out;
}

}  // namespace

int OrvexVersion::compareVersions(const std::string& a, const std::string& b) {
  if (a == b) return 0;
  const std::vector<int> left = components(a);
  const std::vector<int> right = components(b);
  for (size_t i = 0; i < left.size() && i < right.size(); ++i) {
    if (left[i] > right[i]) return 1;
    if (left[i] < right[i]) return -1;
  }
  return left.size() < right.size() ? -1 : 1;
}

void OrvexVersion::convertQuozVersionToOrvexVersion(unsigned quozVersion, std::string& out) {
  for (const KnownRelease& release : kReleases) {
    if (release.quozVersion == quozVersion) {
      out = release.version;
      return;
    }
  }
  out = quozVersion > kReleases[sizeof kReleases / sizeof kReleases[0] - 1].quozVersion
            ? kReleases[sizeof kReleases / sizeof kReleases[0] - 1].version
            : "";
}

int OrvexVersion::convertOrvexVersionToQuozVersion(const std::string& version, unsigned& out) {
  int result = -1;
  for (size_t i = sizeof kReleases / sizeof kReleases[0]; i-- > 0;) {
    result = compareVersions(version, kReleases[i].version);
    if (result >= 0) {
      out = kReleases[i].quozVersion;
      return result;
    }
  }
  out = kReleases[0].quozVersion;
  return result;
}

void OrvexVersion::addVersion(const std::string& server, const std::string& version) {
  if (server.empty()) return;
  unsigned quozVersion = 0;
  convertOrvexVersionToQuozVersion(version, quozVersion);
  addVersion(server, version, quozVersion);
}

void OrvexVersion::addQuozVersion(const std::string& server, unsigned quozVersion) {
  if (server.empty()) return;
  std::string version;
  convertQuozVersionToOrvexVersion(quozVersion, version);
  addVersion(server, version, quozVersion);
}

void OrvexVersion::addVersion(const std::string& server, const std::string& version,
                              unsigned quozVersion) {
  if (version.empty() || server.empty() || quozVersion == 0) return;
  const bool wexa = compareVersions(version, kFirstWexaRelease) >= 0;
  std::lock_guard<std::mutex> lock(mapMutex());
  auto& map = versionMap();
  auto known = map.find(server);
  if (known != map.end() &&
      (known->second.quozVersion == quozVersion || known->second.version == version))
    return;
  OrvexVersionData& data = map[server];
  data.version = version;
  data.quozVersion = quozVersion;
  data.wexaSupported = wexa;
}

bool OrvexVersion::getOrvexVersionData(const std::string& server, OrvexVersionData& out) {
  std::lock_guard<std::mutex> lock(mapMutex());
  auto known = versionMap().find(server);
  if (known == versionMap().end()) return false;
  out = known->second;
  return true;
}

bool OrvexVersion::getVersion(const std::string& server, std::string& out) {
  OrvexVersionData data;
  const bool known = getOrvexVersionData(server, data);
  out = data.version;
  return known;
}

bool OrvexVersion::getQuozVersion(const std::string& server, unsigned& out) {
  OrvexVersionData data;
  const bool known = getOrvexVersionData(server, data);
  out = data.quozVersion;
  return known;
}

bool OrvexVersion::serverSupportWEXA(const std::string& server) {
  OrvexVersionData data;
  return getOrvexVersionData(server, data) ? data.wexaSupported : true;
}

void OrvexVersion::clearForTesting() {
  std::lock_guard<std::mutex> lock(mapMutex());
  versionMap().clear();
}

}  // namespace ecc
}  // namespace nuv
