// WWW-Authenticate / Proxy-Authenticate challenges, then the digest answer and the
// Authorization value built from whatever was parsed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/sipstack/sip_fuzz_quiet.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/sipstack/sip_digest.h"

// Parses the text, cut at its first NUL, and carries a digest challenge's fields through the
// hashes and credentials into one header value. User, password, URI and cnonce are fixed, so only
// the challenge varies.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(strlen(text.c_str()));
  sip_auth_hdr_rec_t* challenge = sippmh_parse_authenticate(text.c_str());
  if (!challenge) return 0;
  if (challenge->scheme == SIP_AUTH_SCHEME_DIGEST) {
    // Both are used unchecked below, so a digest challenge lacking either one counts as a parser
    // failure.
    if (!challenge->realm || !challenge->nonce) __builtin_trap();
    HASHHEX ha1, entity, response;
    DigestCalcHA1(challenge->algorithm, "user", challenge->realm, "password", challenge->nonce, "0a4f113b", ha1);
    DigestString("", entity);
    DigestCalcResponse(ha1, challenge->nonce, "00000001", "0a4f113b", challenge->qop, "REGISTER", "sip:example.com",
                       entity, response);
    // The credentials borrow the challenge's strings, so the challenge is freed only after the
    // value is built.
    sip_author_t credentials{};
    credentials.scheme = SIP_AUTH_SCHEME_DIGEST;
    credentials.user_name = "user";
    credentials.realm = challenge->realm;
    credentials.uri = "sip:example.com";
    credentials.response = response;
    credentials.nonce = challenge->nonce;
    credentials.opaque = challenge->opaque;
    credentials.qop = challenge->qop;
    // Count and cnonce accompany qop: without one in the challenge both stay null.
    credentials.nc_count = challenge->qop ? "00000001" : nullptr;
    credentials.cnonce = challenge->qop ? "0a4f113b" : nullptr;
    credentials.algorithm = challenge->algorithm;
    char* value = sippmh_generate_authorization(&credentials);
    if (value && strlen(value) > SIP_AUTHORIZATION_MAX_LEN) __builtin_trap();
    zpr_free(value);
  }
  sippmh_free_authen(challenge);
  return 0;
}
