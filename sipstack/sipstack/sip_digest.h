#pragma once
// Digest access authentication as SIP uses it (RFC 2617 with RFC 3261 section 22): parsing
// a WWW-Authenticate or Proxy-Authenticate challenge, computing HA1 (md5 and md5-sess) and
// the response (with or without qop auth / auth-int), and formatting the Authorization or
// Proxy-Authorization value.
//
// Callers: sippmh_parse_authenticate, DigestCalcHA1, DigestString (auth-int entity hash),
// DigestCalcResponse, sippmh_generate_authorization, then sippmh_free_authen. The nonce
// count ("%08x") and the cnonce are the caller's. HA1, the password and the response are
// never logged. SIP task only; nothing is kept between calls.

#include <cstdint>

#include "sipstack/sipstack/md5.h"

#define HASHLEN 16
#define HASHHEXLEN 32
typedef uint8_t HASH[HASHLEN];
typedef char HASHHEX[HASHHEXLEN + 1];

/// Longest Authorization value built (without its NUL).
#define SIP_AUTHORIZATION_MAX_LEN 1023

typedef enum { SIP_AUTH_SCHEME_NONE = 0, SIP_AUTH_SCHEME_BASIC = 1, SIP_AUTH_SCHEME_DIGEST = 2 } sip_auth_scheme_e;

/// A parsed challenge; every text points into str_start.
typedef struct {
  char* str_start;  // owned copy of the header value
  int scheme;       // sip_auth_scheme_e
  char* basic_data;
  char* realm;
  char* qop;  // "auth" or "auth-int" (the first option listed), else null
  const char* algorithm;  // "md5" unless given
  char* nonce;
  char* domain;
  char* opaque;
  char* stale;
} sip_auth_hdr_rec_t;

/// Credentials of an Authorization value, filled by the caller (texts are the caller's).
typedef struct {
  int scheme;  // sip_auth_scheme_e
  const char* basic_creds;
  const char* realm;
  const char* user_name;
  const char* uri;
  const char* response;  // 32 hex characters
  const char* algorithm;
  const char* cnonce;
  const char* opaque;
  const char* qop;
  const char* nc_count;
  const char* nonce;
} sip_author_t;

sip_auth_hdr_rec_t* sippmh_parse_authenticate(const char* value);
void sippmh_free_authen(sip_auth_hdr_rec_t* challenge);

void DigestCalcHA1(const char* algorithm, const char* user_name, const char* realm, const char* password,
                   const char* nonce, const char* cnonce, HASHHEX ha1);
void DigestCalcResponse(const HASHHEX ha1, const char* nonce, const char* nonce_count, const char* cnonce,
                        const char* qop, const char* method, const char* digest_uri, const HASHHEX entity_hash,
                        HASHHEX response);
/// MD5 of the text (without its NUL) in lowercase hex.
void DigestString(const char* text, HASHHEX hex);
/// 32 lowercase hex characters and a NUL; returns 16.
int CvtHex(const HASH digest, HASHHEX hex);

/// A new header value (release with zpr_free), or null when memory is exhausted or the
/// credentials lack a field the scheme needs.
char* sippmh_generate_authorization(const sip_author_t* credentials);
