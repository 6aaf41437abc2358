// Digest authentication: challenge parsing, HA1 and response, and the Authorization value.
//
//   challenge = "Digest" digest-param *("," digest-param)
//   HA1 = MD5(user ":" realm ":" password); md5-sess: MD5(hex(HA1) ":" nonce ":" cnonce)
//   HA2 = MD5(method ":" uri [":" H(entity)])            (entity hash with qop auth-int)
//   response = MD5(hex(HA1) ":" nonce [":" nc ":" cnonce ":" qop] ":" hex(HA2))

#include "sipstack/sipstack/sip_digest.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"

namespace {

// Turns a received challenge into fields, computes the digest values, and formats credentials as a
// header value. Parsing works on one private copy of the text, which is cut up in place, so the
// fields are pointers into that copy and live only as long as the challenge record. The hash
// functions pass their results along as lowercase hex text: HA1 is computed first and handed to
// the response calculation, whose result the caller places in the credentials to be formatted. The
// strings below are the reasons logged when a challenge is rejected.
const char* const kInvalidScheme = "TOVAK-PMH: INVALID SCHEME";
const char* const kInvalidFieldValue = "TOVAK-PMH: INVALID FIELD VALUE";
const char* const kNotEnoughParameters = "TOVAK-PMH: NOT ENOUGH PARAMETERS";
const char* const kIncorrectSyntax = "TOVAK-PMH: INCORRECT SYNTAX";

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Stops at the terminating NUL too, as that is not white space, so callers may run it up to the
// end of the text.
char* skip_white(char* p) {
  while (is_white(*p)) ++p;
  return p;
}

// Takes over the challenge and releases it, and returns null so that the parser can reject and
// leave in one statement. The reason is logged only with SIP message debugging on.
sip_auth_hdr_rec_t* challenge_fail(sip_auth_hdr_rec_t* challenge, const char* reason) {
  if (SipDebugMessage) buginf("\n%s", reason);
  sippmh_free_authen(challenge);
  return nullptr;
}

// Hashes the pieces with a colon between neighbours, without building the joined string. An empty
// piece keeps its colons: "a", "" and "b" hash as "a::b". Every piece must be a real string, since
// its length is taken with strlen.
void md5_parts(HASH out, std::initializer_list<const char*> parts) {
  MD5_CTX context;
  MD5Init(&context);
  bool first = true;
  for (const char* part : parts) {
    if (!first) MD5Update(&context, ":", 1);
    MD5Update(&context, part, strlen(part));
    first = false;
  }
  MD5Final(out, &context);
}

// Appends a piece formatted in 256 bytes; the whole value stays within its maximum.
void append_piece(char* value, const char* format, const char* a, const char* b) {
  char piece[256];
  snprintf(piece, sizeof(piece), format, a, b);
  size_t used = strlen(value);
  sstrncat(value, piece, SIP_AUTHORIZATION_MAX_LEN + 1 - used);
}

}  // namespace

sip_auth_hdr_rec_t* sippmh_parse_authenticate(const char* value) {
  if (!value) return nullptr;
  // The record starts zeroed, so a parameter that never appears stays null, which the final check
  // for realm and nonce relies on.
  auto* challenge = static_cast<sip_auth_hdr_rec_t*>(zpr_calloc(1, sizeof(sip_auth_hdr_rec_t)));
  if (!challenge) return nullptr;
  size_t length = strlen(value);
  challenge->str_start = static_cast<char*>(zpr_malloc(length + 1));
  if (!challenge->str_start) return challenge_fail(challenge, kIncorrectSyntax);
  memcpy(challenge->str_start, value, length + 1);
  char* p = skip_white(challenge->str_start);

  // The character after the word is checked as well, so a longer scheme name that merely begins
  // with these letters does not match.
  if (zpr_strncasecmp(p, "Basic", 5) == 0 && (p[5] == '\0' || is_white(p[5]))) {
    challenge->scheme = SIP_AUTH_SCHEME_BASIC;
    p = skip_white(p + 5);
    if (zpr_strncasecmp(p, "realm", 5) == 0) {
      char* equals = skip_white(p + 5);
      if (*equals != '=') return challenge_fail(challenge, kIncorrectSyntax);
      char* realm = skip_white(equals + 1);
      if (*realm == '"') {
        ++realm;
        char* close = strchr(realm, '"');
        if (!close) return challenge_fail(challenge, kIncorrectSyntax);
        *close = '\0';
      }
      // An unquoted realm runs to the end of the text, while a quoted one was cut at its closing
      // quote.
      challenge->realm = realm;
    } else if (*p) {
      challenge->basic_data = p;
    }
    return challenge;
  }
  if (!(zpr_strncasecmp(p, "Digest", 6) == 0 && (p[6] == '\0' || is_white(p[6])))) {
    return challenge_fail(challenge, kInvalidScheme);
  }
  challenge->scheme = SIP_AUTH_SCHEME_DIGEST;
  // The default used when the challenge names no algorithm. It is a literal, so this field may
  // point outside the private copy and must never be released by itself.
  challenge->algorithm = "md5";
  p = skip_white(p + 6);
  while (*p) {
    char* name = p;
    while (*p && *p != '=' && *p != ',' && !is_white(*p)) ++p;
    // Only the length is noted here. Ending the name now could overwrite the "=" that the next
    // step has to find.
    size_t name_length = static_cast<size_t>(p - name);
    char* equals = skip_white(p);
    if (*equals != '=') return challenge_fail(challenge, kInvalidFieldValue);
    char* text = skip_white(equals + 1);
    char* end;
    char* next;
    bool quoted = *text == '"';
    if (quoted) {
      ++text;
      end = strchr(text, '"');
      if (!end) return challenge_fail(challenge, kIncorrectSyntax);
      next = skip_white(end + 1);
      // After a closing quote only a comma or the end may follow, so text trailing a quoted value
      // rejects the whole challenge.
      if (*next != ',' && *next != '\0') return challenge_fail(challenge, kIncorrectSyntax);
    } else {
      // An unquoted value extends to the next comma, and white space before that comma is trimmed
      // off below.
      end = text + strcspn(text, ",");
      next = end;
      while (end > text && is_white(end[-1])) --end;
    }
    // The comma must be stepped over before the value is terminated, because for an unquoted value
    // the NUL may land on that very comma and the loop would then stop early.
    if (*next == ',') ++next;
    *end = '\0';
    name[name_length] = '\0';
    struct {
      const char* name;
      char** field;
    } const fields[] = {{"domain", &challenge->domain}, {"opaque", &challenge->opaque},
                        {"stale", &challenge->stale},   {"realm", &challenge->realm},
                        {"nonce", &challenge->nonce},   {"qop", &challenge->qop}};
    if (zpr_strcasecmp(name, "algorithm") == 0) {
      challenge->algorithm = text;
    } else {
      // Names are matched without regard to case. An unknown parameter is skipped, and a repeated
      // one replaces the earlier value.
      for (const auto& field : fields) {
        if (zpr_strcasecmp(name, field.name) == 0) *field.field = text;
      }
    }
    // True only when this very parameter was the qop, as each value starts at its own place in the
    // copy.
    if (challenge->qop == text) {
      // Of a list of options only the first counts, and only auth or auth-int.
      if (quoted) text[strcspn(text, ",")] = '\0';
      char* option = skip_white(text);
      option[strcspn(option, " \t")] = '\0';
      // "auth,auth-int" yields auth, while "auth-conf,auth" yields null, the same as a challenge
      // without qop.
      challenge->qop = (strcmp(option, "auth") == 0 || strcmp(option, "auth-int") == 0) ? option : nullptr;
    }
    p = skip_white(next);
  }
  if (!challenge->realm || !challenge->nonce) return challenge_fail(challenge, kNotEnoughParameters);
  return challenge;
}

void sippmh_free_authen(sip_auth_hdr_rec_t* challenge) {
  if (!challenge) return;
  // Frees the text behind the parsed fields, so none of them may be used afterwards.
  zpr_free(challenge->str_start);
  zpr_free(challenge);
}

int CvtHex(const HASH digest, HASHHEX hex) {
  static const char kHex[] = "0123456789abcdef";
  for (int i = 0; i < HASHLEN; ++i) {
    // The high half of the byte comes first: 0xAF gives "a" then "f". The output needs room for
    // HASHHEXLEN characters and the NUL.
    hex[2 * i] = kHex[digest[i] >> 4];
    hex[2 * i + 1] = kHex[digest[i] & 0xF];
  }
  hex[HASHHEXLEN] = '\0';
  return HASHLEN;
}

void DigestString(const char* text, HASHHEX hex) {
  HASH digest;
  MD5_CTX context;
  MD5Init(&context);
  // A null text is hashed as an empty one, so the caller still gets a valid digest.
  if (text) MD5Update(&context, text, strlen(text));
  MD5Final(digest, &context);
  CvtHex(digest, hex);
}

void DigestCalcHA1(const char* algorithm, const char* user_name, const char* realm, const char* password,
                   const char* nonce, const char* cnonce, HASHHEX ha1) {
  HASH digest;
  md5_parts(digest, {user_name, realm, password});
  // The session variant hashes the hex text of the first digest, not its raw bytes. The nonce and
  // cnonce are read only here, so they matter only for md5-sess.
  if (algorithm && zpr_strcasecmp(algorithm, "md5-sess") == 0) {
    HASHHEX first;
    CvtHex(digest, first);
    md5_parts(digest, {first, nonce, cnonce});
    memset(first, 0, sizeof(first));
  }
  CvtHex(digest, ha1);
  memset(digest, 0, sizeof(digest));
}

void DigestCalcResponse(const HASHHEX ha1, const char* nonce, const char* nonce_count, const char* cnonce,
                        const char* qop, const char* method, const char* digest_uri, const HASHHEX entity_hash,
                        HASHHEX response) {
  HASH digest;
  HASHHEX ha2;
  // The entity hash is read only for auth-int and must then be present. For other values it may be
  // null.
  if (qop && zpr_strcasecmp(qop, "auth-int") == 0) {
    md5_parts(digest, {method, digest_uri, entity_hash});
  } else {
    md5_parts(digest, {method, digest_uri});
  }
  CvtHex(digest, ha2);
  // With a qop the nonce count and cnonce enter the hash and must not be null. Without one the
  // shorter form is used and both are ignored. The qop goes in exactly as passed, so it has to be
  // the text sent in the header.
  if (qop) {
    md5_parts(digest, {ha1, nonce, nonce_count, cnonce, qop, ha2});
  } else {
    md5_parts(digest, {ha1, nonce, ha2});
  }
  CvtHex(digest, response);
  if (AuthDebug) {
    buginf("TOVAK-%s: %s: HEntity= %s\n", "SIP_REQ_DIGEST", __func__, entity_hash ? entity_hash : "");
    buginf("TOVAK-%s: %s: HA2=     %s\n", "SIP_REQ_DIGEST", __func__, ha2);
    // The response is a credential for this nonce: never logged.
    buginf("TOVAK-%s: %s: Digest=  %s\n", "SIP_REQ_DIGEST", __func__, "********");
  }
}

char* sippmh_generate_authorization(const sip_author_t* credentials) {
  if (!credentials) return nullptr;
  // The caller owns the returned value, which comes from the stack's allocator. Every early return
  // below has to release it.
  char* value = static_cast<char*>(zpr_malloc(SIP_AUTHORIZATION_MAX_LEN + 1));
  if (!value) return nullptr;
  value[0] = '\0';
  if (credentials->scheme == SIP_AUTH_SCHEME_BASIC) {
    if (!credentials->basic_creds) {
      zpr_free(value);
      return nullptr;
    }
    append_piece(value, "%s %s", "Basic", credentials->basic_creds);
    return value;
  }
  const sip_author_t& c = *credentials;
  // These five fields are required for a digest value, and a missing one gives null instead of a
  // partial header. The fields tested one by one further down are optional.
  if (c.scheme != SIP_AUTH_SCHEME_DIGEST || !c.user_name || !c.realm || !c.uri || !c.response || !c.nonce) {
    zpr_free(value);
    return nullptr;
  }
  append_piece(value, "%s username=\"%s\"", "Digest", c.user_name);
  // The helper always takes two strings, so pieces with a single value pass an empty second one.
  // Each piece after the first brings its own leading comma, so optional ones can be left out
  // without leaving a gap.
  append_piece(value, ",realm=\"%s\"%s", c.realm, "");
  append_piece(value, ",uri=\"%s\"%s", c.uri, "");
  append_piece(value, ",response=\"%s\"%s", c.response, "");
  append_piece(value, ",nonce=\"%s\"%s", c.nonce, "");
  if (c.opaque) append_piece(value, ",opaque=\"%s\"%s", c.opaque, "");
  if (c.cnonce) append_piece(value, ",cnonce=\"%s\"%s", c.cnonce, "");
  // Unlike the values above, qop, nc and algorithm are written without quotes.
  if (c.qop) append_piece(value, ",qop=%s%s", c.qop, "");
  if (c.nc_count) append_piece(value, ",nc=%s%s", c.nc_count, "");
  if (c.algorithm) append_piece(value, ",%s=%s", "algorithm", c.algorithm);
  return value;
}
