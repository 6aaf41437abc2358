/*
 * Builds the engine's error values and the table of constants behind them. A constant is found by
 * using the code as an index, so the table's row order is tied to the MAVOErrorCode enum. An error
 * carries its own map of detail texts, which can be edited singly or exchanged as a heap array
 * through getDetails, setDetails and deleteDetails. The text functions at the end render code,
 * description and details for logs.
 */
#include "media/mavo/src/main/MAVOError.h"

#include <new>
#include <sstream>

#include "media/mavo/src/main/MAVOLogger.h"

namespace NUV {
namespace media {
namespace rtp {
namespace {

struct Row {
  const char* literal;
  const char* description;
};
// Row i describes code i, so the rows must stay in enum order: row 13 is MAVO_NOT_FOUND, "Object
// not found".
constexpr Row kTable[] = {
    {"MAVO_NO_ERROR", "No error"},
    {"MAVO_INVALID_INPUT_PARAMETER", "Invalid input parameter"},
    {"MAVO_DEVICE_OPEN_FAILED", "Device open failed"},
    {"MAVO_DEVICE_NOT_FOUND", "Device was not found on the system"},
    {"MAVO_INVALID_PORT", "Invalid port"},
    {"MAVO_INVALID_IP_ADDRESS", "Invalid IP address"},
    {"MAVO_INVALID_MEDIATYPE", "Invalid media type"},
    {"MAVO_UNSUPPORTED_CODEC_TYPE", "Unsupported codec type"},
    {"MAVO_NO_CODEC_AVAILABLE", "No codec available"},
    {"MAVO_SESSION_EXISTS", "A session of this SessionType already exists"},
    {"MAVO_INCOMPATIBLE_STATE", "Requested action is incompatible with the current state"},
    {"MAVO_PORT_ALLOCATION_FAILURE", "Port allocation failure"},
    {"MAVO_INVALID_OBJECT", "Object is no longer valid"},
    {"MAVO_NOT_FOUND", "Object not found"},
    {"MAVO_NO_MEMORY", "No memory!"},
    {"MAVO_INTERNAL_ERROR", "Internal error"},
    {"MAVO_NO_TRANSMITTING_VIDEO_SESSION", "No session transmitting video in session group"},
};
constexpr int kCodes = sizeof kTable / sizeof kTable[0];
// This catches a missing or extra row, but not two swapped ones.
static_assert(kCodes == 17, "one row per MAVOErrorCode");

}  // namespace

// This constructor and the next leave literal_ empty; only the four-argument form sets it, as the
// table does.
MAVOError::MAVOError(MAVOErrorCode code) : NUV::Error(GET_MAVO_ERROR_DOMAIN(), code) {}
MAVOError::MAVOError(MAVOErrorCode code, const std::string& description)
    : NUV::Error(GET_MAVO_ERROR_DOMAIN(), code, description) {}
MAVOError::MAVOError(MAVOErrorCode code, const std::string& description, _MAVOErrorDetails* details,
                     const std::string& literal)
    : NUV::Error(GET_MAVO_ERROR_DOMAIN(), code, description) {
  // The array is copied into the map, so the caller still owns it; null gives an error without
  // details.
  setDetails(details);
  literal_ = literal;
}

const std::string& MAVOError::GET_MAVO_ERROR_DOMAIN() {
  static const std::string domain = "nuv.mavo.media";
  return domain;
}

const MAVOError& MAVOError::MAVO_CONST_ERRORS(MAVOErrorCode code) {
  // The table is built on first use, and the language makes that initialization thread-safe. Raw
  // memory with placement new is used because MAVOError has no default constructor. It is not
  // freed, so the returned references stay valid until the process ends.
  static const MAVOError* table = [] {
    auto* t = static_cast<MAVOError*>(::operator new(sizeof(MAVOError) * kCodes));
    for (int i = 0; i < kCodes; ++i)
      new (&t[i]) MAVOError(static_cast<MAVOErrorCode>(i), kTable[i].description, nullptr, kTable[i].literal);
    return t;
  }();
  // The unsigned cast lets one comparison reject both ends: -1 becomes 4294967295, which is not
  // below 17, and so selects row 15.
  unsigned index = static_cast<unsigned>(code);
  return table[index < static_cast<unsigned>(kCodes) ? index : static_cast<unsigned>(MAVO_INTERNAL_ERROR)];
}

// Token pasting turns MAVO_NOT_FOUND into GET_MAVO_NOT_FOUND, which returns a reference to the
// shared constant, not a copy.
#define MAVO_GETTER(name) \
  const MAVOError& MAVOError::GET_##name() { return MAVO_CONST_ERRORS(name); }
MAVO_GETTER(MAVO_NO_ERROR)
MAVO_GETTER(MAVO_INVALID_INPUT_PARAMETER)
MAVO_GETTER(MAVO_DEVICE_NOT_FOUND)
MAVO_GETTER(MAVO_INVALID_PORT)
MAVO_GETTER(MAVO_INVALID_IP_ADDRESS)
MAVO_GETTER(MAVO_INVALID_MEDIATYPE)
MAVO_GETTER(MAVO_UNSUPPORTED_CODEC_TYPE)
MAVO_GETTER(MAVO_NO_CODEC_AVAILABLE)
MAVO_GETTER(MAVO_SESSION_EXISTS)
MAVO_GETTER(MAVO_INCOMPATIBLE_STATE)
MAVO_GETTER(MAVO_PORT_ALLOCATION_FAILURE)
MAVO_GETTER(MAVO_INVALID_OBJECT)
MAVO_GETTER(MAVO_NOT_FOUND)
MAVO_GETTER(MAVO_NO_MEMORY)
MAVO_GETTER(MAVO_INTERNAL_ERROR)
MAVO_GETTER(MAVO_NO_TRANSMITTING_VIDEO_SESSION)
#undef MAVO_GETTER

MAVOError& MAVOError::operator=(const MAVOError& o) {
  if (this != &o) {
    // A hand-written assignment does not assign the base part by itself, so it is called here.
    NUV::Error::operator=(o);
    details_ = o.details_;
    literal_ = o.literal_;
  }
  return *this;
}

void MAVOError::addDetail(MAVOErrorDetailKey key, const std::string& text) {
  try {
    details_.insert({key, text});
  } catch (const std::exception&) {
    MAVO_LOG("mavo/src/main/MAVOError", "addDetail", 2, "Exception while trying to insert an error detail");
  }
}

// Unlike addDetail, this overwrites an existing text, and it creates the entry if the key is
// absent.
void MAVOError::updateDetail(MAVOErrorDetailKey key, const std::string& text) { details_[key] = text; }

void MAVOError::removeDetail(MAVOErrorDetailKey key) { details_.erase(key); }

bool MAVOError::getDetail(MAVOErrorDetailKey key, std::string& out) const {
  auto it = details_.find(key);
  // On a miss, out keeps whatever the caller had in it.
  if (it == details_.end()) return false;
  out = it->second;
  return true;
}

_MAVOErrorDetails* MAVOError::getDetails() const {
  if (details_.empty()) return nullptr;
  // The caller receives two allocations, the struct and its array, and deleteDetails releases
  // both.
  auto* out = new _MAVOErrorDetails;
  out->count = static_cast<int>(details_.size());
  out->details = new _MAVOErrorDetail[details_.size()];
  int i = 0;
  for (auto& d : details_) out->details[i++] = {d.first, d.second};
  return out;
}

void MAVOError::setDetails(_MAVOErrorDetails* details) {
  // Old details go first, so passing null simply empties the map.
  details_.clear();
  if (!details) return;
  for (int i = 0; i < details->count; ++i) {
    // The try sits inside the loop so that one failed insert is logged and the rest are still
    // copied. With duplicate keys the first text wins.
    try {
      details_.insert({details->details[i].key, details->details[i].value});
    } catch (const std::exception&) {
      MAVO_LOG("mavo/src/main/MAVOError", "setDetails", 2, "Exception while trying to insert an error detail");
    }
  }
}

void MAVOError::deleteDetails(_MAVOErrorDetails*& details) {
  if (!details) return;
  delete[] details->details;
  delete details;
}

std::string MAVOError::getString() {
  std::ostringstream os;
  // An invalid-port constant gives "Domain:nuv.mavo.media Code:4 Desc:Invalid port"; the detail
  // part appears only when there are details.
  os << "Domain:" << getDomain() << " Code:" << getCode() << " Desc:" << getDescription();
  if (!details_.empty()) {
    os << " Detail:";
    for (auto& d : details_) os << "(key =  " << static_cast<int>(d.first) << ")" << "(value = " << d.second << ")";
  }
  return os.str();
}

std::string MAVOError::getDetailsString() const {
  std::ostringstream os;
  // Compact form without domain or code: key 1 with text "x" gives "(1=)x", and no details give an
  // empty string.
  for (auto& d : details_) os << "(" << static_cast<int>(d.first) << "=)" << d.second;
  return os.str();
}

std::ostream& operator<<(std::ostream& os, const MAVOError& error) { return os << error.getCode(); }

}  // namespace rtp
}  // namespace media
}  // namespace NUV
