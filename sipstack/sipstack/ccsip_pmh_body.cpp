// Bodies of NOTIFY requests: the service-control body (name=value lines) and the
// message-summary body of the message-waiting event (RFC 3842):
//
//   Messages-Waiting: yes
//   Message-Account: sip:alice@vmail.example.com
//   Voice-Message: 2/8 (0/2)

#include <climits>

#include "sipstack/sipstack/ccsip_pmh_private.h"
#include "sipstack/sipstack/pmhutils.h"

using namespace pmh;

namespace {

const char* const kActions[] = {"reset", "restart", "check-version", "call-preservation", "apply-config", "terminate"};
const char* const kServerResults[] = {"no_change", "config_applied", "reregister_needed"};

// "{text}" → an owned copy of text; null for any other value.
char* braced(const char* value) {
  if (!value || *value != '{') return nullptr;
  size_t length = strlen(value);
  if (length < 2 || value[length - 1] != '}') return nullptr;
  return copy_n(value + 1, length - 2);
}

void store_first(char** field, const char* value) {
  if (*field) return;  // only the first line of a name counts
  *field = braced(value);
}

// A run of digits (fewer than 512) as a number, saturating; false when there is none.
bool read_count(const char*& p, int* out) {
  const char* start = p;
  long value = 0;
  while (is_digit(*p)) {
    if (value < INT_MAX) value = value * 10 + (*p - '0');
    ++p;
  }
  if (p == start || p - start >= 512) return false;
  *out = value > INT_MAX ? INT_MAX : static_cast<int>(value);
  return true;
}

}  // namespace

sip_service_control_body_rec_t* sippmh_parse_service_control_body(const char* text, int length) {
  if (!text || length <= 0) return nullptr;
  auto* record = static_cast<sip_service_control_body_rec_t*>(zpr_calloc(1, sizeof(sip_service_control_body_rec_t)));
  if (!record) return nullptr;
  pmhutils_rstream_t stream;
  pmhutils_rstream_init(&stream, text, length);
  while (char* line = pmhutils_rstream_read_line(&stream)) {
    if (*line == '\0') {
      zpr_free(line);
      continue;
    }
    char* equals = strchr(line, '=');
    char* value = nullptr;
    if (equals) {
      value = equals + 1;
      while (*value == ' ') ++value;
      trim_right(value);
    }
    if (starts_with_ci(line, "action")) {
      record->action = SERVICE_CONTROL_ACTION_INVALID;
      for (size_t i = 0; value && i < ZPR_ARRAY_SIZE(kActions); ++i) {
        if (zpr_strcasecmp(value, kActions[i]) == 0) record->action = static_cast<int>(i + 1);
      }
    } else if (starts_with_ci(line, "RegisterCallId")) {
      store_first(&record->registerCallID, value);
    } else if (starts_with_ci(line, "ConfigVersionStamp")) {
      store_first(&record->configVersionStamp, value);
    } else if (starts_with_ci(line, "DialplanVersionStamp")) {
      store_first(&record->dialplanVersionStamp, value);
    } else if (starts_with_ci(line, "SoftkeyVersionStamp")) {
      store_first(&record->softkeyVersionStamp, value);
    } else if (starts_with_ci(line, "FeatureControlVersionStamp")) {
      store_first(&record->fcpVersionStamp, value);
    } else if (starts_with_ci(line, "LoadId")) {
      store_first(&record->loadId, value);
    } else if (starts_with_ci(line, "InactiveLoadId")) {
      store_first(&record->inactiveLoadId, value);
    } else if (starts_with_ci(line, "LoadServer")) {
      store_first(&record->loadServer, value);
    } else if (starts_with_ci(line, "LogServer")) {
      store_first(&record->logServer, value);
    } else if (starts_with_ci(line, "OrvexResult")) {
      if (!value || !*value) {
        zpr_free(record->orvexResult);
        record->orvexResult = nullptr;
      } else {
        for (const char* result : kServerResults) {
          if (strncmp(value, result, strlen(result)) == 0) {
            zpr_free(record->orvexResult);
            record->orvexResult = copy_text(result);
            break;
          }
        }
      }
    } else if (starts_with_ci(line, "PPID")) {
      record->ppid = (value && zpr_strcasecmp(value, "enabled") == 0) ? 1 : 0;
    }
    zpr_free(line);
  }
  return record;
}

int sippmh_free_service_control_info(sip_service_control_body_rec_t* record) {
  if (!record) return 0;
  char* fields[] = {record->registerCallID, record->configVersionStamp, record->dialplanVersionStamp,
                    record->softkeyVersionStamp, record->fcpVersionStamp, record->orvexResult, record->loadId,
                    record->inactiveLoadId, record->loadServer, record->logServer};
  for (char* field : fields) zpr_free(field);
  zpr_free(record);
  return 0;
}

int sippmh_parse_message_summary(const sip_message_rec_t* message, sip_message_summary_body_rec_t* record) {
  if (!message || !record || message->num_body_parts == 0 || !message->body_parts[0].data) return -1;
  const char* body = message->body_parts[0].data;
  const char* name = strstr(body, "Messages-Waiting");
  size_t name_length = 16;
  if (!name) {
    name = strstr(body, "Message-Waiting");
    name_length = 15;
  }
  if (!name) return -1;
  char* rest = copy_text(name + name_length);
  if (!rest) return -1;
  trim_right(rest);
  int result = -1;
  const char* p = skip_blanks(rest);
  do {
    if (*p != ':') break;
    p = skip_blanks(p + 1);
    const char* word = p;
    while (is_alpha(*p)) ++p;
    if (*p != '\0' && *p != '\r' && *p != '\n') break;
    size_t length = static_cast<size_t>(p - word);
    if (length == 3 && zpr_strncasecmp(word, "yes", 3) == 0) record->mesg_waiting_on = 1;
    else if (length == 2 && zpr_strncasecmp(word, "no", 2) == 0) record->mesg_waiting_on = 0;
    else break;

    const char* voice = strstr(p, "Voice-Message");
    if (!voice) {
      result = 0;
      break;
    }
    record->type = 1;
    record->hp_new_count = -1;
    record->hp_old_count = -1;
    p = skip_blanks(voice + 13);
    if (*p != ':') break;
    p = skip_blanks(p + 1);
    if (!read_count(p, &record->new_count) || *p != '/') break;
    ++p;
    if (!read_count(p, &record->old_count)) break;
    if (*p != '\0' && !is_white(*p) && *p != '(') break;
    p = skip_blanks(p);
    if (*p == '(') {
      const char* q = p + 1;
      int urgent_new = 0;
      int urgent_old = 0;
      if (read_count(q, &urgent_new) && *q == '/' && read_count(++q, &urgent_old) && *q == ')') {
        record->hp_new_count = urgent_new;
        record->hp_old_count = urgent_old;
      }
    }
    if (record->new_count >= record->hp_new_count && record->old_count >= record->hp_old_count) result = 0;
  } while (false);
  zpr_free(rest);
  return result;
}
