// Text utilities around URIs: user parts, escaping and unescaping (RFC 3261 section 19.1.2),
// comparison after unescaping, and small trims.

#include "sipstack/common/strlib.h"
#include "sipstack/sipstack/ccsip_pmh_private.h"

using namespace pmh;

namespace {

// Characters of a URI user part that need no escape besides letters and digits.
const char kUserUnreserved[] = ";=~*_+'()$/.-!&,?";

bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The character at p with its %XX escape decoded; advances p.
int next_unescaped(const char*& p) {
  if (p[0] == '%' && is_hex(p[1]) && is_hex(p[2])) {
    int value = sippmh_htoi(p[1]) * 16 + sippmh_htoi(p[2]);
    p += 3;
    return value;
  }
  return static_cast<unsigned char>(*p++);
}

// Writes "%" and two lowercase hex digits; returns the new length.
int put_escape(char* out, int written, char c) {
  static const char kHex[] = "0123456789abcdef";
  unsigned char byte = static_cast<unsigned char>(c);
  out[written] = '%';
  out[written + 1] = kHex[byte >> 4];
  out[written + 2] = kHex[byte & 0xF];
  return written + 3;
}

}  // namespace

char* sippmh_parse_user(const char* text) {
  if (!text || *text == ';') return nullptr;
  return copy_n(text, strcspn(text, ";"));
}

char* sippmh_get_url_from_hdr(char* text) {
  if (!text) return nullptr;
  char* open = strchr(text, '<');
  if (!open) return text;
  char* close = strchr(open + 1, '>');
  if (close) *close = '\0';
  return open + 1;
}

const char* sippmh_parse_displaystr(const char* display) {
  if (!display) return display;
  char user[512];
  sstrncpy(user, display, sizeof(user));
  char* start = user;
  if (char* scheme = zpr_strcasestr(user, "sip:")) start = scheme + 4;
  start[strcspn(start, ":")] = '\0';
  start[strcspn(start, ">")] = '\0';
  char* at = strchr(start, '@');
  char* from = at ? at : start;
  from[strcspn(from, "?")] = '\0';
  from[strcspn(from, ";")] = '\0';
  return STRLIB_UPDATE(display, start);
}

char* buildUserAndHost(const char* user, const char* host) {
  if (!host) {
    err_msg("SIP : %s :  host is null", __func__);
    return nullptr;
  }
  if (*host == '\0') {
    err_msg("SIP : %s :  host length is 0", __func__);
    return nullptr;
  }
  if (!user || !*user) return copy_text(host);
  size_t user_length = strlen(user);
  size_t host_length = strlen(host);
  char* text = static_cast<char*>(zpr_malloc(user_length + host_length + 2));
  if (!text) return nullptr;
  memcpy(text, user, user_length);
  text[user_length] = '@';
  memcpy(text + user_length + 1, host, host_length + 1);
  return text;
}

int sippmh_cmpURLStrings(const char* a, const char* b, boolean ignore_case) {
  if (a == b) return 0;
  if (!a || !b) return 1;
  for (;;) {
    int ca = *a ? next_unescaped(a) : 0;
    int cb = *b ? next_unescaped(b) : 0;
    if (ignore_case) {
      if (ca >= 'a' && ca <= 'z') ca -= 32;
      if (cb >= 'a' && cb <= 'z') cb -= 32;
    }
    if (ca != cb || ca == 0) return ca - cb;
  }
}

int sippmh_htoi(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

boolean sippmh_convertEscCharToChar(const char* text, int length, char* out) {
  if (!out) return FALSE;
  out[0] = '\0';
  if (!text || length <= 0) return text != nullptr;
  int written = 0;
  for (int i = 0; i < length && text[i]; ++i) {
    char c = text[i];
    if (c == '%') {
      if (i + 2 >= length || !is_hex(text[i + 1]) || !is_hex(text[i + 2])) {
        out[0] = '\0';
        return FALSE;
      }
      c = static_cast<char>((sippmh_htoi(text[i + 1]) * 16 + sippmh_htoi(text[i + 2])) & 0x7F);
      i += 2;
      if (c == '\0' || c == '\r' || c == '\n') {
        out[0] = '\0';
        return FALSE;
      }
    }
    out[written++] = c;
  }
  out[written] = '\0';
  return TRUE;
}

int sippmh_converQuotedStrToEscStr(const char* text, int length, char* out, int out_size, boolean terminate) {
  if (!text || !out || out_size <= 0) return 0;
  int limit = terminate ? out_size - 1 : out_size;
  int written = 0;
  for (int i = 0; i < length && text[i]; ++i) {
    char c = text[i];
    if (c == '"' || c == '\\') {
      if (written + 3 > limit) break;
      written = put_escape(out, written, c);
    } else {
      if (written + 1 > limit) break;
      out[written++] = c;
    }
  }
  if (terminate) out[written] = '\0';
  return written;
}

int sippmh_escapeChars_util(const char* text, int length, const char* allowed, int allowed_count, char* out,
                            int out_size, boolean terminate) {
  if (!text || !out || out_size <= 0) return 0;
  int limit = terminate ? out_size - 1 : out_size;
  int written = 0;
  for (int i = 0; i < length && text[i]; ++i) {
    char c = text[i];
    bool plain = is_alnum(c) || (allowed && memchr(allowed, c, static_cast<size_t>(allowed_count)) != nullptr);
    if (plain) {
      if (written + 1 > limit) break;
      out[written++] = c;
    } else {
      if (written + 3 > limit) break;
      written = put_escape(out, written, c);
    }
  }
  if (terminate) out[written] = '\0';
  return written;
}

int sippmh_convertURLCharToEscChar(const char* text, int length, char* out, int out_size, boolean terminate) {
  return sippmh_escapeChars_util(text, length, kUserUnreserved, static_cast<int>(sizeof(kUserUnreserved) - 1), out,
                                 out_size, terminate);
}

void trim_ipv6_host(char* text) {
  if (!text) return;
  size_t length = strlen(text);
  if (length > 0 && text[length - 1] == ']') text[length - 1] = '\0';
}

void trim_right(char* text) {
  if (!text) return;
  size_t length = strlen(text);
  while (length > 0 && is_white(text[length - 1])) text[--length] = '\0';
}
