#pragma once
// Helpers of the event-body codec's tests: decode and encode with ownership handled, and the
// sample bodies under data/event-bodies.

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "sipstack/common/strlib.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_subs_event.h"
#include "sipstack/src-common/ccxml.h"

struct EventBodyDeleter {
  void operator()(sip_event_body_rec_t* record) const {
    // The receiver of a data pass-through request keeps its feature data; the tests are it.
    if (record && record->type == EVT_BODY_REMOTECC_REQUEST) {
      char* data = record->u.rcc_request.datapassthroughreq.featuredata;
      if (data && data != strlib_empty()) ccFreeXML(data);
    }
    free_event_data(record);
  }
};
using EventBody = std::unique_ptr<sip_event_body_rec_t, EventBodyDeleter>;

/// The decoded record, or null when decoding failed.
inline EventBody decode_body(int kind, const std::string& body, uint8_t is_request = 0) {
  sip_event_body_rec_t* record = nullptr;
  const int result = xmlDecodeEventData(kind, body.c_str(), static_cast<int>(body.size()), &record, is_request);
  if (result != 0) return EventBody();
  return EventBody(record);
}

/// A zeroed record of the type, as callers build them.
inline EventBody new_body(int type) {
  auto* record = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
  record->type = type;
  return EventBody(record);
}

/// The encoded text, or none when the encoder gave null.
inline std::optional<std::string> encode_body(const sip_event_body_rec_t& record) {
  char* text = xmlEncodeEventData(&record);
  if (!text) return std::nullopt;
  std::string copy(text);
  zpr_free(text);
  return copy;
}

inline std::string event_body_path(const std::string& name) {
  return std::string(SPROCALL_SOURCE_DIR) + "/sipstack/src-common/tests/data/event-bodies/" + name;
}

inline std::string schema_path(const std::string& name) {
  return std::string(SPROCALL_SOURCE_DIR) + "/sipstack/src-common/tests/data/schemas/" + name;
}

/// A sample body from data/event-bodies.
inline std::string sample_body(const std::string& name) {
  std::ifstream in(event_body_path(name), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// Writes a text into a field of the record as a caller would (bounded, terminated).
template <size_t N>
inline void set_field(char (&field)[N], const std::string& text) {
  sstrncpy(field, text.c_str(), N);
}

/// Sets a debug flag for the life of the object.
class DebugFlag {
 public:
  DebugFlag(zpr_debug_flag_t& flag, int value) : flag_(flag), saved_(flag.load()) { flag_ = value; }
  ~DebugFlag() { flag_ = saved_; }
  DebugFlag(const DebugFlag&) = delete;
  DebugFlag& operator=(const DebugFlag&) = delete;

 private:
  zpr_debug_flag_t& flag_;
  int saved_;
};
