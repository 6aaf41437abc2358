// CSeq and method names, Replaces (RFC 3891), Join (RFC 3911), Remote-Party-ID, Diversion
// (RFC 5806) and Resource-Priority (RFC 4412).

#include <cstdio>

#include "sipstack/sipstack/ccsip_pmh_private.h"

using namespace pmh;

namespace {

struct method_name_t {
  const char* name;
  sip_method_id_e id;
};

const method_name_t kMethods[] = {
    {"REGISTER", sipMethodRegister}, {"OPTIONS", sipMethodOptions}, {"INVITE", sipMethodInvite},
    {"BYE", sipMethodBye},           {"CANCEL", sipMethodCancel},   {"PRACK", sipMethodPrack},
    {"COMET", sipMethodComet},       {"NOTIFY", sipMethodNotify},   {"REFER", sipMethodRefer},
    {"ACK", sipMethodAck},           {"MESSAGE", sipMethodMessage}, {"SUBSCRIBE", sipMethodSubscribe},
    {"PUBLISH", sipMethodPublish},   {"UPDATE", sipMethodUpdate},   {"INFO", sipMethodInfo},
};

sip_method_id_e method_code(const char* name, size_t length) {
  for (const auto& method : kMethods) {
    if (strlen(method.name) == length && memcmp(method.name, name, length) == 0) return method.id;
  }
  return sipMethodUnknown;
}

// "=" with blanks around it; the value after it with trailing white space removed.
char* value_after_equals(char* text) {
  char* p = skip_blanks(text);
  if (*p != '=') return nullptr;
  p = skip_blanks(p + 1);
  trim_right(p);
  return p;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CSeq
// ---------------------------------------------------------------------------------------------

sip_method_id_e sippmh_get_method_code(const char* method) {
  if (!method) return sipMethodInvalid;
  return method_code(method, strlen(method));
}

sip_cseq_hdr_rec_t* sippmh_parse_cseq(const char* text) {
  // Two CSeq headers joined by the cache are refused.
  if (!text || strchr(text, ',')) return nullptr;
  const char* p = skip_blanks(text);
  const char* digits = p;
  uint64_t number = 0;
  while (is_digit(*p)) {
    number = number * 10 + static_cast<uint64_t>(*p - '0');
    if (number >= 0x80000000ull) return nullptr;
    ++p;
  }
  if (p == digits || !is_blank(*p)) return nullptr;
  p = skip_blanks(p);
  const char* method = p;
  while (*p && !is_white(*p)) ++p;
  size_t length = static_cast<size_t>(p - method);
  if (length == 0 || *skip_blanks(p) != '\0') return nullptr;
  auto* cseq = static_cast<sip_cseq_hdr_rec_t*>(zpr_malloc(sizeof(sip_cseq_hdr_rec_t)));
  if (!cseq) return nullptr;
  cseq->number = static_cast<uint32_t>(number);
  cseq->method = method_code(method, length);
  return cseq;
}

int sippmh_add_cseq(sip_message_rec_t* message, const char* method, uint32_t number) {
  if (!message || !method) return 1;
  char value[64];
  snprintf(value, sizeof(value), "%lu %s", static_cast<unsigned long>(number), method);
  return httpish_msg_add_text_header(message, "CSeq", value);
}

// ---------------------------------------------------------------------------------------------
// Replaces
// ---------------------------------------------------------------------------------------------

sip_replaces_hdr_rec_t* sippmh_parse_replaces(char* text, boolean copy) {
  if (!text) return nullptr;
  auto* replaces = static_cast<sip_replaces_hdr_rec_t*>(zpr_calloc(1, sizeof(sip_replaces_hdr_rec_t)));
  if (!replaces) return nullptr;
  if (copy) {
    replaces->str_start = copy_text(text);
    if (!replaces->str_start) {
      zpr_free(replaces);
      return nullptr;
    }
    text = replaces->str_start;
  }
  if (char* scheme = strstr(text, "scheme")) {
    char* end = strstr(scheme, ";to-tag");
    if (!end) end = strstr(scheme, ";from-tag");
    if (end) {
      replaces->scheme = copy_n(scheme, static_cast<size_t>(end - scheme));
      memmove(scheme, end + 1, strlen(end + 1) + 1);
    } else {
      *scheme = '\0';
    }
  }
  bool ok = true;
  bool first = true;
  char* p = text;
  while (p && ok) {
    char* next = strchr(p, ';');
    if (next) *next = '\0';
    char* token = skip_blanks(p);
    if (*token == '\0') {
      // A ";" left behind where the scheme was cut out.
    } else if (name_is(token, "to-tag") || name_is(token, "from-tag")) {
      bool to = name_is(token, "to-tag");
      char* value = value_after_equals(token + (to ? 6 : 8));
      char*& field = to ? replaces->toTag : replaces->fromTag;
      if (!value || field) ok = false;
      else field = value;
    } else if (name_is(token, "Replaces")) {
      char* value = value_after_equals(token + 8);
      if (!value || replaces->callid) ok = false;
      else replaces->callid = value;
    } else if (first && !replaces->callid) {
      // A Replaces header value starts with the bare call-id.
      replaces->callid = token;
    } else {
      ok = false;
    }
    if (replaces->callid) replaces->callid[strcspn(replaces->callid, " \t")] = '\0';
    first = false;
    p = next ? next + 1 : nullptr;
  }
  if (!ok || !replaces->callid || !*replaces->callid || !replaces->toTag || !replaces->fromTag) {
    sippmh_free_replaces(replaces);
    return nullptr;
  }
  return replaces;
}

void sippmh_free_replaces(sip_replaces_hdr_rec_t* replaces) {
  if (!replaces) return;
  zpr_free(replaces->str_start);
  zpr_free(replaces->scheme);
  zpr_free(replaces);
}

// ---------------------------------------------------------------------------------------------
// Join
// ---------------------------------------------------------------------------------------------

sip_join_hdr_rec_t* sippmh_parse_join_header(const char* text) {
  if (!text) return nullptr;
  auto* join = static_cast<sip_join_hdr_rec_t*>(zpr_calloc(1, sizeof(sip_join_hdr_rec_t)));
  char* copy = join ? copy_text(text) : nullptr;
  if (!copy) {
    zpr_free(join);
    return nullptr;
  }
  char* semicolon = strchr(copy, ';');
  if (semicolon) *semicolon = '\0';
  char* call_id = skip_blanks(copy);
  trim_right(call_id);
  join->call_id = copy_text(call_id);
  bool ok = join->call_id && *join->call_id;
  char* p = semicolon;
  while (ok && p) {
    char* token = skip_blanks(p + 1);
    char* next = strchr(token, ';');
    if (next) *next = '\0';
    if (*token == '\0') {
      ok = false;
    } else if (name_is(token, "from-tag") || name_is(token, "to-tag")) {
      bool from = name_is(token, "from-tag");
      char** field = from ? &join->from_tag : &join->to_tag;
      char* value = nullptr;
      if (!parse_generic_param(token + (from ? 8 : 6), &value) || !value || !*value) {
        ok = false;
      } else if (!*field) {
        *field = value;
        value = nullptr;
      }
      zpr_free(value);
    }
    p = next;
  }
  zpr_free(copy);
  if (!ok) {
    sippmh_free_join_info(join);
    return nullptr;
  }
  return join;
}

int sippmh_add_join_header(sip_message_rec_t* message, const sip_join_hdr_rec_t* join) {
  if (!message) return 1;
  if (!join || !join->call_id) return 1;
  char value[1025];
  snprintf(value, sizeof(value), "%s%s%s%s%s", join->call_id, join->from_tag ? ";from-tag=" : "",
           join->from_tag ? join->from_tag : "", join->to_tag ? ";to-tag=" : "", join->to_tag ? join->to_tag : "");
  return httpish_msg_add_text_header(message, "Join", value);
}

void sippmh_free_join_info(sip_join_hdr_rec_t* join) {
  if (!join) return;
  zpr_free(join->call_id);
  zpr_free(join->from_tag);
  zpr_free(join->to_tag);
  zpr_free(join);
}

// ---------------------------------------------------------------------------------------------
// Remote-Party-ID
// ---------------------------------------------------------------------------------------------

int sippmh_parse_remote_party_id_params(char* text, sip_remote_party_id_hdr_rec_t* rpid) {
  if (!text || !rpid) return 0;
  int known = 0;
  char* p = skip_blanks(text);
  while (*p == ';') {
    char* name = skip_blanks(p + 1);
    char** field = nullptr;
    size_t length = 0;
    if (name_is(name, "screen")) field = &rpid->screen, length = 6;
    else if (name_is(name, "party")) field = &rpid->party, length = 5;
    else if (name_is(name, "id-type")) field = &rpid->id_type, length = 7;
    else if (name_is(name, "privacy")) field = &rpid->privacy, length = 7;
    else if (name_is(name, "np")) field = &rpid->np, length = 2;
    if (!field) return 0;
    char* value = nullptr;
    char* after = parse_generic_param(name + length, &value);
    if (!after || !value) {
      zpr_free(value);
      return 0;
    }
    // A later screen value replaces an earlier one, unless the earlier one said "no".
    if (field == &rpid->screen && rpid->screen && zpr_strcasecmp(rpid->screen, "no") == 0) {
      zpr_free(value);
    } else {
      zpr_free(*field);
      *field = value;
    }
    known = 1;
    p = skip_blanks(after);
  }
  return known;
}

sip_remote_party_id_hdr_rec_t* sippmh_parse_remote_party_id(const char* text) {
  if (!text) return nullptr;
  auto* rpid = static_cast<sip_remote_party_id_hdr_rec_t*>(zpr_calloc(1, sizeof(sip_remote_party_id_hdr_rec_t)));
  char* copy = rpid ? copy_text(text) : nullptr;
  if (!copy) {
    zpr_free(rpid);
    return nullptr;
  }
  char* rest = nullptr;
  rpid->loc = sippmh_parse_nameaddr_or_addrspec(copy, copy, FALSE, FALSE, &rest);
  if (!rpid->loc) {
    zpr_free(rpid);  // the failed parse released the copy it took over
    return nullptr;
  }
  if (rest) sippmh_parse_remote_party_id_params(rest, rpid);
  return rpid;
}

void sippmh_free_remote_party_id(sip_remote_party_id_hdr_rec_t* rpid) {
  if (!rpid) return;
  sippmh_free_location(rpid->loc);
  zpr_free(rpid->screen);
  zpr_free(rpid->party);
  zpr_free(rpid->id_type);
  zpr_free(rpid->privacy);
  zpr_free(rpid->np);
  zpr_free(rpid);
}

void sippmh_free_remote_party_id_info(sip_remote_party_id_info_t* info) {
  if (!info) return;
  for (int i = 0; i < info->num_rpid && i < MAX_REMOTE_PARTY_ID_HEADERS; ++i) {
    sippmh_free_remote_party_id(info->rpid[i]);
    info->rpid[i] = nullptr;
  }
  info->num_rpid = 0;
}

// ---------------------------------------------------------------------------------------------
// Diversion
// ---------------------------------------------------------------------------------------------

namespace {

// "=" and one or two digits; the position after them, or null.
char* read_small_count(char* text, uint32_t* out) {
  char* p = skip_blanks(text);
  if (*p != '=') return nullptr;
  p = skip_blanks(p + 1);
  if (!is_digit(*p)) return nullptr;
  uint32_t value = static_cast<uint32_t>(*p++ - '0');
  if (is_digit(*p)) value = value * 10 + static_cast<uint32_t>(*p++ - '0');
  if (is_digit(*p)) return nullptr;
  *out = value;
  return p;
}

}  // namespace

char* sippmh_parse_counter_params(char* text, sip_diversion_hdr_rec_t* diversion) {
  if (!text || !diversion) return nullptr;
  return read_small_count(text, &diversion->counter);
}

char* sippmh_parse_limit_params(char* text, sip_diversion_hdr_rec_t* diversion) {
  if (!text || !diversion) return nullptr;
  return read_small_count(text, &diversion->limit);
}

int sippmh_parse_diversion_params(char* text, sip_diversion_hdr_rec_t* diversion) {
  if (!text || !diversion) return 0;
  char* p = skip_blanks(text);
  while (*p == ';') {
    char* name = skip_blanks(p + 1);
    char* after = nullptr;
    if (name_is(name, "reason")) {
      char* value = nullptr;
      after = parse_generic_param(name + 6, &value);
      zpr_free(value);
    } else if (name_is(name, "limit")) {
      after = sippmh_parse_limit_params(name + 5, diversion);
    } else if (name_is(name, "counter")) {
      after = sippmh_parse_counter_params(name + 7, diversion);
    } else if (name_is(name, "privacy") || name_is(name, "screen")) {
      bool privacy = name_is(name, "privacy");
      char** field = privacy ? &diversion->privacy : &diversion->screen;
      char* value = nullptr;
      after = parse_generic_param(name + (privacy ? 7 : 6), &value);
      zpr_free(*field);
      *field = value;
    } else {
      return 1;  // an unknown parameter ends the reading
    }
    if (!after) {
      if (SipDebugMessage) buginf("\nsippmh_parse_diversion: syntax error in Diversion header");
      return 0;
    }
    p = skip_blanks(after);
  }
  return 1;
}

sip_diversion_hdr_rec_t* sippmh_parse_diversion(const char* text, const char* header_name) {
  if (!text) return nullptr;
  auto* diversion = static_cast<sip_diversion_hdr_rec_t*>(zpr_calloc(1, sizeof(sip_diversion_hdr_rec_t)));
  char* copy = diversion ? copy_text(text) : nullptr;
  if (!copy) {
    zpr_free(diversion);
    return nullptr;
  }
  char* rest = nullptr;
  diversion->locationInfo = sippmh_parse_nameaddr_or_addrspec(copy, copy, FALSE, FALSE, &rest);
  if (!diversion->locationInfo) {
    zpr_free(diversion);
    return nullptr;
  }
  rest = rest ? skip_blanks(rest) : nullptr;
  if (!rest || *rest == '\0') return diversion;
  if (*rest != ';') {
    if (SipDebugMessage) buginf("\nsippmh_parse_diversion: syntax error missing semicolon in Diversion header");
    sippmh_free_diversion(diversion);
    return nullptr;
  }
  if (header_name && (zpr_strcasecmp(header_name, "Diversion") == 0 || zpr_strcasecmp(header_name, "CC-Diversion") == 0)) {
    if (!sippmh_parse_diversion_params(rest, diversion)) {
      sippmh_free_diversion(diversion);
      return nullptr;
    }
  }
  return diversion;
}

void sippmh_free_diversion(sip_diversion_hdr_rec_t* diversion) {
  if (!diversion) return;
  sippmh_free_location(diversion->locationInfo);
  zpr_free(diversion->privacy);
  zpr_free(diversion->screen);
  zpr_free(diversion);
}

// ---------------------------------------------------------------------------------------------
// Resource-Priority: namespace "." priority, the namespace "network-precedence" or "network"
// ---------------------------------------------------------------------------------------------

sip_resource_priority_hdr_rec_t* sippmh_parse_resource_priority(const char* text) {
  if (!text) return nullptr;
  const char* p = skip_blanks(text);
  const char* dot = strchr(p, '.');
  auto fail = [](const char* reason) -> sip_resource_priority_hdr_rec_t* {
    if (SipDebugMessage) buginf("SIP : %s : %s", "sippmh_parse_resource_priority", reason);
    parse_errno = PARSE_ERR_SYNTAX;
    return nullptr;
  };
  if (!dot) return fail("missing dot");
  const char* dash = nullptr;
  for (const char* q = p; q < dot; ++q) {
    if (*q == '-') dash = q;
  }
  const char* network_end = dash ? dash : dot;
  size_t network_length = static_cast<size_t>(network_end - p);
  if (network_length >= SIP_RP_NETWORK_DOMAIN_SIZE) return fail("network domain too big");
  if (network_length == 0) return fail("missing network domain");
  size_t precedence_length = dash ? static_cast<size_t>(dot - dash - 1) : 0;
  if (precedence_length >= SIP_RP_PRECEDENCE_DOMAIN_SIZE) return fail("precedence domain too big");
  auto* priority =
      static_cast<sip_resource_priority_hdr_rec_t*>(zpr_calloc(1, sizeof(sip_resource_priority_hdr_rec_t)));
  if (!priority) {
    err_msg("SIP : %s : Out of memory\n", "sippmh_parse_resource_priority");
    parse_errno = PARSE_ERR_NO_MEMORY;
    return nullptr;
  }
  memcpy(priority->network_domain, p, network_length);
  if (dash) memcpy(priority->precedence_domain, dash + 1, precedence_length);
  else sstrncpy(priority->precedence_domain, "000000", sizeof(priority->precedence_domain));
  priority->priority = dot[1];
  parse_errno = PARSE_ERR_NONE;
  return priority;
}

void sippmh_free_resource_priority(sip_resource_priority_hdr_rec_t* priority) { zpr_free(priority); }
