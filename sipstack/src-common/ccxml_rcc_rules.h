#pragma once
// Private to the event-body codec: the field tables of the remote-call-control request
// readers. A reader is one table: for every element of the request body (the first request
// element, its following siblings and all their descendants, in document order) each row
// whose element name (and parent, when the row names one) matches stores its field.

#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>

namespace ccxml {

enum class field_kind {
  text,            // copied, cut to the field
  dial_string,     // %-escapes turned into characters when the text holds a "%"
  int16,           // a number (or the mapper's value) kept in 16 bits
  int32,           // a number (or the mapper's value)
  uint8,           // the mapper's value in 8 bits
  status_text,     // the raw status text the decoder copied out of the body
  feature_data,    // the data pass-through text in a block of its own
};

/// What a row stores when its element has no text (or its attribute is absent).
enum class when_missing { keep, value, text };

struct field_rule_t {
  const char* element;
  const char* parent;     // required parent element, null for anywhere
  const char* attribute;  // read this attribute of the element instead of its text
  field_kind kind;
  size_t offset;          // of the field in the sub-record
  size_t size;            // of the field in bytes
  int32_t (*mapper)(const char*);  // words to numbers; null reads the number
  when_missing missing;
  int32_t missing_value;
  const char* missing_text;
  const char* log;  // printf format of the field's log line (remote-cc debugging), or null
};

/// Runs the rows over the body from `start`, storing into `record`; `reader` names the reader
/// in the log lines.
void run_field_rules(xmlNode* start, void* record, const field_rule_t* rules, size_t count, const char* reader);

template <size_t N>
inline void run_field_rules(xmlNode* start, void* record, const field_rule_t (&rules)[N], const char* reader) {
  run_field_rules(start, record, rules, N, reader);
}

}  // namespace ccxml

// Row builders. `T` is the sub-record type and `F` the field (a member designator).
#define RCC_FIELD_SIZE(T, F) sizeof(static_cast<T*>(nullptr)->F)
#define RCC_ROW(E, P, A, KIND, T, F, MAP, MISSING, MV, MT, LOG) \
  { E, P, A, ccxml::field_kind::KIND, offsetof(T, F), RCC_FIELD_SIZE(T, F), MAP, ccxml::when_missing::MISSING, MV, MT, LOG }
#define RCC_TEXT(E, T, F, LOG) RCC_ROW(E, nullptr, nullptr, text, T, F, nullptr, keep, 0, nullptr, LOG)
#define RCC_INT16(E, T, F, LOG) RCC_ROW(E, nullptr, nullptr, int16, T, F, nullptr, keep, 0, nullptr, LOG)
#define RCC_INT32(E, T, F, LOG) RCC_ROW(E, nullptr, nullptr, int32, T, F, nullptr, keep, 0, nullptr, LOG)
#define RCC_MAPPED(E, T, F, MAP, LOG) RCC_ROW(E, nullptr, nullptr, int32, T, F, MAP, keep, 0, nullptr, LOG)
// The dialog identifiers of member M, from "callid", "localtag" and "remotetag" under parent P
// (null: anywhere).
#define RCC_DIALOG_IDS(P, T, M, LOG_CALLID, LOG_LOCALTAG, LOG_REMOTETAG)                          \
  RCC_ROW("callid", P, nullptr, text, T, M.callid, nullptr, keep, 0, nullptr, LOG_CALLID),         \
      RCC_ROW("localtag", P, nullptr, text, T, M.localtag, nullptr, keep, 0, nullptr, LOG_LOCALTAG), \
      RCC_ROW("remotetag", P, nullptr, text, T, M.remotetag, nullptr, keep, 0, nullptr, LOG_REMOTETAG)
#define RCC_LOG(LABEL) "TOVAK-%s: %s: " LABEL "\n"
