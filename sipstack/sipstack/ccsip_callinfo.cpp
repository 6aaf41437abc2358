// Call-Info: encoding the value the device sends with a request (why it is sent), and reading
// the call-control server's values into the record the CCB keeps for the call.

#include "sipstack/sipstack/ccsip_callinfo.h"

#include <cctype>
#include <cstring>
#include <string>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/sipstack/ccsip_neighbours.h"
#include "sipstack/sipstack/ccsip_pmh.h"

namespace {

const size_t kUrnLength = sizeof(CCSIP_REMOTECC_URN) - 1;
constexpr size_t kMaxWord = 79;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

const char* skip_blanks(const char* p) {
  while (is_blank(*p)) ++p;
  return p;
}

// True when `text` begins with `word` (ignoring case); the value "Authenticated..." matches
// "Authenticated" whatever follows it, as the server's values have always been read.
bool begins_with(const char* text, const char* word) { return strncasecmp(text, word, strlen(word)) == 0; }

// Length of a parameter value: up to the next ";" (or the end).
size_t value_length(const char* value) { return strcspn(value, ";"); }

// Length of a hunt pilot value: up to the next ";" outside quotes and angle brackets.
size_t address_length(const char* value) {
  bool quoted = false;
  int angle = 0;
  size_t i = 0;
  for (; value[i]; ++i) {
    char c = value[i];
    if (quoted) {
      if (c == '\\' && value[i + 1]) ++i;
      else if (c == '"') quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '<') {
      ++angle;
    } else if (c == '>' && angle > 0) {
      --angle;
    } else if (c == ';' && angle == 0) {
      break;
    }
  }
  return i;
}

void copy_bounded(char* destination, size_t size, const char* source, size_t length) {
  if (length >= size) length = size - 1;
  memcpy(destination, source, length);
  destination[length] = '\0';
}

uint32_t purpose_of_word(const char* word) {
  static const struct {
    const char* word;
    uint32_t purpose;
  } words[] = {{"hold", CC_CALLINFO_HOLD},         {"resume", CC_CALLINFO_RESUME},
               {"barge", CC_CALLINFO_BARGE},       {"cbarge", CC_CALLINFO_CBARGE},
               {"abbrdial", CC_CALLINFO_ABBRDIAL}, {"callinfo", CC_CALLINFO_CALLINFO}};
  for (const auto& w : words) {
    if (strcasecmp(word, w.word) == 0) return w.purpose;
  }
  return CC_CALLINFO_NONE;
}

void read_hunt_pilot(cc_call_info_t* record, const char* value, size_t length) {
  static const char fname[] = "ccsip_process_call_info_header";
  char* copy = static_cast<char*>(zpr_malloc(length + 1));
  if (!copy) return;
  memcpy(copy, value, length);
  copy[length] = '\0';
  char* rest = nullptr;
  // The location takes the copy over (a failed parse releases it).
  sip_location_hdr_rec_t* location = sippmh_parse_nameaddr_or_addrspec(copy, copy, FALSE, FALSE, &rest);
  if (!location || !location->genUrl) {
    err_msg("SIP : %s : parsing Hunt Pilot data failed value %.*s\n", fname, static_cast<int>(length), value);
    if (location) sippmh_free_location(location);
    return;
  }
  if (const char* name = location->display_name) {
    size_t n = strlen(name);
    if (n >= 2 && name[0] == '"' && name[n - 1] == '"') copy_bounded(record->hunt_pilot_name, sizeof(record->hunt_pilot_name), name + 1, n - 2);
    else copy_bounded(record->hunt_pilot_name, sizeof(record->hunt_pilot_name), name, n);
  }
  const sip_url_rec_t* url = location->genUrl;
  const char* user = url->schema == URL_TYPE_TEL ? url->u.tel.number : url->u.sip.user;
  if (user) copy_bounded(record->hunt_pilot_user, sizeof(record->hunt_pilot_user), user, strlen(user));
  sippmh_free_location(location);
}

// Parameters of a "callinfo" value; `p` is at the first ";" after ">".
void read_callinfo_params(cc_call_info_t* record, const char* p) {
  static const char fname[] = "ccsip_process_call_info_header";
  record->hunt_pilot_name[0] = '\0';
  record->hunt_pilot_user[0] = '\0';
  record->record_invoker = 0;
  while (p && *p == ';') {
    const char* name = skip_blanks(p + 1);
    if (begins_with(name, "isDustingCall")) {
      record->dusting = 1;
      p = strchr(name, ';');
      continue;
    }
    static const char* const kNames[] = {"security=",      "policy=",   "orientation=",   "ui-state=",
                                         "call-instance=", "priority=", "record-invoker=", "gci=",
                                         "huntpiloturi="};
    int which = -1;
    for (int i = 0; i < static_cast<int>(sizeof(kNames) / sizeof(kNames[0])); ++i) {
      if (begins_with(name, kNames[i])) {
        which = i;
        break;
      }
    }
    if (which < 0) {  // a parameter the device does not use
      p = strchr(name, ';');
      continue;
    }
    const char* value = skip_blanks(name + strlen(kNames[which]));
    size_t length = which == 8 ? address_length(value) : value_length(value);
    if (length == 0) return;  // an empty value ends this header
    const int shown = static_cast<int>(length);
    switch (which) {
      case 0:  // security
        record->flags |= CC_CALLINFO_HAS_SECURITY;
        if (begins_with(value, "unknown")) record->security = 1;
        else if (begins_with(value, "Authenticated")) record->security = 2;
        else if (begins_with(value, "Encrypted")) record->security = 4;
        else if (begins_with(value, "NotAuthenticated")) record->security = 3;
        else {
          err_msg("SIP : %s : Unknown security value %.*s\n", fname, shown, value);
          record->security = 1;
        }
        break;
      case 1:  // policy
        record->flags |= CC_CALLINFO_HAS_POLICY;
        if (begins_with(value, "chaperone")) {
          record->policy = 2;
        } else {
          if (!begins_with(value, "unknown")) err_msg("%s ERROR: Unknown policy value %.*s\n", fname, shown, value);
          record->policy = 1;
        }
        break;
      case 2:  // orientation
        record->flags |= CC_CALLINFO_HAS_ORIENTATION;
        if (begins_with(value, "from")) record->orientation = 1;
        else if (begins_with(value, "to")) record->orientation = 2;
        else {
          err_msg("SIP : %s : Unknown orientation info value %.*s\n", fname, shown, value);
          record->orientation = 0;
        }
        break;
      case 3:  // ui-state
        record->flags |= CC_CALLINFO_HAS_UI_STATE;
        if (begins_with(value, "ringout")) record->ui_state = 1;
        else if (begins_with(value, "connected")) record->ui_state = 2;
        else if (begins_with(value, "busy")) record->ui_state = 3;
        else {
          err_msg("SIP : %s : Unknown call state value %.*s\n", fname, shown, value);
          record->flags &= ~static_cast<uint32_t>(CC_CALLINFO_HAS_UI_STATE);
          record->ui_state = 0;
        }
        break;
      case 4: {  // call-instance: up to three digits
        record->flags |= CC_CALLINFO_HAS_CALL_INSTANCE;
        record->call_instance = 0;
        int digits = 0;
        while (digits < 3 && isdigit(static_cast<unsigned char>(value[digits]))) {
          record->call_instance = static_cast<uint16_t>(record->call_instance * 10 + (value[digits] - '0'));
          ++digits;
        }
        if (digits == 0) {
          err_msg("SIP : %s : no digits found for call_instance parameter.\n", fname);
          record->flags &= ~static_cast<uint32_t>(CC_CALLINFO_HAS_CALL_INSTANCE);
          return;
        }
        break;
      }
      case 5:  // priority: a word, or a call instance
        if (begins_with(value, "urgent") || begins_with(value, "emergency")) {
          record->priority = 1;
        } else if (isdigit(static_cast<unsigned char>(value[0]))) {
          long number = 0;
          for (const char* d = value; isdigit(static_cast<unsigned char>(*d)) && number <= 100000; ++d) {
            number = number * 10 + (*d - '0');
          }
          if (number <= 50) {
            record->call_instance = static_cast<uint16_t>(number);
          } else {
            err_msg("SIP : %s : invalid call_instance value %d\n", fname, static_cast<int>(number));
            record->flags &= ~static_cast<uint32_t>(CC_CALLINFO_HAS_CALL_INSTANCE);
          }
        }
        break;
      case 6:  // record-invoker
        if (begins_with(value, "auto")) record->record_invoker = 1;
        else if (begins_with(value, "silent")) record->record_invoker = 2;
        else if (begins_with(value, "user")) record->record_invoker = 3;
        break;
      case 7:  // gci
        copy_bounded(record->global_call_id, sizeof(record->global_call_id), value, length);
        break;
      case 8:  // huntpiloturi
        read_hunt_pilot(record, value, length);
        break;
    }
    p = value + length;
  }
}

// "purpose=" parameters leading the parameters of a feature value.
void read_purpose_params(cc_call_info_t* record, const char* p) {
  while (p && *p == ';') {
    const char* name = skip_blanks(p + 1);
    if (!begins_with(name, "purpose=")) return;
    const char* value = skip_blanks(name + strlen("purpose="));
    if (begins_with(value, "icon")) record->flags = 2;
    else if (begins_with(value, "info")) record->flags = 1;
    else if (begins_with(value, "card")) record->flags = 3;
    p = strchr(value, ';');
  }
}

void read_value(cc_call_info_t* record, const char* text) {
  const char* lt = strchr(text, '<');
  const char* gt = strchr(text, '>');
  if (!lt || !gt || strncasecmp(lt + 1, CCSIP_REMOTECC_URN, kUrnLength) != 0) return;
  const char* start = lt + 1 + kUrnLength;
  char word[kMaxWord + 1] = "";
  if (gt > start) copy_bounded(word, sizeof(word), start, static_cast<size_t>(gt - start));
  record->purpose = purpose_of_word(word);
  if (record->purpose == CC_CALLINFO_NONE) return;
  if (record->purpose == CC_CALLINFO_CALLINFO) {
    record->security = record->policy = record->orientation = record->ui_state = 0;
    record->priority = 0;
    record->global_call_id[0] = '\0';
    record->dusting = 0;
  } else {
    record->flags = 0;
  }
  const char* params = strchr(gt, ';');
  if (!params) return;
  if (record->purpose == CC_CALLINFO_CALLINFO) read_callinfo_params(record, params);
  else read_purpose_params(record, params);
}

}  // namespace

char* ccsip_encode_call_info_hdr(const cc_call_info_t* record, const char* extra) {
  static const char fname[] = "ccsip_encode_call_info_hdr";
  if (!record) return nullptr;
  std::string value = "<" CCSIP_REMOTECC_URN;
  switch (record->purpose) {
    case CC_CALLINFO_HOLD:
    case CC_CALLINFO_RESUME:
      value += record->purpose == CC_CALLINFO_HOLD ? "hold>" : "resume>";
      switch (record->flags) {
        case 1: value += "; reason= transfer"; break;
        case 2: value += "; reason= conference"; break;
        case 7: value += "; reason= dpark"; break;
        case 0: case 3: case 4: case 6: break;
        default:
          err_msg("SIP : %s : unsupported hold_resume_reason\n", fname);
          return nullptr;
      }
      if (record->swap == 1) value += "; operation= swap";
      if (record->protect == 1) value += "; protect= true; noholdreversion";
      break;
    case CC_CALLINFO_BARGE: value += "barge>"; break;
    case CC_CALLINFO_CBARGE: value += "cbarge>"; break;
    case CC_CALLINFO_ABBRDIAL: value += "abbrdial>"; break;
    case CC_CALLINFO_GLOBAL: {
      size_t length = strnlen(record->global_call_id, sizeof(record->global_call_id));
      if (length == 0) return nullptr;
      value += "callinfo>; gci= ";
      value.append(record->global_call_id, length);
      if (record->monitor_mode != 0) {
        value += "; mode=";
        if (record->monitor_mode == 1) value += "silent";
        else if (record->monitor_mode == 2) value += "coaching";
      }
      break;
    }
    case CC_CALLINFO_TALKBACK: value += "talkback>"; break;
    case CC_CALLINFO_SILENT: value += "callinfo>; mode=silent"; break;
    case CC_CALLINFO_COACHING: value += "callinfo>; mode=coaching"; break;
    default: return nullptr;
  }
  if (extra) value += extra;
  if (value.size() > CCSIP_CALL_INFO_HDR_SIZE - 1) value.resize(CCSIP_CALL_INFO_HDR_SIZE - 1);
  char* out = static_cast<char*>(zpr_malloc(CCSIP_CALL_INFO_HDR_SIZE));
  if (!out) return nullptr;
  memcpy(out, value.c_str(), value.size() + 1);
  return out;
}

void ccsip_process_call_info_header(const sip_message_rec_t* message, sip_ccb_rec_t* ccb) {
  if (!ccb) return;
  ccsip_free_call_info_header(static_cast<cc_call_info_t*>(ccb->recv_call_info));
  ccb->recv_call_info = nullptr;
  if (!message) return;
  const char* values[CCSIP_MAX_CALL_INFO_HEADERS] = {};
  uint16_t count =
      httpish_msg_get_num_particular_headers(message, "Call-Info", nullptr, values, CCSIP_MAX_CALL_INFO_HEADERS);
  if (count == 0) return;
  auto* record = static_cast<cc_call_info_t*>(zpr_calloc(1, sizeof(cc_call_info_t)));
  if (!record) return;
  for (uint16_t i = 0; i < count && i < CCSIP_MAX_CALL_INFO_HEADERS; ++i) {
    if (values[i]) read_value(record, values[i]);
  }
  ccb->recv_call_info = record;
}

void ccsip_store_call_info(const cc_call_info_t* record, sip_ccb_rec_t* ccb) {
  if (!ccb) return;
  ccsip_free_call_info_header(static_cast<cc_call_info_t*>(ccb->send_call_info));
  ccb->send_call_info = nullptr;
  if (!record || record->purpose == CC_CALLINFO_NONE) return;
  auto* copy = static_cast<cc_call_info_t*>(zpr_malloc(sizeof(cc_call_info_t)));
  if (!copy) return;
  *copy = *record;
  ccb->send_call_info = copy;
}

// The record keeps its texts inline, so one free releases everything.
void ccsip_free_call_info_header(cc_call_info_t* record) { zpr_free(record); }

void ccsip_free_call_info(void* call_info) { ccsip_free_call_info_header(static_cast<cc_call_info_t*>(call_info)); }

const cc_call_info_t* ccsip_received_call_info(const sip_ccb_rec_t* ccb) {
  return ccb ? static_cast<const cc_call_info_t*>(ccb->recv_call_info) : nullptr;
}

int sippmh_add_call_info(sip_message_rec_t* message, const void* call_info) {
  if (!message) return -1;
  char* value = ccsip_encode_call_info_hdr(static_cast<const cc_call_info_t*>(call_info), nullptr);
  if (!value) return 0;  // nothing to say: the request goes out without Call-Info
  hStatus_t status = httpish_msg_add_text_header(message, "Call-Info", value);
  zpr_free(value);
  return status == HSTATUS_SUCCESS ? 0 : -1;
}
