// Digest authentication: our RFC 1321 MD5 against its test suite and OpenSSL's EVP MD5, the
// RFC 2617 worked example, md5-sess and auth-int, challenge parsing, the Authorization value,
// and that no secret reaches the log.

#include "sipstack/sipstack/sip_digest.h"

#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/sipstack/tests/sip_test_util.h"

namespace {

std::string our_md5(const std::string& data, size_t chunk = 0) {
  MD5_CTX context;
  MD5Init(&context);
  if (chunk == 0) {
    MD5Update(&context, data.data(), data.size());
  } else {
    for (size_t at = 0; at < data.size(); at += chunk) {
      MD5Update(&context, data.data() + at, std::min(chunk, data.size() - at));
    }
  }
  HASH digest;
  MD5Final(digest, &context);
  HASHHEX hex;
  CvtHex(digest, hex);
  return hex;
}

std::string evp_md5(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
  HASHHEX hex;
  CvtHex(digest, hex);
  return hex;
}

}  // namespace

TEST(Md5, Rfc1321Suite) {
  struct Case {
    const char* text;
    const char* digest;
  } const cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(our_md5(c.text), c.digest);
    EXPECT_EQ(evp_md5(c.text), c.digest);
    HASHHEX hex;
    DigestString(c.text, hex);
    EXPECT_STREQ(hex, c.digest);
  }
}

TEST(Md5, RandomInputsMatchEvp) {
  std::mt19937 random(20240617);
  for (size_t length : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000, 4097}) {
    std::string data(length, '\0');
    for (auto& byte : data) byte = static_cast<char>(random());
    SCOPED_TRACE(length);
    EXPECT_EQ(our_md5(data), evp_md5(data));
    EXPECT_EQ(our_md5(data, 7), evp_md5(data));
    EXPECT_EQ(our_md5(data, 64), evp_md5(data));
  }
  for (int i = 0; i < 200; ++i) {
    std::string data(random() % 3000, '\0');
    for (auto& byte : data) byte = static_cast<char>(random());
    ASSERT_EQ(our_md5(data, 1 + random() % 100), evp_md5(data));
  }
}

TEST(Md5, FinalClearsTheContext) {
  MD5_CTX context;
  MD5Init(&context);
  MD5Update(&context, "secret", 6);
  HASH digest;
  MD5Final(digest, &context);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&context);
  EXPECT_EQ(std::count(bytes, bytes + sizeof(context), 0), static_cast<long>(sizeof(context)));
}

TEST(Digest, Rfc2617WorkedExample) {
  HASHHEX ha1;
  DigestCalcHA1("md5", "Mufasa", "testrealm@host.com", "Circle Of Life", "dcd98b7102dd2f0e8b11d0f600bfb0c093",
                "0a4f113b", ha1);
  HASHHEX response;
  HASHHEX entity = "";
  DigestCalcResponse(ha1, "dcd98b7102dd2f0e8b11d0f600bfb0c093", "00000001", "0a4f113b", "auth", "GET",
                     "/dir/index.html", entity, response);
  EXPECT_STREQ(response, "6629fae49393a05397450978507c4ef1");
}

TEST(Digest, SessionHashAndIntegrityAgainstEvp) {
  const std::string user = "alice", realm = "example.com", password = "pw", nonce = "n0nce", cnonce = "0a1b2c3d";
  const std::string method = "INVITE", uri = "sip:bob@example.com", nc = "00000001";
  const std::string body = "v=0\r\no=- 1 1 IN IP4 192.0.2.1\r\n";
  HASHHEX ha1;
  DigestCalcHA1("MD5-sess", user.c_str(), realm.c_str(), password.c_str(), nonce.c_str(), cnonce.c_str(), ha1);
  std::string expected_ha1 = evp_md5(evp_md5(user + ":" + realm + ":" + password) + ":" + nonce + ":" + cnonce);
  EXPECT_EQ(ha1, expected_ha1);

  HASHHEX entity;
  DigestString(body.c_str(), entity);
  HASHHEX response;
  DigestCalcResponse(ha1, nonce.c_str(), nc.c_str(), cnonce.c_str(), "auth-int", method.c_str(), uri.c_str(), entity,
                     response);
  std::string ha2 = evp_md5(method + ":" + uri + ":" + evp_md5(body));
  EXPECT_EQ(response, evp_md5(expected_ha1 + ":" + nonce + ":" + nc + ":" + cnonce + ":auth-int:" + ha2));

  HASHHEX empty_entity;
  DigestString("", empty_entity);
  EXPECT_STREQ(empty_entity, "d41d8cd98f00b204e9800998ecf8427e");

  // Without qop the response covers HA1, nonce and HA2 only.
  HASHHEX plain_ha1;
  DigestCalcHA1("md5", user.c_str(), realm.c_str(), password.c_str(), nonce.c_str(), cnonce.c_str(), plain_ha1);
  DigestCalcResponse(plain_ha1, nonce.c_str(), nullptr, nullptr, nullptr, method.c_str(), uri.c_str(), entity,
                     response);
  EXPECT_EQ(response, evp_md5(evp_md5(user + ":" + realm + ":" + password) + ":" + nonce + ":" +
                              evp_md5(method + ":" + uri)));
}

namespace {

struct ChallengeFree {
  void operator()(sip_auth_hdr_rec_t* challenge) const { sippmh_free_authen(challenge); }
};
using ChallengePtr = std::unique_ptr<sip_auth_hdr_rec_t, ChallengeFree>;

}  // namespace

TEST(Digest, Challenges) {
  struct Case {
    const char* text;
    bool ok;
    const char* debug_reason = nullptr;
    int scheme = 0;
    const char* realm = nullptr;
    const char* nonce = nullptr;
    const char* qop = nullptr;
    const char* algorithm = nullptr;
    const char* opaque = nullptr;
  } const cases[] = {
      {"Digest realm=\"testrealm@host.com\", qop=\"auth,auth-int\", nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
       "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"",
       true, nullptr, SIP_AUTH_SCHEME_DIGEST, "testrealm@host.com", "dcd98b7102dd2f0e8b11d0f600bfb0c093", "auth", "md5",
       "5ccc069c403ebaf9f0171e9517f40e41"},
      {"Digest realm=\"r\",nonce=\"n\",qop=\"auth-int,auth\",algorithm=MD5-sess", true, nullptr,
       SIP_AUTH_SCHEME_DIGEST, "r", "n", "auth-int", "MD5-sess"},
      {"Digest realm=\"r\",nonce=\"n\",qop=\"token,auth\"", true, nullptr, SIP_AUTH_SCHEME_DIGEST, "r", "n", nullptr,
       "md5"},
      {"\t digest  realm = \"r\" ,\n nonce = n1 , stale=TRUE, domain=\"sip:a.example\", x-ext=\"y\"", true, nullptr,
       SIP_AUTH_SCHEME_DIGEST, "r", "n1", nullptr, "md5"},
      {"Digest realm=\"r\", qop=\"auth\"", false, "TOVAK-PMH: NOT ENOUGH PARAMETERS"},
      {"Digest nonce=\"n\"", false, "TOVAK-PMH: NOT ENOUGH PARAMETERS"},
      {"Negotiate abcdef", false, "TOVAK-PMH: INVALID SCHEME"},
      {"Digest realm=\"r\", nonce=\"n\", bogus", false, "TOVAK-PMH: INVALID FIELD VALUE"},
      {"Digest realm=\"r, nonce=\"n\"", false, "TOVAK-PMH: INCORRECT SYNTAX"},
      {"Basic realm=\"WallyWorld\"", true, nullptr, SIP_AUTH_SCHEME_BASIC, "WallyWorld"},
  };
  LogCapture log;
  SipDebugMessage = TRUE;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    log.clear();
    ChallengePtr challenge(sippmh_parse_authenticate(c.text));
    ASSERT_EQ(challenge != nullptr, c.ok);
    if (!challenge) {
      EXPECT_TRUE(log.contains(c.debug_reason));
      continue;
    }
    EXPECT_EQ(challenge->scheme, c.scheme);
    EXPECT_EQ(text_or_null(challenge->realm), text_or_null(c.realm));
    EXPECT_EQ(text_or_null(challenge->nonce), text_or_null(c.nonce));
    EXPECT_EQ(text_or_null(challenge->qop), text_or_null(c.qop));
    if (c.scheme == SIP_AUTH_SCHEME_DIGEST) {
      EXPECT_EQ(text_or_null(challenge->algorithm), text_or_null(c.algorithm));
    }
    EXPECT_EQ(text_or_null(challenge->opaque), text_or_null(c.opaque));
  }
  SipDebugMessage = FALSE;
  ChallengePtr basic(sippmh_parse_authenticate("Basic c29tZXRoaW5n"));
  ASSERT_NE(basic, nullptr);
  EXPECT_STREQ(basic->basic_data, "c29tZXRoaW5n");
}

TEST(Digest, AuthorizationValue) {
  sip_author_t credentials{};
  credentials.scheme = SIP_AUTH_SCHEME_DIGEST;
  credentials.user_name = "Mufasa";
  credentials.realm = "testrealm@host.com";
  credentials.uri = "/dir/index.html";
  credentials.response = "6629fae49393a05397450978507c4ef1";
  credentials.nonce = "dcd98b7102dd2f0e8b11d0f600bfb0c093";
  char* value = sippmh_generate_authorization(&credentials);
  EXPECT_STREQ(value, "Digest username=\"Mufasa\",realm=\"testrealm@host.com\",uri=\"/dir/index.html\","
                      "response=\"6629fae49393a05397450978507c4ef1\",nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\"");
  zpr_free(value);
  credentials.opaque = "5ccc069c403ebaf9f0171e9517f40e41";
  credentials.cnonce = "0a4f113b";
  credentials.qop = "auth";
  credentials.nc_count = "00000001";
  credentials.algorithm = "MD5";
  value = sippmh_generate_authorization(&credentials);
  EXPECT_STREQ(value, "Digest username=\"Mufasa\",realm=\"testrealm@host.com\",uri=\"/dir/index.html\","
                      "response=\"6629fae49393a05397450978507c4ef1\",nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\","
                      "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\",cnonce=\"0a4f113b\",qop=auth,nc=00000001,"
                      "algorithm=MD5");
  zpr_free(value);
  std::string long_uri(2000, 'u');
  credentials.uri = long_uri.c_str();
  value = sippmh_generate_authorization(&credentials);
  ASSERT_NE(value, nullptr);
  EXPECT_LE(strlen(value), static_cast<size_t>(SIP_AUTHORIZATION_MAX_LEN));
  zpr_free(value);
  sip_author_t basic{};
  basic.scheme = SIP_AUTH_SCHEME_BASIC;
  basic.basic_creds = "QWxhZGRpbjpvcGVuIHNlc2FtZQ==";
  value = sippmh_generate_authorization(&basic);
  EXPECT_STREQ(value, "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
  zpr_free(value);
  sip_author_t missing{};
  missing.scheme = SIP_AUTH_SCHEME_DIGEST;
  EXPECT_EQ(sippmh_generate_authorization(&missing), nullptr);
}

TEST(Digest, SecretsNeverReachTheLog) {
  LogCapture log;
  AuthDebug = TRUE;
  HASHHEX ha1;
  DigestCalcHA1("md5", "Mufasa", "testrealm@host.com", "Circle Of Life", "n", "c", ha1);
  HASHHEX entity;
  DigestString("", entity);
  HASHHEX response;
  DigestCalcResponse(ha1, "n", "00000001", "c", "auth-int", "INVITE", "sip:a@b", entity, response);
  AuthDebug = FALSE;
  EXPECT_TRUE(log.contains("HA2="));
  EXPECT_TRUE(log.contains("HEntity="));
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.message.find(ha1), std::string::npos) << line.message;
    EXPECT_EQ(line.message.find(response), std::string::npos) << line.message;
    EXPECT_EQ(line.message.find("Circle Of Life"), std::string::npos) << line.message;
  }
}
