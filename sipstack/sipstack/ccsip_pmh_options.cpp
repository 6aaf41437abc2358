// Option and state headers: Subscription-State (RFC 6665), Supported and Require, Allow,
// Accept, Reason (RFC 3326, Q.850 causes), Max-Forwards, Content-Disposition and the
// parameters of a KPML Event header.

#include <cstdio>

#include "sipstack/sipstack/ccsip_pmh_private.h"

using namespace pmh;

namespace {

struct option_tag_t {
  const char* tag;
  uint32_t bit;
  bool unsupported;  // listed back to the peer as unsupported
};

const option_tag_t kOptionTags[] = {
    {"replaces", SIP_OPTION_REPLACES, false},
    {"100rel", SIP_OPTION_100REL, true},
    {"early-session", SIP_OPTION_EARLY_SESSION, true},
    {"join", SIP_OPTION_JOIN, false},
    {"path", SIP_OPTION_PATH, true},
    {"precondition", SIP_OPTION_PRECONDITION, true},
    {"pref", SIP_OPTION_PREF, true},
    {"privacy", SIP_OPTION_PRIVACY, true},
    {"sec-agree", SIP_OPTION_SEC_AGREE, true},
    {"timer", SIP_OPTION_TIMER, true},
    {"norefersub", SIP_OPTION_NOREFERSUB, false},
    {"X-kestrava-callinfo", SIP_OPTION_CALLINFO, false},
    {"X-kestrava-srtp-fallback", SIP_OPTION_SRTP_FALLBACK, false},
    {"extended-refer", SIP_OPTION_EXTENDED_REFER, false},
    {"X-kestrava-serviceuri", SIP_OPTION_SERVICEURI, false},
    {"X-kestrava-escapecodes", SIP_OPTION_ESCAPECODES, false},
    {"X-kestrava-service-control", SIP_OPTION_SERVICE_CONTROL, false},
    {"sdp-anat", SIP_OPTION_SDP_ANAT, false},
    {"resource-priority", SIP_OPTION_RESOURCE_PRIORITY, false},
};

struct name_bit_t {
  const char* name;
  uint32_t bit;
};

const name_bit_t kAllowMethods[] = {
    {"ACK", SIP_METHOD_BIT_ACK},         {"BYE", SIP_METHOD_BIT_BYE},         {"CANCEL", SIP_METHOD_BIT_CANCEL},
    {"INFO", SIP_METHOD_BIT_INFO},       {"INVITE", SIP_METHOD_BIT_INVITE},   {"MESSAGE", SIP_METHOD_BIT_MESSAGE},
    {"NOTIFY", SIP_METHOD_BIT_NOTIFY},   {"OPTIONS", SIP_METHOD_BIT_OPTIONS}, {"PRACK", SIP_METHOD_BIT_PRACK},
    {"PUBLISH", SIP_METHOD_BIT_PUBLISH}, {"REFER", SIP_METHOD_BIT_REFER},     {"REGISTER", SIP_METHOD_BIT_REGISTER},
    {"SUBSCRIBE", SIP_METHOD_BIT_SUBSCRIBE}, {"UPDATE", SIP_METHOD_BIT_UPDATE},
};

const name_bit_t kAcceptTypes[] = {
    {"application/sdp", SIP_ACCEPT_SDP},
    {"multipart/mixed", SIP_ACCEPT_MULTIPART_MIXED},
    {"multipart/alternative", SIP_ACCEPT_MULTIPART_ALTERNATIVE},
};

const char* const kSubscriptionReasons[] = {"deactivated", "probation", "rejected", "timeout", "giveup", "noresource"};

uint32_t substring_bits(const char* text, const name_bit_t* table, size_t count) {
  if (!text) return 0;
  uint32_t bits = 0;
  for (size_t i = 0; i < count; ++i) {
    if (strstr(text, table[i].name)) bits |= table[i].bit;
  }
  return bits;
}

// Up to nine digits after the position; 0 when none.
uint32_t read_nine_digits(const char* p) {
  uint32_t value = 0;
  for (int i = 0; i < 9 && is_digit(p[i]); ++i) value = value * 10 + static_cast<uint32_t>(p[i] - '0');
  return value;
}

void append_unsupported(char** list, const char* tag, size_t length) {
  size_t old_length = *list ? strlen(*list) : 0;
  // The stack's realloc refuses a null block: the first tag allocates the list.
  char* grown = static_cast<char*>(*list ? zpr_realloc(*list, old_length + length + 2) : zpr_malloc(length + 1));
  if (!grown) return;
  if (old_length) grown[old_length++] = ',';
  memcpy(grown + old_length, tag, length);
  grown[old_length + length] = '\0';
  *list = grown;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Subscription-State
// ---------------------------------------------------------------------------------------------

int sippmh_parse_subscription_state(sip_subscription_state_hdr_rec_t* state, const char* text) {
  if (!text || !state) return -1;
  const char* p = skip_blanks(text);
  if (starts_with_ci(p, "active")) state->state = SUBSCRIPTION_STATE_ACTIVE;
  else if (starts_with_ci(p, "pending")) state->state = SUBSCRIPTION_STATE_PENDING;
  else if (starts_with_ci(p, "termina")) state->state = SUBSCRIPTION_STATE_TERMINATED;
  const char* parameters = strchr(p, ';');
  if (!parameters) return 0;
  if (const char* expires = zpr_strcasestr(parameters, "expires")) {
    // "expires", blanks, "=" and blanks before the digits (blanks are allowed around "=").
    const char* q = skip_blanks(expires + 7);
    if (*q == '=') q = skip_blanks(q + 1);
    state->expires = read_nine_digits(q);
  }
  if (const char* reason = zpr_strcasestr(parameters, "reason")) {
    const char* q = skip_blanks(reason + 6);
    if (*q == '=') {
      q = skip_blanks(q + 1);
      state->reason = SUBSCRIPTION_REASON_NONE;
      for (size_t i = 0; i < ZPR_ARRAY_SIZE(kSubscriptionReasons); ++i) {
        if (name_is(q, kSubscriptionReasons[i])) state->reason = static_cast<int>(i + 1);
      }
    }
  }
  if (const char* retry = zpr_strcasestr(parameters, "retry-after")) {
    const char* q = skip_blanks(retry + 11);
    if (*q == '=') q = skip_blanks(q + 1);
    state->retry_after = read_nine_digits(q);
  }
  return 0;
}

int sippmh_add_subscription_state(sip_message_rec_t* message, const sip_subscription_state_hdr_rec_t* state) {
  if (!message || !state) return -1;
  char value[96] = "";
  switch (state->state) {
    case SUBSCRIPTION_STATE_ACTIVE:
    case SUBSCRIPTION_STATE_PENDING: {
      const char* name = state->state == SUBSCRIPTION_STATE_ACTIVE ? "active" : "pending";
      if (state->expires == 0) snprintf(value, sizeof(value), "%s", name);
      else snprintf(value, sizeof(value), "%s; expires=%d", name, static_cast<int>(state->expires));
      break;
    }
    case SUBSCRIPTION_STATE_TERMINATED:
      snprintf(value, sizeof(value), "%s; reason=timeout", "terminated");
      break;
    default:
      break;
  }
  httpish_msg_add_text_header(message, "Subscription-State", value);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Supported, Require, Allow, Accept
// ---------------------------------------------------------------------------------------------

uint32_t sippmh_parse_supported_require(const char* text, char** unsupported) {
  if (!text) return 0;
  uint32_t bits = 0;
  const char* p = text;
  while (*p) {
    p += strspn(p, ", \r\n\t");
    size_t length = strcspn(p, ", \r\n\t");
    if (length == 0) break;
    const option_tag_t* found = nullptr;
    for (const auto& option : kOptionTags) {
      if (strlen(option.tag) == length && memcmp(option.tag, p, length) == 0) {
        found = &option;
        break;
      }
    }
    bits |= found ? found->bit : SIP_OPTION_UNKNOWN;
    if (!found || found->unsupported) {
      if (SipDebugMessage) buginf("TOVAK-%s: %s: Invalid tag in Require/Supported %.*s\n", "SIP_TAG", __func__,
                                  static_cast<int>(length), p);
      if (unsupported) append_unsupported(unsupported, p, length);
    }
    p += length;
  }
  return bits;
}

uint32_t sippmh_parse_allow_header(const char* text) {
  return substring_bits(text, kAllowMethods, ZPR_ARRAY_SIZE(kAllowMethods));
}

uint32_t sippmh_parse_accept_header(const char* text) {
  return substring_bits(text, kAcceptTypes, ZPR_ARRAY_SIZE(kAcceptTypes));
}

// ---------------------------------------------------------------------------------------------
// Reason, Max-Forwards, Content-Disposition, KPML Event parameters
// ---------------------------------------------------------------------------------------------

int sippmh_parse_reason_header(const char* text) {
  if (!text) {
    err_msg("SIP : %s : 0 length Reason header\n", __func__);
    return -1;
  }
  const char* protocol = zpr_strcasestr(text, "Q.850");
  if (!protocol) return -1;
  const char* p = protocol + 5;
  while (is_blank(*p) || *p == ';') ++p;
  const char* cause = zpr_strcasestr(p, "cause=");
  if (!cause) return -1;
  p = skip_blanks(cause + 6);
  if (*p == '\0') {
    err_msg("SIP : %s : no numeric digits found for cause tag 2\n", __func__);
    return -1;
  }
  int value = 0;
  int digits = 0;
  while (is_digit(p[digits])) {
    if (digits == 3) {
      err_msg("SIP : %s : cause= tag > 3 digits\n", __func__);
      return -1;
    }
    value = value * 10 + (p[digits] - '0');
    ++digits;
  }
  if (digits == 0) {
    err_msg("SIP : %s : no numeric digits found for cause tag\n", __func__);
    return -1;
  }
  if (SipDebugMessage) buginf("SIP : %s : ..cause_code=%d\n", __func__, value);
  return value;
}

int sippmh_parse_max_forwards(const char* text) {
  if (!text || !is_digit(*text)) return -1;
  int value = 0;
  for (const char* p = text; is_digit(*p); ++p) {
    value = value * 10 + (*p - '0');
    if (value > 255) return -1;
  }
  return value;
}

sip_content_disposition_hdr_rec_t* sippmh_parse_content_disposition(const char* text) {
  if (!text) return nullptr;
  auto* disposition =
      static_cast<sip_content_disposition_hdr_rec_t*>(zpr_malloc(sizeof(sip_content_disposition_hdr_rec_t)));
  if (!disposition) return nullptr;
  disposition->required_handling = 1;
  const char* p = skip_blanks(text);
  if (starts_with_ci(p, "session")) disposition->disposition = SIP_CONTENT_DISPOSITION_SESSION;
  else if (starts_with_ci(p, "precondition")) disposition->disposition = SIP_CONTENT_DISPOSITION_PRECONDITION;
  else if (starts_with_ci(p, "icon")) disposition->disposition = SIP_CONTENT_DISPOSITION_ICON;
  else if (starts_with_ci(p, "alert")) disposition->disposition = SIP_CONTENT_DISPOSITION_ALERT;
  else if (starts_with_ci(p, "render")) disposition->disposition = SIP_CONTENT_DISPOSITION_RENDER;
  else disposition->disposition = SIP_CONTENT_DISPOSITION_OTHER;
  p += strcspn(p, " \t;");
  p = strchr(p, ';');
  while (p) {
    const char* name = skip_blanks(p + 1);
    if (name_is(name, "handling")) {
      const char* value = skip_blanks(name + 8);
      if (*value == '=') {
        value = skip_blanks(value + 1);
        if (name_is(value, "optional")) disposition->required_handling = 0;
        else if (name_is(value, "required")) disposition->required_handling = 1;
      }
    }
    p = strchr(name, ';');
  }
  return disposition;
}

int sippmh_parse_kpml_event_id_params(char* text, char** call_id, char** from_tag, char** to_tag) {
  if (!text) return 0;
  int last_known = 0;
  char* p = skip_blanks(text);
  if (*p == ';') p = skip_blanks(p + 1);
  for (;;) {
    char* name = p;
    char* name_end = skip_token(name);
    if (name_end == name) return 0;
    char** field = nullptr;
    size_t length = static_cast<size_t>(name_end - name);
    if (length == 7 && zpr_strncasecmp(name, "call-id", 7) == 0) field = call_id;
    else if (length == 8 && zpr_strncasecmp(name, "from-tag", 8) == 0) field = from_tag;
    else if (length == 6 && zpr_strncasecmp(name, "to-tag", 6) == 0) field = to_tag;
    char* value = nullptr;
    char* after = parse_generic_param(name_end, &value);
    if (!after || !value) {
      zpr_free(value);
      return 0;
    }
    if (!field) {
      bool had_value = after != name_end;
      zpr_free(value);
      last_known = 0;
      if (had_value) return 0;  // an unknown parameter with a value ends the reading
    } else {
      if (*field) zpr_free(*field);
      *field = value;
      last_known = 1;
    }
    p = skip_blanks(after);
    if (*p != ';') return last_known;
    p = skip_blanks(p + 1);
  }
}
