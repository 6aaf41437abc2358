// Addresses: name-addr and addrspec, From/To with their tag, Contact lists with their
// parameters (sorted by q), Record-Route and Refer-To with its embedded headers.
//
//   name-addr = [ display-name ] "<" URI ">"      addrspec = URI (its ";" starts the
//   header's parameters)

#include "sipstack/sipstack/ccsip_pmh_private.h"

using namespace pmh;

namespace {

// The "," that ends the list entry starting at text (outside quoted strings and "<...>"), or
// null. Found before the entry is parsed, since parsing cuts the text.
char* entry_end(char* text) {
  bool in_angle = false;
  for (char* p = text; *p; ++p) {
    if (*p == '"' && !in_angle) {
      p = closing_quote(p);
      if (!p) return nullptr;
    } else if (*p == '<') {
      in_angle = true;
    } else if (*p == '>') {
      in_angle = false;
    } else if (*p == ',' && !in_angle) {
      return p;
    }
  }
  return nullptr;
}

sip_location_hdr_rec_t* location_fail(sip_location_hdr_rec_t* location) {
  int code = parse_errno;
  sippmh_free_location(location);
  parse_errno = code;
  return nullptr;
}

}  // namespace

char* parse_display_name(char* text) {
  if (!text || *text != '"') return nullptr;
  char* close = closing_quote(text);
  if (!close) {
    report(PARSE_ERR_UNMATCHED_QUOTE, "parse_display_name");
    return nullptr;
  }
  char* p = skip_blanks(close + 1);
  if (*p != '<') {
    report(PARSE_ERR_UNMATCHED_BRACKET, "parse_display_name");
    return nullptr;
  }
  return p;
}

sip_location_hdr_rec_t* sippmh_parse_nameaddr_or_addrspec(char* text, char* owner, boolean copy,
                                                          boolean name_addr_required, char** rest) {
  if (rest) *rest = nullptr;
  if (!text) {
    parse_errno = PARSE_ERR_NULL_PTR;
    return nullptr;
  }
  auto* location = static_cast<sip_location_hdr_rec_t*>(zpr_calloc(1, sizeof(sip_location_hdr_rec_t)));
  if (!location) {
    parse_errno = PARSE_ERR_NO_MEMORY;
    return nullptr;
  }
  if (copy) {
    location->loc_str = copy_text(text);
    if (!location->loc_str) {
      zpr_free(location);
      parse_errno = PARSE_ERR_NO_MEMORY;
      return nullptr;
    }
    text = location->loc_str;
  } else {
    location->loc_str = owner;
  }
  char* p = skip_blanks(text);
  char* uri = nullptr;
  if (*p == '"') {
    char* open = parse_display_name(p);
    if (!open) return location_fail(location);
    *closing_quote(p) = '\0';
    location->display_name = p + 1;
    uri = open + 1;
  } else {
    char* mark = strpbrk(p, ",<");
    if (mark && *mark == '<') {
      *mark = '\0';
      location->display_name = p;
      uri = mark + 1;
    }
  }
  char* after;
  if (uri) {
    char* close = strchr(uri, '>');
    if (!close) {
      report(PARSE_ERR_UNMATCHED_BRACKET, "sippmh_parse_nameaddr_or_addrspec");
      return location_fail(location);
    }
    *close = '\0';
    after = skip_blanks(close + 1);
    location->genUrl = sippmh_parse_url(uri, FALSE);
  } else {
    if (name_addr_required) {
      if (SipDebugMessage) buginf("\n%s: Bad name-addr format", "sippmh_parse_nameaddr_or_addrspec");
      parse_errno = PARSE_ERR_SYNTAX;
      return location_fail(location);
    }
    // The URI of an addrspec ends at the list's comma, or at the first ";" or "?" after
    // its at sign: what follows are the header's parameters.
    size_t span = strcspn(p, ",");
    char* at = static_cast<char*>(memchr(p, '@', span));
    char* from = at ? at : p;
    after = from + strcspn(from, ",;?");
    location->genUrl = pmh_parse_url_n(p, static_cast<size_t>(after - p));
  }
  if (!location->genUrl) return location_fail(location);
  if (rest) *rest = after;
  return location;
}

int validate_tag(sip_location_hdr_rec_t* location, char* text) {
  if (!location || !text) return PARSE_ERR_NULL_PTR;
  char* start = skip_blanks(text);
  char* end = skip_token(start);
  if (end == start) {
    if (SipDebugMessage) buginf(parse_errors[PARSE_ERR_UNEXPECTED_EOS], "validate_tag");
    return PARSE_ERR_UNEXPECTED_EOS;
  }
  char* after = skip_blanks(end);
  if (*after != '\0' && *after != ';') {
    if (SipDebugMessage) buginf(parse_errors[PARSE_ERR_SYNTAX], "validate_tag", after);
    return PARSE_ERR_SYNTAX;
  }
  *end = '\0';
  location->tag = start;
  return PARSE_ERR_NONE;
}

sip_location_hdr_rec_t* sippmh_parse_from_or_to(char* text, boolean copy) {
  parse_errno = PARSE_ERR_NONE;
  char* rest = nullptr;
  sip_location_hdr_rec_t* location = sippmh_parse_nameaddr_or_addrspec(text, nullptr, copy, FALSE, &rest);
  if (!location) return nullptr;
  int code = PARSE_ERR_NONE;
  rest = rest ? skip_blanks(rest) : nullptr;
  if (rest && *rest == ';') {
    char* p = rest;
    while (p && code == PARSE_ERR_NONE) {
      char* parameter = p + 1;
      char* next = strchr(parameter, ';');
      if (next) *next = '\0';
      parameter = skip_blanks(parameter);
      if (*parameter == '\0') {
        code = PARSE_ERR_UNEXPECTED_EOS;
      } else if (!location->tag && name_is(parameter, "tag")) {
        // Parameter names ignore case and may have blanks around "=" (RFC 3261 section 7.3.1).
        char* equals = skip_blanks(parameter + 3);
        if (*equals == '=') code = validate_tag(location, equals + 1);
      }
      p = next;
    }
  } else if (rest && *rest != '\0') {
    code = PARSE_ERR_SYNTAX;
  }
  if (code != PARSE_ERR_NONE) {
    sippmh_free_location(location);
    parse_errno = code;
    return nullptr;
  }
  return location;
}

void sippmh_free_location(sip_location_hdr_rec_t* location) {
  if (!location) return;
  sippmh_genurl_free(location->genUrl);
  zpr_free(location->loc_str);
  zpr_free(location);
}

// ---------------------------------------------------------------------------------------------
// Contact
// ---------------------------------------------------------------------------------------------

namespace {

bool contact_param_fail(char** position, char* at) {
  parse_errno = PARSE_ERR_SYNTAX;
  *position = at;
  return false;
}

// q = ("0" ["." digits]) / ("1" ["." zeros]), after blanks, "=" and blanks.
bool read_qvalue(char** position, sip_contact_param_t* params) {
  char* p = skip_blanks(*position + 1);
  if (*p != '=') return contact_param_fail(position, *position);
  p = skip_blanks(p + 1);
  char* start = p;
  if (*p != '0' && *p != '1') return contact_param_fail(position, *position);
  bool one = *p == '1';
  ++p;
  if (*p == '.') {
    ++p;
    while (is_digit(*p)) {
      if (one && *p != '0') return contact_param_fail(position, *position);
      ++p;
    }
  }
  size_t length = static_cast<size_t>(p - start);
  if (length >= SIP_CONTACT_QVALUE_SIZE) length = SIP_CONTACT_QVALUE_SIZE - 1;
  memcpy(params->qvalue, start, length);
  params->qvalue[length] = '\0';
  *position = p;
  return true;
}

bool read_expires(char** position, sip_contact_param_t* params) {
  char* p = skip_blanks(*position + 7);
  if (*p != '=') return contact_param_fail(position, *position);
  p = skip_blanks(p + 1);
  if (is_digit(*p)) {
    uint64_t seconds = 0;
    while (is_digit(*p)) {
      if (seconds < UINT32_MAX) seconds = seconds * 10 + static_cast<uint64_t>(*p - '0');
      ++p;
    }
    params->expires = seconds > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(seconds);
    *position = p;
    return true;
  }
  // An HTTP date, usually quoted since it holds a comma.
  char* start = p;
  char* end;
  if (*p == '"') {
    ++start;
    char* close = strchr(start, '"');
    if (!close) return contact_param_fail(position, *position);
    end = close;
    p = close + 1;
  } else {
    end = p + strcspn(p, ";,");
    p = end;
  }
  char* date = copy_n(start, static_cast<size_t>(end - start));
  if (!date || !strstr(date, "GMT")) {
    zpr_free(date);
    return contact_param_fail(position, *position);
  }
  zpr_free(params->expires_gmt);
  params->expires_gmt = date;
  params->expires = 0;
  *position = p;
  return true;
}

void insert_sorted(sip_contact_hdr_rec_t* contact, sip_location_hdr_rec_t* location,
                   const sip_contact_param_t& params, bool has_params) {
  int at = contact->num_locations;
  if (has_params) {
    for (int i = 0; i < contact->num_locations; ++i) {
      if (strcmp(contact->params[i].qvalue, params.qvalue) < 0) {
        at = i;
        break;
      }
    }
  }
  for (int i = contact->num_locations; i > at; --i) {
    contact->locations[i] = contact->locations[i - 1];
    contact->params[i] = contact->params[i - 1];
  }
  contact->locations[at] = location;
  contact->params[at] = params;
  contact->num_locations++;
}

}  // namespace

char* sippmh_parse_contact_params(char* text, sip_contact_param_t* params) {
  if (!text || !params) return text;
  char* p = text;
  while (*p == ';') {
    p = skip_blanks(p + 1);
    if (*p == 'q' || *p == 'Q') {
      if (!read_qvalue(&p, params)) return p;
    } else if (name_is(p, "action")) {
      char* q = skip_blanks(p + 6);
      if (*q != '=') return contact_param_fail(&p, p), p;
      q = skip_blanks(q + 1);
      if (name_is(q, "proxy")) {
        params->action = SIP_CONTACT_ACTION_PROXY;
        p = q + 5;
      } else if (name_is(q, "redirect")) {
        params->action = SIP_CONTACT_ACTION_REDIRECT;
        p = q + 8;
      } else {
        return contact_param_fail(&p, p), p;
      }
    } else if (name_is(p, "expires")) {
      if (!read_expires(&p, params)) return p;
    } else if (name_is(p, "X-kestrava-newreg")) {
      params->flags |= SIP_CONTACT_FLAG_NEWREG;
      p += 17;
    } else if (name_is(p, "video")) {
      params->flags |= SIP_CONTACT_FLAG_VIDEO;
      p += 5;
    } else {
      char* kept = nullptr;
      char* after = parse_other_param(p, &kept);
      zpr_free(kept);
      if (!after) return contact_param_fail(&p, p), p;
      p = after;
    }
    p = skip_blanks(p);
  }
  return p;
}

sip_contact_hdr_rec_t* sippmh_parse_contact(const char* text) {
  if (!text) {
    parse_errno = PARSE_ERR_NULL_PTR;
    return nullptr;
  }
  char* copy = copy_text(text);
  auto* contact = static_cast<sip_contact_hdr_rec_t*>(zpr_calloc(1, sizeof(sip_contact_hdr_rec_t)));
  if (!copy || !contact) {
    zpr_free(copy);
    zpr_free(contact);
    parse_errno = PARSE_ERR_NO_MEMORY;
    return nullptr;
  }
  parse_errno = PARSE_ERR_NONE;
  char* p = copy;
  bool failed = false;
  for (;;) {
    if (contact->num_locations == MAX_LOCATIONS) {
      if (SipDebugMessage) buginf("\nsippmh_parse_contact: Too many location headers in Contact header");
      break;
    }
    char* rest = nullptr;
    char* comma = entry_end(p);
    sip_location_hdr_rec_t* location = sippmh_parse_nameaddr_or_addrspec(p, nullptr, FALSE, FALSE, &rest);
    if (!location) {
      if (!comma) {
        failed = true;
        break;
      }
      p = comma + 1;
      continue;
    }
    sip_contact_param_t params;
    memset(&params, 0, sizeof(params));
    bool has_params = *rest == ';';
    if (has_params) rest = sippmh_parse_contact_params(rest, &params);
    rest = skip_blanks(rest);
    insert_sorted(contact, location, params, has_params);
    if (*rest == ',') {
      p = rest + 1;
      continue;
    }
    if (*rest == '\0') break;
    report(PARSE_ERR_SYNTAX, "sippmh_parse_contact", rest);
    failed = true;
    break;
  }
  if (failed || contact->num_locations == 0) {
    int code = parse_errno ? parse_errno : PARSE_ERR_SYNTAX;
    sippmh_free_contact(contact);
    zpr_free(copy);
    parse_errno = code;
    return nullptr;
  }
  // The first entry owns the copied text that every entry points into.
  contact->locations[0]->loc_str = copy;
  parse_errno = PARSE_ERR_NONE;
  return contact;
}

void sippmh_free_contact(sip_contact_hdr_rec_t* contact) {
  if (!contact) return;
  for (int i = 0; i < contact->num_locations && i < MAX_LOCATIONS; ++i) {
    sippmh_free_location(contact->locations[i]);
    zpr_free(contact->params[i].expires_gmt);
  }
  zpr_free(contact);
}

// ---------------------------------------------------------------------------------------------
// Record-Route
// ---------------------------------------------------------------------------------------------

sip_record_route_hdr_rec_t* sippmh_parse_record_route(const char* text) {
  if (!text) {
    parse_errno = PARSE_ERR_NULL_PTR;
    return nullptr;
  }
  char* copy = copy_text(text);
  auto* route = static_cast<sip_record_route_hdr_rec_t*>(zpr_calloc(1, sizeof(sip_record_route_hdr_rec_t)));
  if (!copy || !route) {
    zpr_free(copy);
    zpr_free(route);
    parse_errno = PARSE_ERR_NO_MEMORY;
    return nullptr;
  }
  parse_errno = PARSE_ERR_NONE;
  char* p = copy;
  bool failed = false;
  for (;;) {
    char* rest = nullptr;
    char* comma = entry_end(p);
    sip_location_hdr_rec_t* location = sippmh_parse_nameaddr_or_addrspec(p, nullptr, FALSE, TRUE, &rest);
    if (!location) {
      if (!comma) {
        failed = true;
        break;
      }
      p = comma + 1;
      continue;
    }
    if (route->num_locations == MAX_LOCATIONS) {
      if (SipDebugMessage) buginf("\nsippmh_parse_record_route: Too many location headers in Record-Route header");
      sippmh_free_location(location);
      failed = true;
      break;
    }
    route->locations[route->num_locations++] = location;
    while (*rest == ';') {
      char* after = parse_other_param(rest + 1, nullptr);
      if (!after) break;
      rest = skip_blanks(after);
    }
    rest = skip_blanks(rest);
    if (*rest == ',') {
      p = rest + 1;
      continue;
    }
    if (*rest == '\0') {
      route->done = 1;
      break;
    }
    report(PARSE_ERR_SYNTAX, "sippmh_parse_record_route", rest);
    failed = true;
    break;
  }
  if (failed || route->num_locations == 0) {
    int code = parse_errno ? parse_errno : PARSE_ERR_SYNTAX;
    sippmh_free_record_route(route);
    zpr_free(copy);
    parse_errno = code;
    return nullptr;
  }
  route->locations[0]->loc_str = copy;
  parse_errno = PARSE_ERR_NONE;
  return route;
}

sip_record_route_hdr_rec_t* sippmh_copy_record_route(const sip_record_route_hdr_rec_t*) { return nullptr; }

void sippmh_free_record_route(sip_record_route_hdr_rec_t* route) {
  if (!route) return;
  for (int i = 0; i < route->num_locations && i < MAX_LOCATIONS; ++i) sippmh_free_location(route->locations[i]);
  zpr_free(route);
}

// ---------------------------------------------------------------------------------------------
// Refer-To
// ---------------------------------------------------------------------------------------------

int sippmh_parse_referto_headers(char* text, char* tokens[], int max) {
  if (!text || !tokens || max <= 0) return 0;
  int count = 0;
  char* p = text;
  while (*p) {
    if (count == max) return max + 1;
    tokens[count++] = p;
    size_t length = strcspn(p, "?&");
    if (p[length] == '\0') break;
    p[length] = '\0';
    p += length + 1;
  }
  return count;
}

int sippmh_parse_other_headers(char* tokens[], int count, sip_refer_to_hdr_rec_t* refer_to) {
  if (!tokens || !refer_to) return PARSE_ERR_SYNTAX;
  for (int i = 0; i < count; ++i) {
    char* equals = strchr(tokens[i], '=');
    if (!equals || equals[1] == '\0') return PARSE_ERR_SYNTAX;
    *equals = '\0';
    const char* name = tokens[i];
    char* value = equals + 1;
    char** field = nullptr;
    if (zpr_strcasecmp(name, "Replaces") == 0) field = &refer_to->sip_replaces_hdr;
    else if (zpr_strcasecmp(name, "Accept-Contact") == 0 || zpr_strcasecmp(name, "a") == 0) field = &refer_to->sip_acc_cont;
    else if (zpr_strcasecmp(name, "Proxy-Authorization") == 0) field = &refer_to->sip_proxy_auth;
    if (!field) continue;
    size_t length = strlen(value);
    char* unescaped = static_cast<char*>(zpr_malloc(length + 1));
    if (!unescaped) return PARSE_ERR_NO_MEMORY;
    // These values are copied into later requests' headers: an escape that decodes to a
    // line end or NUL could inject a header there, so it is refused.
    if (!sippmh_convertEscCharToChar(value, static_cast<int>(length), unescaped) || strpbrk(unescaped, "\r\n")) {
      zpr_free(unescaped);
      return PARSE_ERR_SYNTAX;
    }
    zpr_free(*field);
    *field = unescaped;
  }
  return PARSE_ERR_NONE;
}

sip_refer_to_hdr_rec_t* sippmh_parse_refer_to(const char* text) {
  if (!text) {
    parse_errno = PARSE_ERR_NULL_PTR;
    return nullptr;
  }
  auto* refer_to = static_cast<sip_refer_to_hdr_rec_t*>(zpr_calloc(1, sizeof(sip_refer_to_hdr_rec_t)));
  if (!refer_to) {
    parse_errno = PARSE_ERR_NO_MEMORY;
    return nullptr;
  }
  refer_to->ref_to_str = copy_text(text);
  if (!refer_to->ref_to_str) {
    zpr_free(refer_to);
    parse_errno = PARSE_ERR_NO_MEMORY;
    return nullptr;
  }
  char* target = refer_to->ref_to_str;
  char* mark = strpbrk(target, ",<");
  if (mark) {
    target = mark + 1;
    char* close = strchr(target, '>');
    if (close) *close = '\0';
  } else {
    target = skip_blanks(target);
  }
  char* tokens[MAX_REFER_TO_TOKENS];
  int count = sippmh_parse_referto_headers(target, tokens, MAX_REFER_TO_TOKENS);
  int code = PARSE_ERR_NONE;
  if (count == 0) {
    if (SipDebugMessage) buginf("\nEmpty Refer-To header");
    code = PARSE_ERR_UNEXPECTED_EOS;
  } else if (count > MAX_REFER_TO_TOKENS) {
    // More embedded headers than the record can hold: refused rather than cut.
    if (SipDebugMessage) buginf("\nError while parsing other Refer-To header");
    code = PARSE_ERR_SYNTAX;
  } else {
    refer_to->targetUrl = sippmh_parse_url(tokens[0], FALSE);
    if (!refer_to->targetUrl) {
      code = parse_errno ? parse_errno : PARSE_ERR_SYNTAX;
    } else if (count > 1) {
      code = sippmh_parse_other_headers(tokens + 1, count - 1, refer_to);
      if (code != PARSE_ERR_NONE && SipDebugMessage) buginf("\nError while parsing other Refer-To header");
    }
  }
  if (code != PARSE_ERR_NONE) {
    sippmh_free_refer_to(refer_to);
    parse_errno = code;
    return nullptr;
  }
  parse_errno = PARSE_ERR_NONE;
  return refer_to;
}

void sippmh_free_refer_to(sip_refer_to_hdr_rec_t* refer_to) {
  if (!refer_to) return;
  sippmh_genurl_free(refer_to->targetUrl);
  zpr_free(refer_to->sip_replaces_hdr);
  zpr_free(refer_to->sip_acc_cont);
  zpr_free(refer_to->sip_proxy_auth);
  zpr_free(refer_to->ref_to_str);
  zpr_free(refer_to);
}
