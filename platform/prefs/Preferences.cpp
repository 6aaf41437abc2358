/*
 * Keeps named texts by reading the whole file for a lookup and rewriting the whole file for a
 * change. Lookups go through readAll() and parse() without the lock, which works because change()
 * swaps in a finished file by rename, so a reader meets either the old content or the new.
 * setString() and remove() both end in change(), which edits the parsed map and writes it back in
 * key order; comment lines and lines without "=" do not survive that.
 */
#include "platform/prefs/Preferences.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace nuv {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Creates every missing folder of the file's path, private to the user.
void makeParents(const std::string& path) {
  // The search starts at 1 to skip the root slash: "/a/b/c" makes "/a" and "/a/b", while "c" is
  // left for the caller to create.
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    const std::string folder = path.substr(0, at);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;
  }
}

std::map<std::string, std::string> parse(std::istream& in) {
  std::map<std::string, std::string> entries;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // Only the first "=" splits the line, so a raw "=" in a hand-written value is kept. When a key
    // occurs twice, the later line wins.
    entries[Preferences::unescape(line.substr(0, eq))] = Preferences::unescape(line.substr(eq + 1));
  }
  return entries;
}

// Closes the lock file (and so releases the flock) on every path out.
struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

Preferences::Preferences(std::string path) : path_(std::move(path)) {}

std::string Preferences::defaultPath() { return configFolder() + "/preferences"; }

std::string Preferences::configFolder() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
    return std::string(config) + "/sprocall";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.config/sprocall";
}

std::string Preferences::escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '%': out += "%25"; break;
      case '=': out += "%3D"; break;
      case '\r': out += "%0D"; break;
      case '\n': out += "%0A"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Preferences::unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
        hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::map<std::string, std::string> Preferences::readAll() const {
  std::ifstream in(path_);
  if (!in) return {};
  return parse(in);
}

bool Preferences::getString(const std::string& key, std::string& out) const {
  const auto entries = readAll();
  const auto it = entries.find(key);
  if (it == entries.end()) return false;
  out = it->second;
  return true;
}

bool Preferences::getBool(const std::string& key) const {
  std::string value;
  return getString(key, value) && (value == "true" || value == "1");
}

bool Preferences::setString(const std::string& key, const std::string& value) {
  return change(key, &value);
}

bool Preferences::remove(const std::string& key) { return change(key, nullptr); }

bool Preferences::change(const std::string& key, const std::string* value) {
  makeParents(path_);
  // The lock sits on a file of its own because the rename below replaces the preferences file, and
  // a lock on the replaced one would no longer exclude anybody. Each call opens its own
  // descriptor, so flock also holds apart two threads of one process.
  FdCloser lock{::open((path_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)};
  if (lock.fd < 0) return false;
  while (::flock(lock.fd, LOCK_EX) != 0) {
    if (errno != EINTR) return false;
  }
  auto entries = readAll();
  if (value) {
    auto it = entries.find(key);
    // An unchanged value counts as success without touching the disk, like the removal of a
    // missing key below.
    if (it != entries.end() && it->second == *value) return true;
    entries[key] = *value;
  } else if (entries.erase(key) == 0) {
    return true;
  }
  std::ostringstream text;
  for (const auto& [k, v] : entries) text << escape(k) << '=' << escape(v) << '\n';
  const std::string body = text.str();

  const std::string temp = path_ + ".tmp." + std::to_string(::getpid());
  FdCloser out{::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)};
  if (out.fd < 0) return false;
  size_t written = 0;
  // write() may take only part of the text, so the loop goes on from what was accepted.
  while (written < body.size()) {
    const ssize_t n = ::write(out.fd, body.data() + written, body.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::unlink(temp.c_str());
      return false;
    }
    written += static_cast<size_t>(n);
  }
  // The data is flushed before the rename, so that the final name does not come to point at
  // content that has not reached the disk.
  if (::fsync(out.fd) != 0 || ::rename(temp.c_str(), path_.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace nuv
