// SIP over TLS end to end: the stack's TLS transport opens its call-control connection
// through the secure-socket layer and the security library. kamailio with TLS and digest
// authentication takes the line's REGISTER; a server whose certificate is outside the trust
// table is refused with unregistration reason 106; the authenticated-only mode reaches an
// openssl s_server that offers nothing but NULL-SHA.

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <string>

#include "sipstack/common/zpr_memory.h"
#include "sipstack/sipstack/ccsip_authorization.h"
#include "sipstack/sipstack/ccsip_register_send.h"
#include "sipstack/sipstack/ccsip_trx.h"
#include "sipstack/sipstack/sip_digest.h"
#include "sipstack/sipstack/tests/fakes/sip_neighbours_fake.h"
#include "sipstack/testsupport/sip_peer_support.h"
#include "sipstack/testsupport/sip_stack_harness.h"
#include "softphonewrapper/tests/peers/tls_peer_support.h"

namespace tlspeer {
namespace {

// Passed to siptest::Harness as its transport by each test here, always with the port of a server
// that already listens.
constexpr int kTransportTls = 3;
constexpr int kUnregReasonTlsError = 106;

// Builds a registrar that knows one password, secret-1001, in plain text and keeps bindings in
// memory only. A REGISTER without a valid digest gets a challenge and stops there. With one,
// save() stores the contact and sends the 200 itself, so the script sends no reply on success.
// Other methods get 405. The realm is the domain of the To header, so it follows what the device
// sends.
std::string kamailioConfig(unsigned short port, const std::string& dir) {
  std::string p = std::to_string(port);
  return "#!KAMAILIO\n"
         "debug=2\nlog_stderror=yes\nchildren=1\ntcp_children=1\nauto_aliases=no\n"
         "enable_tls=yes\n"
         "listen=tls:127.0.0.1:" + p + "\n"
         "mpath=\"/usr/lib/x86_64-linux-gnu/kamailio/modules/\"\n"
         "loadmodule \"tls.so\"\n"
         "loadmodule \"tm.so\"\nloadmodule \"sl.so\"\nloadmodule \"pv.so\"\nloadmodule \"maxfwd.so\"\n"
         "loadmodule \"textops.so\"\nloadmodule \"siputils.so\"\nloadmodule \"xlog.so\"\n"
         "loadmodule \"usrloc.so\"\nloadmodule \"registrar.so\"\nloadmodule \"auth.so\"\n"
         "modparam(\"tls\", \"config\", \"" + dir + "/tls.cfg\")\n"
         "modparam(\"usrloc\", \"db_mode\", 0)\n"
         "modparam(\"auth\", \"secret\", \"kamailio-test-nonce-secret\")\n"
         "request_route {\n"
         "  if (!mf_process_maxfwd_header(\"10\")) { sl_send_reply(\"483\", \"Too Many Hops\"); exit; }\n"
         "  if (is_method(\"REGISTER\")) {\n"
         "    if (!pv_www_authenticate(\"$td\", \"secret-1001\", \"0\")) {\n"
         "      www_challenge(\"$td\", \"0\");\n"
         "      exit;\n"
         "    }\n"
         "    if (!save(\"location\")) { sl_reply_error(); }\n"
         "    exit;\n"
         "  }\n"
         "  sl_send_reply(\"405\", \"Method Not Allowed\");\n"
         "}\n";
}

// The device's certificate is neither requested nor checked here, so digest is what authenticates
// the line, while checking the server's certificate is left to the device. The credential's
// members are file paths, written into the file as they are.
std::string kamailioTlsConfig(const sectest::Credential& server) {
  return "[server:default]\n"
         "method = TLSv1.2+\n"
         "verify_certificate = no\n"
         "require_certificate = no\n"
         "private_key = " + server.keyPem + "\n"
         "certificate = " + server.certPem + "\n"
         "\n[client:default]\nverify_certificate = no\nrequire_certificate = no\n";
}

// Returns 0 when the message has no response line, which matches no status a test waits for.
int statusOf(sip_message_rec_t* message) {
  sip_resp_line_t* line = httpish_msg_get_respline(message);
  int status = line ? line->status_code : 0;
  if (line) {
    // Two steps: the helper releases what the line holds, then the structure itself is freed. The
    // status was copied out before.
    httpish_msg_free_respline(line);
    zpr_free(line);
  }
  return status;
}

// Each test builds its own harness, because the harness needs the port of a server started first.
// After startStack the other helpers read the global BRIXA_Active_Standby_Table, so they belong
// after it.
class SipOverTls : public SecureSocketsPeerTest {
 protected:
  // The harness with the primary call-control server reached over TLS at `securityLevel`
  // (1 authenticated only, 2 encrypted).
  void startStack(siptest::Harness& harness, int securityLevel) {
    // The level has to be set before start(), since the connection attempt is over when start()
    // returns: the tests look at the active handle straight afterwards.
    siptest::set_int(CFGID_brixa1_securityLevel, securityLevel);
    harness.start();
  }
  // Prepares a control block by hand, so that a test can send REGISTER itself and follow each
  // answer. It copies the active server pointer, so call it once the connection is up. Index 51
  // must be the same in both calls.
  sip_ccb_rec_t* registrationCcb(siptest::Harness& harness, unsigned short port) {
    sip_ccb_rec_t* ccb = harness.ccb(51);
    sip_sm_ccb_init(ccb, 51, 1, 1);
    ccb->cc_server = BRIXA_Active_Standby_Table.active;
    sstrncpy(ccb->proxy_name, "127.0.0.1", sizeof(ccb->proxy_name));
    ccb->reg_port = port;
    sip_util_get_new_call_id(ccb);
    return ccb;
  }
  // Goes from the active server's socket to its secure connection and on to the OpenSSL session.
  // Without a connection it returns an empty string, so a comparison fails with readable text
  // instead of following a null pointer. The name is OpenSSL's static text and needs no freeing.
  static const char* cipherOfActive() {
    SecSSLConnectionHandle* handle = nullptr;
    if (!BRIXA_Active_Standby_Table.active ||
        !findSSLConnectionForSocket(BRIXA_Active_Standby_Table.active->handle, &handle))
      return "";
    return SSL_get_cipher_name(secSSLGetSession(handle));
  }
};

TEST_F(SipOverTls, KamailioTakesTheRegisterWithDigestAuthentication) {
  std::string kamailio = peers::findProgram("kamailio");
  if (kamailio.empty()) GTEST_SKIP() << "kamailio is not installed (scripts/install-deps installs it)";
  // This is the directory named as mpath in the configuration; kamailio would not start without
  // the module, so its absence skips the test.
  if (!std::ifstream("/usr/lib/x86_64-linux-gnu/kamailio/modules/tls.so"))
    GTEST_SKIP() << "kamailio's TLS module is not installed (kamailio-tls-modules, scripts/install-deps)";
  peers::TempDir dir;
  unsigned short port = peers::freeTcpPort();
  dir.write("kamailio.cfg", kamailioConfig(port, dir.path()));
  dir.write("tls.cfg", kamailioTlsConfig(*orvex_));
  peers::ChildProcess server;
  // With -DD the main process stays in the foreground, so the child held by the test is kamailio
  // itself. -E sends its log to standard error, and -Y and -w keep its runtime files in the
  // temporary directory.
  ASSERT_TRUE(server.start({kamailio, "-DD", "-E", "-f", dir.path() + "/kamailio.cfg", "-Y", dir.path(), "-w",
                            dir.path()},
                           logDir() + "/kamailio-tls.log"));
  // The stack connects during start(), so the port must accept connections before that.
  ASSERT_TRUE(peers::waitForTcpPort(port, 10000)) << "kamailio did not start; see kamailio-tls.log";

  siptest::Harness harness(kTransportTls, port);
  siptest::WireCheck wire("kamailio-tls");
  startStack(harness, 2);
  ASSERT_NE(BRIXA_Active_Standby_Table.active, nullptr);
  ASSERT_NE(BRIXA_Active_Standby_Table.active->handle, -1) << "no TLS connection to kamailio";
  EXPECT_STREQ(cipherOfActive(), "AES256-SHA");
  EXPECT_TRUE(sipfake::unreg_reasons().empty());

  sip_ccb_rec_t* ccb = registrationCcb(harness, port);
  // Gives null both when nothing arrives and when the status differs. A lambda that returns a
  // value cannot use ASSERT macros, so the caller asserts on the pointer to stop the test.
  auto waitResponse = [&](int code) -> sip_message_rec_t* {
    if (!harness.run_until([] { return !sipfake::received().empty(); }, 400)) return nullptr;
    sip_message_rec_t* message = sipfake::last_message();
    int status = statusOf(message);
    EXPECT_EQ(status, code) << sipfake::received().back().text;
    wire.add(sipfake::received().back().wire);
    return status == code ? message : nullptr;
  };

  // Sent without credentials, so kamailio answers 401 with the challenge used below.
  ASSERT_EQ(sipSPISendRegister(ccb, FALSE, "1001", 600), 1);
  sip_message_rec_t* challenge = waitResponse(401);
  ASSERT_NE(challenge, nullptr) << wire.all();
  EXPECT_TRUE(sipfake::received().back().stream);
  EXPECT_NE(wire.all().find("SIP/2.0/TLS"), std::string::npos) << "Via names the transport";
  const char* authenticate = httpish_msg_get_header_val(challenge, "WWW-Authenticate", nullptr);
  ASSERT_NE(authenticate, nullptr);
  ccb->authen = sippmh_parse_authenticate(authenticate);
  ASSERT_NE(ccb->authen, nullptr);
  ccb->auth_code = 401;
  char user[129];
  char password[32];
  cred_get_line_credentials(1, user, sizeof(user), password, sizeof(password));
  char* value = nullptr;
  ASSERT_EQ(sipSPIGenerateAuthorizationResponse(ccb->authen, ccb->req_uri, "REGISTER", user, password, &value,
                                                &ccb->nonce_count, ccb),
            1);
  // The control block takes over the generated string; the test does not free it.
  ccb->authorization = value;
  clean_method_request_trx(ccb, sipMethodRegister, TRUE);
  // waitResponse returns as soon as any message is present, so a 401 left in the list would be
  // taken for the answer to the second REGISTER.
  sipfake::clear();

  ASSERT_EQ(sipSPISendRegister(ccb, FALSE, "1001", 600), 1);
  sip_message_rec_t* ok = waitResponse(200);
  ASSERT_NE(ok, nullptr) << wire.all();
  const std::string& text = sipfake::received().back().text;
  EXPECT_NE(text.find("+sip.instance=\"<urn:uuid:00000000-0000-0000-0000-001b2c3d4e"), std::string::npos) << text;
  // The 600 passed to sipSPISendRegister comes back in the contact that kamailio lists in its 200.
  EXPECT_NE(text.find("expires=600"), std::string::npos) << text;

  int frames = 0;
  int malformed = 0;
  ASSERT_TRUE(wire.check(&frames, &malformed)) << "tshark and text2pcap are installed by scripts/install-deps";
  // REGISTER, 401, REGISTER with credentials, 200.
  EXPECT_EQ(frames, 4) << "two REGISTERs and their answers";
  EXPECT_EQ(malformed, 0);
}

TEST_F(SipOverTls, AServerCertificateOutsideTheTrustTableIsRefusedWithTheTlsErrorReason) {
  SServer server;
  // This certificate comes from the same CA as the listed one, so the refusal is due to the trust
  // table and not to the issuer.
  START_S_SERVER(server, kit_->credential("tls-stranger"), {}, "s_server-sip-untrusted");
  siptest::Harness harness(kTransportTls, server.port());
  startStack(harness, 2);
  // Holds both when no server is active and when the active one has no socket.
  EXPECT_FALSE(BRIXA_Active_Standby_Table.active && BRIXA_Active_Standby_Table.active->handle != -1)
      << "no connection to the call-control server";
  ASSERT_FALSE(sipfake::unreg_reasons().empty());
  EXPECT_EQ(sipfake::unreg_reasons().front(), kUnregReasonTlsError);
  EXPECT_TRUE(log_.contains("SSL session setup Cert Verification - Certificate is invalid."));
  EXPECT_EQ(eccSecConnectionCount(), 0);
}

TEST_F(SipOverTls, WithoutASecureServerInTheTrustListNoConnectionIsTried) {
  initMasterTrustTable();  // empties the table: no call-control server is secure
  SServer server;
  // The server uses the certificate that SetUp had listed, so the emptied table is the only reason
  // left for not connecting.
  START_S_SERVER(server, *orvex_, {}, "s_server-sip-no-trust-list");
  siptest::Harness harness(kTransportTls, server.port());
  startStack(harness, 2);
  EXPECT_FALSE(BRIXA_Active_Standby_Table.active && BRIXA_Active_Standby_Table.active->handle != -1)
      << "no connection to the call-control server";
  EXPECT_TRUE(log_.contains("secIsServerSecure() indicated server is unsecure."));
  // The attempt ends before a socket connect, unlike the untrusted certificate, which is refused
  // during session setup.
  EXPECT_FALSE(log_.contains("platSecSocConnect(): server="));
}

TEST_F(SipOverTls, TheAuthenticatedOnlyModeConnectsToANullShaServer) {
  SServer server;
  // OpenSSL allows NULL ciphers only at security level 0. The parentheses keep the comma in the
  // braces from splitting the macro's arguments.
  START_S_SERVER(server, *orvex_, (std::vector<std::string>{"-cipher", "NULL-SHA:@SECLEVEL=0"}),
                 "s_server-sip-null-sha");
  siptest::Harness harness(kTransportTls, server.port());
  startStack(harness, 1);
  ASSERT_NE(BRIXA_Active_Standby_Table.active, nullptr);
  ASSERT_NE(BRIXA_Active_Standby_Table.active->handle, -1) << server.log();
  EXPECT_STREQ(cipherOfActive(), "NULL-SHA");
  EXPECT_TRUE(log_.contains("plat_soc_connection_mode=0, plat_secure_connection_type=1"));

  sip_ccb_rec_t* ccb = registrationCcb(harness, server.port());
  ASSERT_EQ(sipSPISendRegister(ccb, FALSE, "1001", 600), 1);
  // s_server speaks no SIP and never answers, so the test waits for the request's text in the
  // server's log instead of a response.
  bool arrived = harness.run_until(
      [&] { return server.log().find("Content-Length: 0") != std::string::npos; }, 400);
  EXPECT_TRUE(arrived) << server.log();
  const std::string received = server.log();
  EXPECT_NE(received.find("REGISTER sip:127.0.0.1"), std::string::npos) << received;
  EXPECT_NE(received.find("Via: SIP/2.0/TLS"), std::string::npos) << received;
}

TEST_F(SipOverTls, MessagesOfOneRecordLargerThanAReadAreAllHandedOver) {
  SServer server;
  // With -quiet, s_server passes its input on unchanged instead of reading some first letters as
  // commands.
  START_S_SERVER(server, *orvex_, (std::vector<std::string>{"-quiet"}), "s_server-sip-large-record");
  siptest::Harness harness(kTransportTls, server.port());
  startStack(harness, 2);
  ASSERT_NE(BRIXA_Active_Standby_Table.active, nullptr);
  ASSERT_NE(BRIXA_Active_Standby_Table.active->handle, -1) << server.log();
  // Two requests of about 2,800 bytes each in one TLS record: the first read of 4,096 bytes
  // leaves the rest decrypted inside the library, where poll cannot see it.
  auto request = [&](int n) {
    // The body size must equal the Content-Length of 2500, which marks where one message ends and
    // the next begins on a stream. Branch, tag and Call-ID differ by n, so the second request is
    // not a repeat of the first.
    std::string body(2500, static_cast<char>('a' + n));
    return "OPTIONS sip:1001@127.0.0.1:" + std::to_string(harness.local_port()) + " SIP/2.0\r\n" +
           "Via: SIP/2.0/TLS 127.0.0.1:" + std::to_string(server.port()) + ";branch=z9hG4bK-record-" +
           std::to_string(n) + "\r\nFrom: <sip:server@127.0.0.1>;tag=srv" + std::to_string(n) +
           "\r\nTo: <sip:1001@127.0.0.1>\r\nCall-ID: record-" + std::to_string(n) +
           "@127.0.0.1\r\nCSeq: 1 OPTIONS\r\nMax-Forwards: 70\r\nContent-Type: text/plain\r\n"
           "Content-Length: 2500\r\n\r\n" + body;
  };
  // Both go in one write of about 5,600 bytes. A read of 4,096 yields the first request and part
  // of the second; if the remaining 1,500 or so were not fetched from the library, only one
  // message would be handed over.
  ASSERT_TRUE(server.feed(request(0) + request(1)));
  EXPECT_TRUE(harness.run_until([] { return sipfake::received().size() >= 2; }, 400));
  // Stops the test before the indexing below if a message is lacking, and also fails if more than
  // two were cut from the stream.
  ASSERT_EQ(sipfake::received().size(), 2u);
  EXPECT_NE(sipfake::received()[0].text.find("Call-ID: record-0@127.0.0.1"), std::string::npos);
  EXPECT_NE(sipfake::received()[1].text.find("Call-ID: record-1@127.0.0.1"), std::string::npos);
  EXPECT_TRUE(sipfake::received()[1].stream);
}

}  // namespace
}  // namespace tlspeer
