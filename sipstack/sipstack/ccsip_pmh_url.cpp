// URI parsing: sip, sips and cid URIs (user, password, host, port, parameters, headers) and
// tel URIs (RFC 3966 numbers and their parameters); the shared parameter readers.
//
//   sip:user:password@host:port;uri-parameters?headers
//   tel:+global-number;parameters    tel:local-number;phone-context=...;parameters

#include <cstdio>
#include <cstdlib>

#include "sipstack/sipstack/ccsip_host.h"
#include "sipstack/sipstack/ccsip_pmh_private.h"

int parse_errno = 0;

const char* const parse_errors[PARSE_ERR_MAX] = {
    "",
    "SIP : %s : Non-SIP URL\n",
    "SIP : %s : Out of memory\n",
    "SIP : %s : Syntax error at %s\n",
    "SIP : %s : Unexpected end of string\n",
    "SIP : %s : Unmatched \"\n",
    "SIP : %s : Unmatched <>\n",
    "SIP : %s : %d: Invalid ttl value(range 0-255)\n",
    "SIP : %s : NULL Pointer\n",
};

namespace pmh {

void report(int code, const char* function, const char* where) {
  parse_errno = code;
  if (code <= PARSE_ERR_NONE || code >= PARSE_ERR_MAX || code == PARSE_ERR_INVALID_TTL_VAL) return;
  if (code == PARSE_ERR_SYNTAX) {
    err_msg(parse_errors[code], function, where ? where : "");
  } else {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    err_msg(parse_errors[code], function);
#pragma GCC diagnostic pop
  }
}

char* closing_quote(char* open) {
  // A backslash quotes the character after it (RFC 3261 quoted-pair), so an escaped
  // backslash before the closing quote does not hide it.
  for (char* p = open + 1; *p; ++p) {
    if (*p == '\\') {
      if (*++p == '\0') return nullptr;
      continue;
    }
    if (*p == '"') return p;
  }
  return nullptr;
}

}  // namespace pmh

using namespace pmh;

namespace {

constexpr uint16_t kDefaultSipPort = 5060;

bool fail_tel(const char* reason) {
  parse_errno = PARSE_ERR_SYNTAX;
  err_msg("SIP : %s : %s\n", "parseTelUrl", reason);
  return false;
}

// tel URI after "tel:".
bool parse_tel_url(sip_url_rec_t* url, char* p) {
  sip_telurl_rec_t& tel = url->u.tel;
  p = skip_blanks(p);
  bool global = *p == '+';
  if (global) ++p;
  tel.number = p;
  if (global) {
    while (is_digit(*p) || *p == '-' || *p == '.') ++p;
  } else {
    while (is_digit(*p) || (*p && strchr("#*-.ABCDpw", *p))) ++p;
  }
  if (p == tel.number) return fail_tel("Bad field value");
  char* number_end = p;
  p = skip_blanks(p);
  char next = *p;
  *number_end = '\0';
  if (next == '\0') return global ? true : fail_tel("local-phone-number must have area-specifier");
  if (next != ';') return fail_tel("Need ';' before parameters");
  ++p;
  bool have_extension = false;
  while (p && *p) {
    char* end = strchr(p, ';');
    if (end) *end = '\0';
    char* parameter = skip_blanks(p);
    if (starts_with_ci(parameter, "isub=")) {
      tel.isub = parameter + 5;
    } else if (starts_with_ci(parameter, "postd=")) {
      tel.postd = parameter + 6;
    } else if (starts_with_ci(parameter, "phone-context")) {
      char* equals = skip_blanks(parameter + 13);
      if (*equals != '=') return fail_tel("Bad syntax in phone_context field");
      url->phone_context = skip_blanks(equals + 1);
    } else if (starts_with_ci(parameter, "tsp")) {
      char* equals = skip_blanks(parameter + 3);
      if (*equals != '=') return fail_tel("Bad syntax in service-provider field");
      tel.service_provider = skip_blanks(equals + 1);
    } else if (*parameter) {
      char* equals = strchr(parameter, '=');
      if (!equals) return fail_tel("Bad field value");
      if (have_extension) return fail_tel("Only one future extension allowed");
      have_extension = true;
      tel.future_extension = equals + 1;
    }
    p = end ? end + 1 : nullptr;
  }
  if (!global && !url->phone_context) return fail_tel("local-phone-number requires area-specifier");
  return true;
}

bool url_fail(int code, const char* where = "") {
  report(code, "sippmh_parse_url", where);
  return false;
}

// Reads a decimal port token; 0 when it is not wholly a number in 1..65535.
uint16_t read_port(const char* text) {
  if (!*text) return 0;
  unsigned long value = 0;
  for (const char* p = text; *p; ++p) {
    if (!is_digit(*p) || value > 65535) return 0;
    value = value * 10 + static_cast<unsigned long>(*p - '0');
  }
  return value > 65535 ? 0 : static_cast<uint16_t>(value);
}

// After a parameter value ending at `end`: blanks, then ";" or the end. Returns the position
// after the ";" (or of the end), or null on anything else. The value is cut at `end`.
char* finish_param(char* end) {
  char* p = skip_blanks(end);
  if (*p != ';' && *p != '\0') {
    report(PARSE_ERR_SYNTAX, "parseUrlParams", p);
    return nullptr;
  }
  char* next = *p == ';' ? p + 1 : p;
  *end = '\0';
  return next;
}

bool parse_url_headers(sip_sipurl_rec_t& sip, char* p) {
  size_t count = 1;
  for (const char* q = p; *q; ++q) count += (*q == '&');
  if (count > 255) return url_fail(PARSE_ERR_SYNTAX, p);
  sip.headers = static_cast<sip_url_header_t*>(zpr_calloc(count, sizeof(sip_url_header_t)));
  if (!sip.headers) return url_fail(PARSE_ERR_NO_MEMORY);
  for (size_t i = 0; i < count; ++i) {
    char* amp = strchr(p, '&');
    if (amp) *amp = '\0';
    char* equals = strchr(p, '=');
    if (!equals) return url_fail(PARSE_ERR_SYNTAX, p);
    *equals = '\0';
    sip.headers[i].name = p;
    sip.headers[i].value = equals + 1;
    sip.num_headers = static_cast<uint8_t>(i + 1);
    p = amp ? amp + 1 : p + strlen(p);
  }
  return true;
}

bool parse_url_params(sip_url_rec_t* url, char* p) {
  sip_sipurl_rec_t& sip = url->u.sip;
  p = skip_blanks(p);
  if (*p == '\0') return url_fail(PARSE_ERR_UNEXPECTED_EOS);
  while (*p) {
    p = skip_blanks(p);
    if (*p == '\0') break;
    char* end;
    if (starts_with_ci(p, "transport=")) {
      char* value = p + 10;
      end = skip_token(value);
      size_t length = static_cast<size_t>(end - value);
      sip.transport = TRANSPORT_UNSPECIFIED;
      if (length == 3 && zpr_strncasecmp(value, "tcp", 3) == 0) sip.transport = TRANSPORT_TCP;
      else if (length == 3 && zpr_strncasecmp(value, "tls", 3) == 0) sip.transport = TRANSPORT_TLS;
      else if (length == 4 && zpr_strncasecmp(value, "sctp", 4) == 0) sip.transport = TRANSPORT_SCTP;
      else if (length == 3 && zpr_strncasecmp(value, "udp", 3) == 0) sip.transport = TRANSPORT_UDP;
    } else if (starts_with_ci(p, "user=")) {
      char* value = p + 5;
      end = skip_token(value);
      size_t length = static_cast<size_t>(end - value);
      if (length == 5 && zpr_strncasecmp(value, "phone", 5) == 0) sip.is_phone = 1;
      else if (!(length == 2 && zpr_strncasecmp(value, "ip", 2) == 0)) return url_fail(PARSE_ERR_SYNTAX, p);
    } else if (starts_with_ci(p, "method=")) {
      char* value = p + 7;
      end = value;
      while (is_alpha(*end)) ++end;
      if (end == value) return url_fail(PARSE_ERR_UNEXPECTED_EOS);
      sip.method = value;
    } else if (starts_with_ci(p, "ttl=")) {
      char* value = p + 4;
      end = value;
      unsigned ttl = 0;
      while (is_digit(*end)) {
        if (end - value == 3) return url_fail(PARSE_ERR_SYNTAX, p);
        ttl = ttl * 10 + static_cast<unsigned>(*end++ - '0');
      }
      if (end == value) return url_fail(PARSE_ERR_UNEXPECTED_EOS);
      if (ttl > 255) {
        parse_errno = PARSE_ERR_INVALID_TTL_VAL;
        err_msg(parse_errors[PARSE_ERR_INVALID_TTL_VAL], "sippmh_parse_url", ttl);
        return false;
      }
      sip.ttl = static_cast<uint8_t>(ttl);
    } else if (starts_with_ci(p, "maddr=")) {
      char* value = p + 6;
      end = value;
      while (is_alnum(*end) || *end == '-' || *end == '.') ++end;
      if (end == value) return url_fail(PARSE_ERR_UNEXPECTED_EOS);
      sip.maddr = value;
    } else if (starts_with_ci(p, "phone-context=")) {
      char* value = p + 14;
      end = value;
      while (is_alpha(*end)) ++end;
      if (end == value) return url_fail(PARSE_ERR_SYNTAX, p);
      url->phone_context = value;
    } else if (starts_with_ci(p, "lr")) {
      end = p + strcspn(p, ";");
      sip.lr = 1;
    } else if (starts_with_ci(p, "x-kestrava-number=")) {
      char* value = p + 18;
      end = value + strcspn(value, "\r ;>");
      zpr_free(sip.number);
      sip.number = copy_n(value, static_cast<size_t>(end - value));
      if (!sip.number) return url_fail(PARSE_ERR_NO_MEMORY);
    } else {
      char* kept = nullptr;
      end = parse_other_param(p, &kept);
      if (!end) {
        parse_errno = PARSE_ERR_SYNTAX;
        return false;
      }
      if (kept) {
        int slot = 0;
        while (slot < MAX_URI_OTHER_PARAMS && url->other_params[slot]) ++slot;
        if (slot < MAX_URI_OTHER_PARAMS) {
          url->other_params[slot] = kept;
        } else {
          err_msg("SIP : %s : parseUrlParams: Too many unknown parameters in URL of Contact header\n",
                  "sippmh_parse_url");
          zpr_free(kept);
        }
      }
    }
    p = finish_param(end);
    if (!p) return false;
  }
  return true;
}

// sip, sips and cid URIs after the scheme's colon.
bool parse_sip_url(sip_url_rec_t* url, char* p) {
  sip_sipurl_rec_t& sip = url->u.sip;
  p = skip_blanks(p);
  char* tokens[4] = {p, nullptr, nullptr, nullptr};
  bool bracketed[4] = {false, false, false, false};
  char separators[3];
  int count = 0;
  bool seen_at = false;
  char stop = '\0';
  char* after_stop = nullptr;
  char* s = p;
  // The last at sign, found once: searching the rest at every ";" would make a long user
  // part cost quadratic time.
  const char* last_at = strrchr(p, '@');
  for (;;) {
    char c = *s;
    if (c == '\0') break;
    if (c == ';' || c == '?') {
      // Before the host, a ";" or "?" followed by an at sign belongs to the user part.
      if (!seen_at && last_at && last_at > s) {
        ++s;
        continue;
      }
      stop = c;
      *s = '\0';
      after_stop = s + 1;
      break;
    }
    if (is_blank(c)) {
      *s = '\0';
      s = skip_blanks(s + 1);
      if (*s == '\0') break;
      if (*s == ';' || *s == '?') {
        stop = *s;
        after_stop = s + 1;
        break;
      }
      if (*s == ':' || *s == '@') continue;
      err_msg("SIP : %s : Unexpected char %c\n", "parseSipUrl", *s);
      return url_fail(PARSE_ERR_SYNTAX, s);
    }
    if (c == ':' || c == '@') {
      if (count == 3) {
        err_msg("SIP : %s : Unexpected char %c\n", "parseSipUrl", c);
        return url_fail(PARSE_ERR_SYNTAX, s);
      }
      separators[count++] = c;
      seen_at = seen_at || c == '@';
      *s = '\0';
      s = skip_blanks(s + 1);
      if (*s == '[') {
        char* close = strchr(s, ']');
        if (!close) return url_fail(PARSE_ERR_SYNTAX, s);
        *close = '\0';
        bracketed[count] = true;
        tokens[count] = s + 1;
        s = close + 1;
        // Only a port, parameters, headers or the end may follow the bracketed host.
        if (*s != '\0' && *s != ':' && *s != ';' && *s != '?' && !is_blank(*s)) {
          err_msg("SIP : %s : Unexpected char %c\n", "parseSipUrl", *s);
          return url_fail(PARSE_ERR_SYNTAX, s);
        }
      } else {
        tokens[count] = s;
      }
      continue;
    }
    ++s;
  }

  const char* port_text = nullptr;
  auto unexpected = [&](char c) {
    err_msg("SIP : %s : Unexpected char %c\n", "parseSipUrl", c);
    return url_fail(PARSE_ERR_SYNTAX, tokens[0]);
  };
  switch (count) {
    case 0:
      sip.host = tokens[0];
      break;
    case 1:
      if (separators[0] == ':') {
        sip.host = tokens[0];
        port_text = tokens[1];
      } else {
        sip.user = tokens[0];
        sip.host = tokens[1];
        sip.bracketed_host = bracketed[1] ? 1 : 0;
      }
      break;
    case 2:
      if (separators[0] == separators[1]) return unexpected(separators[1]);
      sip.user = tokens[0];
      if (separators[0] == '@') {
        sip.host = tokens[1];
        port_text = tokens[2];
      } else {
        sip.password = tokens[1];
        sip.host = tokens[2];
      }
      break;
    default:
      if (separators[0] == separators[1] || separators[1] == separators[2]) return unexpected(separators[2]);
      if (separators[0] != ':' || separators[1] != '@') {
        err_msg("SIP : %s : Bad separator sequence\n", "parseSipUrl");
        return url_fail(PARSE_ERR_SYNTAX, tokens[0]);
      }
      sip.user = tokens[0];
      sip.password = tokens[1];
      sip.host = tokens[2];
      port_text = tokens[3];
      break;
  }
  if (port_text) {
    sip.port = read_port(port_text);
    sip.port_given = 1;
  } else {
    sip.port = kDefaultSipPort;
  }
  size_t host_length = strlen(sip.host);
  if (host_length > 0 && sip.host[host_length - 1] == ']') sip.host[host_length - 1] = '\0';
  sip.user_host = buildUserAndHost(sip.user, sip.host);
  if (!sip.user_host) return url_fail(*sip.host ? PARSE_ERR_NO_MEMORY : PARSE_ERR_SYNTAX, tokens[0]);
  if (sip.port == 0) {
    err_msg("SIP : %s : Received Bad Port\n", "sippmh_parse_url");
    parse_errno = PARSE_ERR_SYNTAX;
    return false;
  }
  if (!sipSPI_validate_ip_addr_name(sip.host)) {
    err_msg("SIP : %s : Received Bad Host\n", "sippmh_parse_url");
    parse_errno = PARSE_ERR_SYNTAX;
    return false;
  }
  if (stop == '?') return parse_url_headers(sip, after_stop);
  if (stop == ';') return parse_url_params(url, after_stop);
  return true;
}

}  // namespace

sip_url_rec_t* sippmh_parse_url(char* text, boolean copy) {
  if (!text) {
    parse_errno = PARSE_ERR_NULL_PTR;
    return nullptr;
  }
  auto* url = static_cast<sip_url_rec_t*>(zpr_calloc(1, sizeof(sip_url_rec_t)));
  if (!url) {
    parse_errno = PARSE_ERR_NO_MEMORY;
    return nullptr;
  }
  if (copy) {
    url->str_start = copy_text(text);
    if (!url->str_start) {
      zpr_free(url);
      parse_errno = PARSE_ERR_NO_MEMORY;
      return nullptr;
    }
    text = url->str_start;
  }
  char* p = skip_blanks(text);
  if (starts_with_ci(p, "sips")) {
    url->schema = URL_TYPE_SIP;
    url->is_secure = 1;
    p += 4;
  } else if (starts_with_ci(p, "sip")) {
    url->schema = URL_TYPE_SIP;
    p += 3;
  } else if (starts_with_ci(p, "tel")) {
    url->schema = URL_TYPE_TEL;
    p += 3;
  } else if (starts_with_ci(p, "cid")) {
    url->schema = URL_TYPE_CID;
    p += 3;
  } else {
    url->schema = URL_TYPE_UNKNOWN;
  }
  bool ok = false;
  if (url->schema == URL_TYPE_UNKNOWN || *p != ':') {
    parse_errno = PARSE_ERR_NON_SIP_URL;
  } else {
    *p++ = '\0';
    parse_errno = PARSE_ERR_NONE;
    ok = url->schema == URL_TYPE_TEL ? parse_tel_url(url, p) : parse_sip_url(url, p);
  }
  if (!ok) {
    int code = parse_errno;
    sippmh_genurl_free(url);
    parse_errno = code;
    return nullptr;
  }
  parse_errno = PARSE_ERR_NONE;
  return url;
}

sip_url_rec_t* pmh_parse_url_n(const char* text, size_t length) {
  char* copy = copy_n(text, length);
  if (!copy) {
    parse_errno = PARSE_ERR_NO_MEMORY;
    return nullptr;
  }
  sip_url_rec_t* url = sippmh_parse_url(copy, FALSE);
  if (!url) {
    zpr_free(copy);
    return nullptr;
  }
  url->str_start = copy;
  return url;
}

void sippmh_genurl_free(sip_url_rec_t* url) {
  if (!url) return;
  zpr_free(url->str_start);
  if (url->schema != URL_TYPE_TEL) {
    zpr_free(url->u.sip.headers);
    zpr_free(url->u.sip.number);
    zpr_free(url->u.sip.user_host);
  }
  for (char* parameter : url->other_params) zpr_free(parameter);
  zpr_free(url);
}

boolean sippmh_valid_url(const sip_url_rec_t* url) {
  if (!url) return FALSE;
  if (url->schema == URL_TYPE_SIP) return url->u.sip.host && *url->u.sip.host;
  if (url->schema == URL_TYPE_TEL) return url->u.tel.number && *url->u.tel.number;
  return FALSE;
}

char* parse_other_param(char* text, char** param) {
  if (param) *param = nullptr;
  if (!text) return nullptr;
  char* name = skip_blanks(text);
  char* p = skip_token(name);
  char* name_end = p;
  // Blanks may stand around the "=" of a header parameter (RFC 3261 section 7.3.1).
  char* after_blanks = skip_blanks(p);
  if (*after_blanks == '\0' || *after_blanks == ',' || *after_blanks == ';') {
    // A flag parameter: only lr is kept.
    if (param && name_end - name == 2 && zpr_strncasecmp(name, "lr", 2) == 0) *param = copy_n(name, 2);
    return p;
  }
  if (*after_blanks != '=') {
    err_msg("SIP : %s : Syntax error at %s\n", "parse_other_param", p);
    return nullptr;
  }
  p = skip_blanks(after_blanks + 1);
  if (*p == '"') {
    char* close = closing_quote(p);
    if (!close) {
      err_msg("SIP : %s : Syntax error at %s\n", "parse_other_param", p);
      return nullptr;
    }
    p = close + 1;
  } else {
    // An unquoted value ends at ";" or at the "," that separates list entries: neither may
    // stand unescaped in a URI or generic parameter value.
    p += strcspn(p, ";,");
  }
  if (param) {
    size_t length = static_cast<size_t>(p - name);
    *param = copy_n(name, length > MAX_OTHER_PARAM_LEN ? MAX_OTHER_PARAM_LEN : length);
  }
  return p;
}

char* parse_generic_param(char* text, char** value) {
  if (value) *value = nullptr;
  if (!text) return nullptr;
  char* p = skip_blanks(text);
  if (*p != '=') {
    if (value) *value = copy_n("", 0);
    return text;
  }
  p = skip_blanks(p + 1);
  char* start;
  char* end;
  if (*p == '"') {
    char* close = closing_quote(p);
    if (!close) return nullptr;
    start = p + 1;
    end = close;
    p = close + 1;
  } else {
    start = p;
    p = skip_token(p);
    if (p == start) return nullptr;
    end = p;
  }
  if (value) {
    *value = copy_n(start, static_cast<size_t>(end - start));
    if (!*value) return nullptr;
  }
  return p;
}
