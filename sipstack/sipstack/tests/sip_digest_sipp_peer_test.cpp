// Peer test: a SIPp registrar challenges a REGISTER that the test sends over a plain UDP
// socket; our reader and challenge parser read the 401, our digest code answers it, and
// SIPp's verifyauth accepts the Authorization header (and refuses one made with a wrong
// password).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/testsupport/PeerProcess.h"
#include "sipstack/sipstack/httpish_writer.h"
#include "sipstack/sipstack/sip_digest.h"
#include "sipstack/sipstack/tests/sip_test_util.h"

namespace {

// Runs a REGISTER, challenge and retry exchange on loopback UDP and reduces each answer to a
// status code. UdpClient picks the local port that build_register writes into Via and Contact, so
// the client must exist before a request is built. register_with drives one call: it sends CSeq 1,
// has status_of hand back the parsed 401, derives the digest from that challenge, and sends CSeq 2
// with the same Call-ID. The test makes two such calls, differing in call number and password.
class UdpClient {
 public:
  explicit UdpClient(unsigned short server_port) {
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname then reads it back, because Via and
    // Contact must name it before anything is sent.
    bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof(local));
    socklen_t length = sizeof(local);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length);
    local_port_ = ntohs(local.sin_port);
    server_.sin_family = AF_INET;
    server_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    server_.sin_port = htons(server_port);
  }
  ~UdpClient() { close(fd_); }
  unsigned short local_port() const { return local_port_; }

  // Sends the request until an answer comes (SIPp may still be starting); the answer's text.
  std::string exchange(const std::string& request) {
    // Twenty waits of 500 ms give SIPp about ten seconds to come up. Each attempt sends identical
    // bytes, so branch and CSeq stay the same and a repeat is a retransmission, not a new request.
    for (int attempt = 0; attempt < 20; ++attempt) {
      sendto(fd_, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&server_), sizeof(server_));
      pollfd ready{fd_, POLLIN, 0};
      if (poll(&ready, 1, 500) == 1) {
        char buffer[4096];
        ssize_t got = recv(fd_, buffer, sizeof(buffer), 0);
        if (got > 0) return std::string(buffer, static_cast<size_t>(got));
      }
    }
    return "";
  }

 private:
  int fd_ = -1;
  unsigned short local_port_ = 0;
  sockaddr_in server_{};
};

// A REGISTER built with our message object and writer.
std::string build_register(unsigned short server_port, unsigned short local_port, int call, int cseq,
                           const char* authorization) {
  MessagePtr message(httpish_msg_create());
  std::string uri = "sip:127.0.0.1:" + std::to_string(server_port);
  std::string via = "SIP/2.0/UDP 127.0.0.1:" + std::to_string(local_port) + ";branch=z9hG4bK-digest-" +
                    std::to_string(call) + "-" + std::to_string(cseq);
  std::string call_id = "digest-" + std::to_string(call) + "@127.0.0.1";
  std::string contact = "<sip:alice@127.0.0.1:" + std::to_string(local_port) + ">";
  httpish_msg_add_reqline(message.get(), "REGISTER", uri.c_str(), "SIP/2.0");
  httpish_msg_add_text_header(message.get(), "Via", via.c_str());
  httpish_msg_add_int_header(message.get(), "Max-Forwards", 70);
  httpish_msg_add_text_header(message.get(), "From", "<sip:alice@127.0.0.1>;tag=digest-test");
  httpish_msg_add_text_header(message.get(), "To", "<sip:alice@127.0.0.1>");
  httpish_msg_add_text_header(message.get(), "Call-ID", call_id.c_str());
  sippmh_add_cseq(message.get(), "REGISTER", static_cast<uint32_t>(cseq));
  httpish_msg_add_text_header(message.get(), "Contact", contact.c_str());
  httpish_msg_add_int_header(message.get(), "Expires", 60);
  if (authorization) httpish_msg_add_text_header(message.get(), "Authorization", authorization);
  httpish_msg_add_int_header(message.get(), "Content-Length", 0);
  std::string buffer(SIP_UDP_MESSAGE_SIZE, '\0');
  // Goes in as the buffer's capacity and comes back as the written length, which trims the padding
  // below.
  uint32_t size = SIP_UDP_MESSAGE_SIZE;
  if (httpish_msg_write(message.get(), &buffer[0], &size) != HSTATUS_SUCCESS) return "";
  return buffer.substr(0, size);
}

// Gives -1 when the text does not parse or has no response line; out is filled whenever parsing
// succeeds.
int status_of(const std::string& response, MessagePtr* out = nullptr) {
  const char* cursor = response.c_str();
  uint32_t remaining = static_cast<uint32_t>(response.size());
  sip_message_rec_t* message = nullptr;
  if (ccsip_process_network_message(&message, &cursor, &remaining, nullptr, FALSE) != SIP_PROCESS_MSG_OK) return -1;
  // Takes ownership at once, so the message is released on return unless out receives it.
  MessagePtr owned(message);
  sip_resp_line_t* line = httpish_msg_get_respline(message);
  int code = line ? line->status_code : -1;
  if (line) {
    httpish_msg_free_respline(line);
    zpr_free(line);
  }
  if (out) *out = std::move(owned);
  return code;
}

// Registers through the challenge with the given password; the final status code.
int register_with(UdpClient& client, unsigned short port, int call, const char* password) {
  MessagePtr challenge_message;
  int first = status_of(client.exchange(build_register(port, client.local_port(), call, 1, nullptr)),
                        &challenge_message);
  EXPECT_EQ(first, 401);
  // EXPECT_EQ does not leave the function, so this return keeps the challenge code from running on
  // a message that may be absent.
  if (first != 401) return first;
  const char* value = httpish_msg_get_header_val(challenge_message.get(), "WWW-Authenticate", nullptr);
  EXPECT_NE(value, nullptr);
  sip_auth_hdr_rec_t* challenge = sippmh_parse_authenticate(value);
  EXPECT_NE(challenge, nullptr);
  if (!challenge) return -1;
  EXPECT_STREQ(challenge->qop, "auth");
  const char* cnonce = "0a4f113b";
  // Each challenge is answered once, so the count is 1, in the eight hex digits the digest scheme
  // requires. The same nc and cnonce must go into both the hash and the header.
  const char* nc = "00000001";
  // Must match the request URI in build_register, since the digest covers it.
  std::string uri = "sip:127.0.0.1:" + std::to_string(port);
  HASHHEX ha1, entity, response;
  DigestCalcHA1(challenge->algorithm, "alice", challenge->realm, password, challenge->nonce, cnonce, ha1);
  DigestString("", entity);
  DigestCalcResponse(ha1, challenge->nonce, nc, cnonce, challenge->qop, "REGISTER", uri.c_str(), entity, response);
  sip_author_t credentials{};
  credentials.scheme = SIP_AUTH_SCHEME_DIGEST;
  credentials.user_name = "alice";
  credentials.realm = challenge->realm;
  credentials.uri = uri.c_str();
  credentials.response = response;
  credentials.nonce = challenge->nonce;
  credentials.opaque = challenge->opaque;
  credentials.cnonce = cnonce;
  credentials.qop = challenge->qop;
  credentials.nc_count = nc;
  credentials.algorithm = challenge->algorithm;
  char* authorization = sippmh_generate_authorization(&credentials);
  // The credentials point into the challenge for realm, nonce, opaque, qop and algorithm, so it is
  // freed only once the header text exists.
  sippmh_free_authen(challenge);
  std::string second = build_register(port, client.local_port(), call, 2, authorization);
  zpr_free(authorization);
  return status_of(client.exchange(second));
}

}  // namespace

TEST(SipDigestPeer, SippVerifyauthAcceptsOurAuthorization) {
  std::string sipp = peers::findProgram("sipp");
  if (sipp.empty()) GTEST_SKIP() << "sipp is not installed (scripts/install-deps installs sip-tester)";
  peers::TempDir folder;
  unsigned short port = peers::freeUdpPort();
  peers::ChildProcess registrar;
  std::string scenario = std::string(SPROCALL_SOURCE_DIR) + "/sipstack/sipstack/tests/peers/digest_uas.xml";
  // The limit of 2 calls matches the two register_with runs below. Nothing waits for the port to
  // open; the resends in exchange cover the start-up.
  ASSERT_TRUE(registrar.start({sipp, "-sf", scenario, "-i", "127.0.0.1", "-p", std::to_string(port), "-m", "2",
                               "-nostdin", "-trace_err", "-error_file", folder.path() + "/errors.log"},
                              folder.path() + "/sipp.log"));
  UdpClient client(port);
  EXPECT_EQ(register_with(client, port, 1, "secret"), 200);
  // A new call number gives a new Call-ID, so SIPp handles this as its second call. Only the
  // password entering HA1 is wrong, so the challenge is still expected first and the refusal comes
  // on the second REGISTER.
  EXPECT_EQ(register_with(client, port, 2, "not-the-password"), 403);
}
