#include "callcontrol/src/callcontrol/PhoneModelLists.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>

#include "platform/base/Utf8Decoder.h"
#include "platform/logging/NUVLog.h"
#include "platform/prefs/Preferences.h"

namespace nuv {
namespace ecc {

namespace {

NUVLoggerHandle logger() {
  static NUVLoggerHandle handle = NUVLogger_getLogger("nuv.ecc");
  return handle;
}

// Placeholders for a machine without list files: numbered neutral names, so that no entry reads
// like a real product.
constexpr int kSoftClientCount = 11;
constexpr int kOtherNonDeskPhoneCount = 91;
const char kDefaultPersonalCommunicator[] = "Personal communicator model 1";

// A catalogue has a few hundred names; anything far beyond that is not a list file.
constexpr size_t kMaxListFileBytes = 1 << 20;

std::vector<std::string> numbered(const std::string& stem, int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back(stem + std::to_string(i));
  return names;
}

// Where the soft-client list came from, for the note on the first description it does not hold.
enum class Source { kFile, kNoFile, kUnusableFile, kSetInCode };

struct Loaded {
  std::vector<std::string> softClients;
  Source softClientSource = Source::kNoFile;
  std::string personalCommunicator;
  std::vector<std::string> others;
};

// The whole file, or nothing with errno set. Reads one byte beyond the cap, so that the caller
// sees an oversized file.
std::optional<std::string> readCapped(const std::string& path, size_t cap) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text(cap + 1, '\0');
  size_t have = 0;
  while (have < text.size()) {
    const ssize_t n = ::read(fd, &text[have], text.size() - have);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      errno = error;
      return std::nullopt;
    }
    have += static_cast<size_t>(n);
  }
  ::close(fd);
  text.resize(have);
  return text;
}

// The list in the file at path, or nothing when there is no such file or it cannot be used
// (then the built-in list applies; `missing` tells which). Every outcome but a missing file is
// logged.
std::optional<std::vector<std::string>> readListFile(const std::string& path, bool& missing) {
  missing = false;
  std::optional<std::string> text = readCapped(path, kMaxListFileBytes);
  if (!text) {
    missing = errno == ENOENT;
    if (!missing)
      NUV_LOG(logger(), NUVLogLevel_Error,
              "Cannot read model list " + path + ": " + std::strerror(errno) + "; using the built-in list");
    return std::nullopt;
  }
  if (text->size() > kMaxListFileBytes) {
    NUV_LOG(logger(), NUVLogLevel_Error,
            "Model list " + path + " is larger than " + std::to_string(kMaxListFileBytes) +
                " bytes; using the built-in list");
    return std::nullopt;
  }
  std::vector<PhoneModelLists::Problem> problems;
  std::vector<std::string> names = PhoneModelLists::parseList(*text, problems);
  for (const PhoneModelLists::Problem& p : problems)
    NUV_LOG(logger(), NUVLogLevel_Error,
            "Model list " + path + " line " + std::to_string(p.line) + " skipped: " + p.reason);
  NUV_LOG(logger(), NUVLogLevel_Info,
          "Model list " + path + ": " + std::to_string(names.size()) + " model descriptions");
  return names;
}

Loaded load() {
  Loaded l;
  bool missing = false;
  if (auto soft = readListFile(PhoneModelLists::softClientFile(), missing)) {
    l.softClients = std::move(*soft);
    l.softClientSource = Source::kFile;
  } else {
    l.softClients = numbered("Soft client model ", kSoftClientCount);
    l.softClientSource = missing ? Source::kNoFile : Source::kUnusableFile;
  }
  if (auto excluded = readListFile(PhoneModelLists::deskPhoneExclusionFile(), missing)) {
    // The file names every excluded model itself, the personal communicator included.
    l.others = std::move(*excluded);
  } else {
    l.personalCommunicator = kDefaultPersonalCommunicator;
    l.others = numbered("Other device model ", kOtherNonDeskPhoneCount);
  }
  return l;
}

struct Lists {
  std::mutex mutex;
  Loaded current = load();
  // The first description found not to be a soft client has been explained in the log.
  bool missExplained = false;
};

Lists& lists() {
  static Lists l;
  return l;
}

bool contains(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

// Said once, at the first description that is no soft client: without a list that names the
// server's soft clients, a softphone connect that names no device fails and every soft client
// reaches the page as a desk phone, and nothing else would say why.
void explainMiss(const std::string& description, Source source, size_t count) {
  const std::string path = PhoneModelLists::softClientFile();
  std::string where;
  int level = NUVLogLevel_Warning;
  switch (source) {
    case Source::kNoFile:
      where = path + " is missing, so only the built-in placeholder names count as soft clients";
      break;
    case Source::kUnusableFile:
      where = path + " could not be used, so only the built-in placeholder names count as soft clients";
      break;
    case Source::kFile:
      where = path + " was read and does not name it (" + std::to_string(count) + " listed)";
      level = NUVLogLevel_Info;
      break;
    case Source::kSetInCode:
      where = "the soft-client list was set by the program (" + std::to_string(count) +
              " model descriptions) and does not name it; " + path + " is not read";
      level = NUVLogLevel_Info;
      break;
  }
  // The description comes from the server: no control character of it reaches the log.
  std::string shown = description;
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  NUV_LOG(logger(), level,
          "Model \"" + shown + "\" is not a soft client: " + where + ". " + path +
              " must hold the model descriptions under which the call-control server lists its "
              "soft clients, one a line, spelt as the server spells them (lines starting with "
              "\"#\" are comments); without one of them among the user's devices a softphone "
              "connect that names no device fails with eNoDeviceNameConfigured. A commented "
              "example is config/examples/soft-client-models in the source tree. (Said once.)");
}

std::string_view trim(std::string_view text) {
  const char* spaces = " \t\r";
  const size_t first = text.find_first_not_of(spaces);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(spaces) - first + 1);
}

}  // namespace

std::string PhoneModelLists::softClientFile() { return Preferences::configFolder() + "/soft-client-models"; }

std::string PhoneModelLists::deskPhoneExclusionFile() {
  return Preferences::configFolder() + "/desk-phone-exclusions";
}

std::vector<std::string> PhoneModelLists::parseList(std::string_view text, std::vector<Problem>& problems) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  std::vector<std::string> names;
  std::set<std::string_view> seen;
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (line.empty() || line.front() == '#') continue;
    if (!isValidUtf8(line)) {
      problems.push_back({number, "not UTF-8"});
      continue;
    }
    if (std::any_of(line.begin(), line.end(), [](char c) {
          return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f;
        })) {
      problems.push_back({number, "control character"});
      continue;
    }
    if (seen.insert(line).second) names.emplace_back(line);
  }
  return names;
}

void PhoneModelLists::reload() {
  Loaded fresh = load();
  std::lock_guard<std::mutex> lock(lists().mutex);
  lists().current = std::move(fresh);
  lists().missExplained = false;
}

bool PhoneModelLists::isSoftClientDescription(const std::string& description) {
  Source source;
  size_t count;
  {
    std::lock_guard<std::mutex> lock(lists().mutex);
    if (contains(lists().current.softClients, description)) return true;
    if (lists().missExplained) return false;
    lists().missExplained = true;
    source = lists().current.softClientSource;
    count = lists().current.softClients.size();
  }
  explainMiss(description, source, count);
  return false;
}

bool PhoneModelLists::isExcludedFromDeskPhones(const std::string& description) {
  std::lock_guard<std::mutex> lock(lists().mutex);
  const Loaded& l = lists().current;
  // No description (an unset personal communicator) never counts as a listed model.
  return !description.empty() &&
         (description == l.personalCommunicator || contains(l.softClients, description) ||
          contains(l.others, description));
}

std::vector<std::string> PhoneModelLists::softClientDescriptions() {
  std::lock_guard<std::mutex> lock(lists().mutex);
  return lists().current.softClients;
}

std::vector<std::string> PhoneModelLists::deskPhoneExclusions() {
  std::lock_guard<std::mutex> lock(lists().mutex);
  const Loaded& l = lists().current;
  std::vector<std::string> all;
  if (!l.personalCommunicator.empty()) all.push_back(l.personalCommunicator);
  all.insert(all.end(), l.softClients.begin(), l.softClients.end());
  all.insert(all.end(), l.others.begin(), l.others.end());
  return all;
}

std::string PhoneModelLists::personalCommunicatorDescription() {
  std::lock_guard<std::mutex> lock(lists().mutex);
  return lists().current.personalCommunicator;
}

std::vector<std::string> PhoneModelLists::otherNonDeskPhoneDescriptions() {
  std::lock_guard<std::mutex> lock(lists().mutex);
  return lists().current.others;
}

void PhoneModelLists::setSoftClientDescriptions(const std::vector<std::string>& descriptions) {
  std::lock_guard<std::mutex> lock(lists().mutex);
  lists().current.softClients = descriptions;
  lists().current.softClientSource = Source::kSetInCode;
}

void PhoneModelLists::setPersonalCommunicatorDescription(const std::string& description) {
  std::lock_guard<std::mutex> lock(lists().mutex);
  lists().current.personalCommunicator = description;
}

void PhoneModelLists::setOtherNonDeskPhoneDescriptions(const std::vector<std::string>& descriptions) {
  std::lock_guard<std::mutex> lock(lists().mutex);
  lists().current.others = descriptions;
}

}  // namespace ecc
}  // namespace nuv
