// Dial templates: parser of the dial-template XML, the matcher with its rewrite step, the
// built-in default plan and the "dialplan" show command (see dialplan.h).

#include "sipstack/gsm/dialplan.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/cc_call_types.h"
#include "sipstack/gsm/gsm_sip_services.h"
#include "sipstack/gsm/kpmlmap.h"
#include "sipstack/src-common/plat_functions.h"

// The tone names are the vocabulary of the server's TONE attribute.
const char* const tone_names[DP_TONE_NAME_COUNT] = {
    "Bellcore-Inside",       "Bellcore-Outside",     "Bellcore-Busy",
    "Bellcore-Alerting",     "Bellcore-BusyVerify",  "Bellcore-Stutter",
    "Bellcore-MsgWaiting",   "Bellcore-Reorder",     "Bellcore-CallWaiting",
    "Bellcore-Cw2",          "Bellcore-Cw3",         "Bellcore-Cw4",
    "Bellcore-Hold",         "Bellcore-Confirmation", "Bellcore-Permanent",
    "Bellcore-Reminder",     "Bellcore-None",        "Kestrava-ZipZip",
    "Kestrava-Zip",          "Kestrava-BeepBonk",    "Kestrava-Precedence-Ringback",
    "Kestrava-Preemption",   "Kestrava-Precedence-Call-Waiting",
};

namespace {

const char kDefaultPlan[] =
    "<DIALTEMPLATE><TEMPLATE MATCH=\".\"     Timeout=\"0\" User=\"Phone\"/></DIALTEMPLATE>";

// Phrase of the "errors in the dial plan" log line.
constexpr int kPhraseDialPlanErrors = 1074;

// The installed plan and its stamp. The list is immutable once published; readers take a
// reference under the lock and match without it.
std::mutex plan_lock;
std::shared_ptr<const dial_template_list_t> installed = std::make_shared<dial_template_list_t>();
std::string version_stamp;

void install(std::shared_ptr<const dial_template_list_t> list, const std::string& stamp) {
  std::lock_guard<std::mutex> guard(plan_lock);
  installed = std::move(list);
  version_stamp = stamp;
}

bool hash_ends_dialling() { return sip_regmgr_get_cc_mode() == CC_MODE_NONBRIXA; }

bool is_dial_key(char c, bool hash_is_end) {
  return isdigit(static_cast<unsigned char>(c)) || c == '*' || c == '+' || (c == '#' && !hash_is_end);
}

// ---- parser ----

enum class Attribute { kNone, kMatch, kLine, kTimeout, kUser, kRewrite, kRoute, kTone };

struct AttributeName {
  const char* name;
  Attribute attribute;
};
const AttributeName kAttributes[] = {
    {"MATCH", Attribute::kMatch}, {"LINE", Attribute::kLine},       {"TIMEOUT", Attribute::kTimeout},
    {"USER", Attribute::kUser},   {"REWRITE", Attribute::kRewrite}, {"ROUTE", Attribute::kRoute},
    {"TONE", Attribute::kTone},
};

Attribute attribute_by_name(const char* name) {
  for (const AttributeName& row : kAttributes) {
    if (zpr_strcasecmp(name, row.name) == 0) return row.attribute;
  }
  return Attribute::kNone;
}

// A decimal number as written, saturated to the 32-bit range; trailing text is ignored as the
// server's files have always been read.
long long decimal_value(const char* text) {
  errno = 0;
  long long value = strtoll(text, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return value;
}

// Applies one attribute value; false for a value the attribute does not take.
bool apply_attribute(Attribute attribute, const char* value, dial_template_rec_t& t) {
  switch (attribute) {
    case Attribute::kMatch:
      t.pattern = value;
      return true;
    case Attribute::kLine:
      t.line = static_cast<uint16_t>(static_cast<unsigned long long>(decimal_value(value)) & 0xFF);
      return true;
    case Attribute::kTimeout: {
      long long seconds = decimal_value(value);
      if (seconds < 0) return false;
      t.timeout = static_cast<int32_t>(seconds);
      return true;
    }
    case Attribute::kUser:
      if (zpr_strcasecmp(value, "PHONE") == 0) {
        t.userMode = DP_USER_PHONE;
      } else if (zpr_strcasecmp(value, "IP") == 0) {
        t.userMode = DP_USER_IP;
      } else {
        return false;
      }
      return true;
    case Attribute::kRewrite:
      t.rewrite = value;
      return true;
    case Attribute::kRoute:
      if (zpr_strcasecmp(value, "DEFAULT") == 0) {
        t.routeMode = DP_ROUTE_DEFAULT;
      } else if (zpr_strcasecmp(value, "EMERGENCY") == 0) {
        t.routeMode = DP_ROUTE_EMERGENCY;
      } else if (zpr_strcasecmp(value, "FQDN") == 0) {
        t.routeMode = DP_ROUTE_FQDN;
      } else {
        return false;
      }
      return true;
    case Attribute::kTone: {
      if (t.toneCount >= DP_MAX_TONES) return false;
      int tone = -1;
      if (value[0] == '\0') {
        tone = DP_DEFAULT_TONE;
      } else {
        for (int i = 0; i < DP_TONE_PARSE_COUNT; ++i) {
          if (zpr_strcasecmp(value, tone_names[i]) == 0) {
            tone = i;
            break;
          }
        }
      }
      if (tone < 0) return false;
      t.tones[t.toneCount++] = tone;
      return true;
    }
    case Attribute::kNone:
      break;
  }
  return false;
}

class PlanParser {
 public:
  explicit PlanParser(const char* text) : cursor_(const_cast<char*>(text)) {}

  // Reads the whole text; the number of errors counted.
  int run() {
    bool inside = false;
    bool after_open = false;
    for (;;) {
      int token = next();
      if (token == XML_TOKEN_END) break;
      if (after_open) {
        after_open = false;
        if (token != XML_TOKEN_WORD) continue;
        if (zpr_strcasecmp(value_, "DIALTEMPLATE") == 0) {
          inside = true;
        } else if (strcmp(value_, "TEMPLATE") == 0) {
          if (inside) {
            read_template();
          } else {
            ++errors_;
          }
        } else if (zpr_strcasecmp(value_, "versionStamp") == 0) {
          if (inside) {
            read_version_stamp();
          } else {
            ++errors_;
          }
        }
        continue;
      }
      if (token == XML_TOKEN_START) {
        after_open = true;
      } else if (token == XML_TOKEN_END_TAG) {
        // A closing tag is passed over up to its ">"; the root's own ends the plan's body.
        bool first = true;
        for (int t = next(); t != XML_TOKEN_END && t != XML_TOKEN_CLOSE; t = next()) {
          if (first && t == XML_TOKEN_WORD && zpr_strcasecmp(value_, "DIALTEMPLATE") == 0) inside = false;
          first = false;
        }
      }
    }
    return errors_;
  }

  std::shared_ptr<dial_template_list_t> templates() const { return templates_; }
  const std::string& stamp() const { return stamp_; }

 private:
  int next() { return parse_xml_tokens(&cursor_, value_, sizeof(value_)); }

  // After "<TEMPLATE": attributes, then "/>" or "></TEMPLATE>". A bad element is dropped with
  // one error and scanning resumes at the top level.
  void read_template() {
    dial_template_rec_t t;
    Attribute pending = Attribute::kNone;
    bool equals = false;
    for (;;) {
      int token = next();
      if (token == XML_TOKEN_WORD && pending == Attribute::kNone) {
        pending = attribute_by_name(value_);
        if (pending == Attribute::kNone) break;
        equals = false;
      } else if (token == XML_TOKEN_EQUALS && pending != Attribute::kNone && !equals) {
        equals = true;
      } else if (token == XML_TOKEN_QUOTED && pending != Attribute::kNone && equals) {
        if (!apply_attribute(pending, value_, t)) break;
        pending = Attribute::kNone;
      } else if (token == XML_TOKEN_EMPTY_END) {
        if (pending != Attribute::kNone) ++errors_;
        add(t);
        return;
      } else if (token == XML_TOKEN_CLOSE) {
        if (pending != Attribute::kNone) ++errors_;
        if (next() == XML_TOKEN_END_TAG && next() == XML_TOKEN_WORD &&
            zpr_strcasecmp(value_, "TEMPLATE") == 0 && next() == XML_TOKEN_CLOSE) {
          add(t);
          return;
        }
        break;
      } else {
        break;
      }
    }
    ++errors_;
  }

  // After "<versionStamp": passes bare words of the opening tag, then reads the stamp word up
  // to the closing tag.
  void read_version_stamp() {
    int token;
    while ((token = next()) == XML_TOKEN_WORD) {
    }
    std::string stamp;
    if (token == XML_TOKEN_CLOSE) {
      while ((token = next()) == XML_TOKEN_WORD) stamp = value_;
      if (token == XML_TOKEN_END_TAG && next() == XML_TOKEN_WORD && next() == XML_TOKEN_CLOSE) {
        set_stamp(stamp);
        return;
      }
    } else if (token == XML_TOKEN_EMPTY_END) {
      set_stamp(stamp);
      return;
    }
    ++errors_;
  }

  void set_stamp(std::string stamp) {
    if (stamp.size() < 3) {
      err_msg("ParseDialVersion(): Version length [%d] is way too small\n", static_cast<int>(stamp.size()));
      ++errors_;
      return;
    }
    if (stamp.front() == '{' && stamp.back() == '}') stamp = stamp.substr(1, stamp.size() - 2);
    if (stamp.size() > DP_MAX_VERSION_STAMP) stamp.resize(DP_MAX_VERSION_STAMP);
    stamp_ = stamp;
  }

  void add(const dial_template_rec_t& t) { templates_->push_back(t); }

  char* cursor_;
  char value_[DP_MAX_ATTRIBUTE_LENGTH + 1] = {};
  int errors_ = 0;
  std::shared_ptr<dial_template_list_t> templates_ = std::make_shared<dial_template_list_t>();
  std::string stamp_;
};

// ---- matcher ----

struct Group {
  const char* start;
  int length;
};

// Appends at most what is left of the buffer; the buffer stays terminated.
struct RewriteOut {
  char* buffer;
  int capacity;
  int used = 0;

  void put(const char* text, int length) {
    int room = capacity - 1 - used;
    if (room <= 0 || length <= 0) return;
    int n = std::min(room, length);
    memcpy(buffer + used, text, static_cast<size_t>(n));
    used += n;
    buffer[used] = '\0';
  }
};

void write_rewrite(const dial_template_rec_t& t, const char* dialled, const Group* groups, int group_count,
                   char* buffer, int capacity) {
  RewriteOut out{buffer, capacity};
  buffer[0] = '\0';
  int dialled_length = static_cast<int>(strlen(dialled));
  if (t.rewrite.empty()) {
    out.put(dialled, dialled_length);
    return;
  }
  int group = 0;
  int offset = 0;
  const char* r = t.rewrite.c_str();
  while (*r) {
    if (*r == '%') {
      char c = r[1];
      if (c == '\0') break;
      if (c == '0' || c == 's') {
        out.put(dialled, dialled_length);
      } else if (c >= '1' && c <= '9' && c - '0' <= group_count) {
        const Group& g = groups[c - '1'];
        out.put(g.start, g.length);
      } else {
        out.put(&c, 1);
      }
      r += 2;
    } else if (*r == '.') {
      while (group < group_count && offset >= groups[group].length) {
        ++group;
        offset = 0;
      }
      if (group < group_count) out.put(groups[group].start + offset++, 1);
      ++r;
    } else {
      out.put(r, 1);
      ++r;
    }
  }
}

}  // namespace

std::shared_ptr<const dial_template_list_t> dp_get_templates() {
  std::lock_guard<std::mutex> guard(plan_lock);
  return installed;
}

const char* dp_get_version_stamp() {
  thread_local std::string copy;
  std::lock_guard<std::mutex> guard(plan_lock);
  copy = version_stamp;
  return copy.c_str();
}

void FreeDialTemplates() { install(std::make_shared<dial_template_list_t>(), std::string()); }

void AddDialTemplate(uint16_t line, const char* pattern, int32_t timeout, int32_t user_mode, const char* rewrite,
                     int32_t route_mode, const int32_t* tones, int32_t tone_count) {
  dial_template_rec_t t;
  t.line = line;
  t.pattern = pattern ? pattern : "";
  t.timeout = timeout;
  t.userMode = user_mode;
  t.rewrite = rewrite ? rewrite : "";
  t.routeMode = route_mode;
  t.toneCount = std::max(0, std::min(tone_count, DP_MAX_TONES));
  for (int i = 0; i < t.toneCount && tones; ++i) t.tones[i] = tones[i];
  std::lock_guard<std::mutex> guard(plan_lock);
  auto list = std::make_shared<dial_template_list_t>(*installed);
  list->push_back(std::move(t));
  installed = std::move(list);
}

int ParseDialTemplate(const char* text) {
  if (!text) {
    if (DpintDebug) buginf("DIALPLAN: %s: parseptr=NULL Returning.\n", "ParseDialTempate");
    return 0;
  }
  PlanParser parser(text);
  int errors = parser.run();
  install(parser.templates(), parser.stamp());
  if (errors > 0) {
    log_msg(kPhraseDialPlanErrors, errors, "");
    return 0;
  }
  return 1;
}

int dp_init_template(const char* text, int length) {
  // The module's own copy of the text, as callers may release theirs at once.
  static char buffer[DP_MAX_PLAN_LENGTH + 1];
  if (length < 0 || !text) length = 0;
  if (length > DP_MAX_PLAN_LENGTH) length = DP_MAX_PLAN_LENGTH;
  if (DpintDebug) buginf("TOVAK-%s: %s: Reading Dialplan string.  Length=[%d]\n", "DIALPLAN", __func__, length);
  // The old plan stays in use until the new one is complete: the parse swaps it in whole.
  std::string copy(text ? text : "", static_cast<size_t>(length));
  copy.resize(strnlen(copy.c_str(), copy.size()));
  sstrncpy(buffer, copy.c_str(), sizeof(buffer));
  if (length > 0 && ParseDialTemplate(buffer) == 1) {
    if (DpintDebug) buginf("TOVAK-%s: %s: Successfully Parsed Dialplan.  \n", "DIALPLAN", __func__);
    return 0;
  }
  if (kpml_get_state()) {
    if (DpintDebug) buginf("TOVAK-%s: %s: Loading Default Dialplan with KPML enabled", "DIALPLAN", __func__);
    sstrncpy(buffer, kDefaultPlan, sizeof(buffer));
    ParseDialTemplate(buffer);
  } else {
    if (DpintDebug) buginf("TOVAK-%s: %s: Loading Default Dialplan with KPML disabled", "DIALPLAN", __func__);
    FreeDialTemplates();
  }
  return -1;
}

bool isDialedDigit(char key) { return is_dial_key(key, hash_ends_dialling()); }

dp_match_result_t MatchDialTemplate(const char* dialled, uint16_t line, int* timeout, char* rewrite,
                                    int rewrite_length, int* route, int* tone) {
  if (!dialled) dialled = "";
  if (rewrite && rewrite_length > 0) sstrncpy(rewrite, dialled, static_cast<size_t>(rewrite_length));
  else rewrite = nullptr;
  const bool hash_is_end = hash_ends_dialling();
  std::shared_ptr<const dial_template_list_t> list = dp_get_templates();
  if (list->empty()) {
    return (hash_is_end && strchr(dialled, '#')) ? DP_MATCH_DIAL_NOW : DP_MATCH_NONE;
  }

  const dial_template_rec_t* best = nullptr;
  const dial_template_rec_t* candidate = nullptr;
  int candidate_literals = 0;
  int candidate_kind = 0;
  int candidate_separators = 0;
  int highest_literals = 0;
  int result = DP_MATCH_NONE;
  bool tone_pending = false;

  for (const dial_template_rec_t& t : *list) {
    if (t.line != 0 && t.line != line) continue;
    int kind = DP_MATCH_EXACT;
    int literals = 0;
    int separators = 0;
    bool end_key = false;
    Group groups[DP_MAX_MATCH_GROUPS];
    int group_count = 0;
    const char* d = dialled;
    const char* p = t.pattern.c_str();

    while (*d) {
      if (*p == ',') {
        while (*p == ',') ++p;
        ++separators;
      }
      if ((*p == '.' && is_dial_key(*d, hash_is_end)) || *p == '*') {
        // A wildcard takes a capture group; only the first five are kept for the rewrite.
        Group group{d, 1};
        if (*p == '.') {
          while (isdigit(static_cast<unsigned char>(d[1])) && p[1] == '.') {
            ++d;
            ++p;
            ++group.length;
          }
          kind = DP_MATCH_FULL_PATTERN;
        } else {
          if (*d == '#' && hash_is_end) {
            end_key = true;
          } else {
            char stop = p[1] == '\\' ? p[2] : p[1];
            while (d[1] && d[1] != stop && !(hash_is_end && d[1] == '#')) {
              ++d;
              ++group.length;
            }
            // Repeated keys may belong to the run when the pattern has fewer characters left
            // than the dialled text ("*1" takes "211" of "2111").
            while (d[1] && d[2] && strlen(d) > strlen(p) && d[1] == d[2]) {
              ++d;
              ++group.length;
            }
          }
          kind = DP_MATCH_WILDCARD;
        }
        if (group_count < DP_MAX_MATCH_GROUPS) groups[group_count++] = group;
        ++d;
        ++p;
        continue;
      }
      char literal = *p;
      int step = 1;
      if (literal == '\\' && p[1]) {
        literal = p[1];
        step = 2;
      }
      if (literal != '\0' && literal == *d) {
        ++literals;
        ++d;
        p += step;
      } else if (*d == '#' && hash_is_end) {
        end_key = true;
        break;
      } else {
        kind = DP_MATCH_NONE;
        literals = -1;
        break;
      }
    }

    if (literals >= 0 && (*d == '\0' || end_key)) {
      if (literals > candidate_literals || (literals == candidate_literals && kind > candidate_kind)) {
        candidate = &t;
        candidate_literals = literals;
        candidate_kind = kind;
        candidate_separators = separators;
        result = DP_MATCH_NONE;
      }
    }
    if (*p == ',') tone_pending = true;
    if (*p == '\0' && literals >= 0) {
      if (literals > highest_literals || (literals == highest_literals && kind > result)) {
        if (rewrite) write_rewrite(t, dialled, groups, group_count, rewrite, rewrite_length);
        best = &t;
        result = kind;
      }
    }
    highest_literals = std::max(highest_literals, literals);
  }

  if (!best) {
    if (kpml_get_state()) {
      result = DP_MATCH_DIAL_NOW;
    } else {
      size_t n = strlen(dialled);
      if (hash_is_end && n > 0 && dialled[n - 1] == '#') result = DP_MATCH_DIAL_NOW;
    }
  } else if (result != DP_MATCH_NONE) {
    if (result == DP_MATCH_FULL_PATTERN || result == DP_MATCH_EXACT) tone_pending = false;
    if (timeout) *timeout = best->timeout;
    if (route) *route = best->routeMode;
  } else if (timeout && *timeout == 0) {
    *timeout = DP_DEFAULT_TIMEOUT;
  }

  if (tone_pending) {
    result = DP_MATCH_GIVE_TONE;
    if (tone) {
      // The tone of the separator reached: the first separator gives the first tone.
      const dial_template_rec_t* owner = candidate ? candidate : best;
      *tone = DP_DEFAULT_TONE;
      if (owner && owner->toneCount > candidate_separators) *tone = owner->tones[candidate_separators];
    }
  }
  return static_cast<dp_match_result_t>(result);
}

int show_dialplan_cmd(int, const char*[]) {
  std::shared_ptr<const dial_template_list_t> list = dp_get_templates();
  debugif_printf("Dialplan is....\n");
  debugif_printf("Dialplan version: %s\n", dp_get_version_stamp());
  if (list->empty()) {
    debugif_printf("EMPTY\n");
    return 0;
  }
  int number = 1;
  for (const dial_template_rec_t& t : *list) {
    char line[16];
    if (t.line == 0) {
      sstrncpy(line, "All", sizeof(line));
    } else {
      snprintf(line, sizeof(line), "%d", t.line);
    }
    const char* user = t.userMode == DP_USER_PHONE ? "Phone" : t.userMode == DP_USER_IP ? "IP" : "Unspecified";
    const char* route = t.routeMode == DP_ROUTE_EMERGENCY ? "Emergency" : t.routeMode == DP_ROUTE_FQDN ? "FQDN" : "Default";
    debugif_printf("%02d. Pattern: %s  Rewrite: %s Line: %s\n    Timeout: %04d   UserMode: %s  RouteMode: %s\n", number++,
                   t.pattern.c_str(), t.rewrite.c_str(), line, t.timeout, user, route);
    for (int i = 0; i < t.toneCount; ++i) {
      int id = t.tones[i];
      debugif_printf("    Tone %d: %s\n", i + 1, id >= 0 && id < DP_TONE_NAME_COUNT ? tone_names[id] : "?");
    }
  }
  return 0;
}

void InitDialPlan() {}
