// The user data service client against nginx over HTTPS (basic authentication by the plain
// password) and against the recording server.

#include "config/WEXAClient.h"

#include "config/tests/peers/PeerSupport.h"

namespace {

using namespace nuv::ecc;
using configpeers::base64;
using configpeers::FileServerTest;
using configpeers::LogWatch;
using configpeers::RecordingServerTest;
// Keyed by the device's name element, as the lookup of QNT00AB12CD34EF below shows.
typedef std::map<std::string, DeviceInfo> Devices;

const char kPassword[] = "Pw-7fQ2 s&cret";
const char kList[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<devices version=\"10.5\">\n"
    "  <device><name>QNTALICE</name><description>Alice soft client</description><model>Soft client model 1</model></device>\n"
    "  <device><name>QNT00AB12CD34EF</name><description>Desk</description><model>Model 503</model></device>\n"
    "</devices>\n";
// An HTML error page rather than a device list. FailureCodesOfServerReplies serves it with status
// 200, so the client has to recognise the refusal from the text.
const char k401Page[] =
    "<!DOCTYPE html><html><head><title>Error</title></head><body>"
    "<h1>HTTP Status 401 - Credentials required</h1><hr class=\"line\"><p>Unauthorized</body></html>";

class WEXAClientPeerTest : public FileServerTest {};

// Two sites hold the same list and differ in the password they accept: the plain one, or its
// base64 form. Success on the first and refusal on the second prove that the client does not
// encode the password before the basic authentication step does.
TEST_F(WEXAClientPeerTest, ServerAcceptsOnlyThePlainPassword) {
  servers_->site("127.0.0.2")
      .httpsAuth("/orvex-wexa/", "alice", kPassword)
      .httpsFile("/orvex-wexa/user/alice/devices", kList);
  servers_->site("127.0.0.3")
      .httpsAuth("/orvex-wexa/", "alice", base64(kPassword))
      .httpsFile("/orvex-wexa/user/alice/devices", kList);
  start();
  LogWatch log;
  WEXAClient client(&http_);
  Devices devices;
  std::string version;
  // A marker outside the codes expected here: a successful fetch must leave it as it is.
  int code = -1;
  EXPECT_TRUE(client.fetchDevices("127.0.0.2", "alice", kPassword, DeviceRetrieveCertLevelType::SIGNED_CERT,
                                  devices, version, &code));
  EXPECT_EQ(-1, code);
  // Taken from the version attribute of the root element in kList.
  EXPECT_EQ("10.5", version);
  ASSERT_EQ(2u, devices.size());
  EXPECT_EQ("Model 503", devices["QNT00AB12CD34EF"].model);

  EXPECT_FALSE(client.fetchDevices("127.0.0.3", "alice", kPassword, DeviceRetrieveCertLevelType::SIGNED_CERT,
                                   devices, version, &code));
  EXPECT_EQ(3, code);
  // A wrong password gives the same code as the refusal by the other site: 3 stands for rejected
  // credentials in both.
  EXPECT_FALSE(client.fetchDevices("127.0.0.2", "alice", "wrong", DeviceRetrieveCertLevelType::SIGNED_CERT,
                                   devices, version, &code));
  EXPECT_EQ(3, code);

  // The fetches ran one after the other, so once three entries are there, access[0] and access[1]
  // belong to the first and second fetch.
  ASSERT_TRUE(servers_->waitForAccessLog(3, 5000));
  const auto access = servers_->accessLog();
  EXPECT_EQ("GET /orvex-wexa/user/alice/devices HTTP/1.1", access[0].requestLine);
  EXPECT_EQ(8443, access[0].port);
  EXPECT_EQ("alice", access[0].user);
  EXPECT_EQ(200, access[0].status);
  EXPECT_EQ(401, access[1].status);
  EXPECT_EQ(std::vector<std::string>{}, log.linesShowing(kPassword, "alice"));
}

// Four hosts, each failing in its own way, to pin down which code the caller gets for which reply.
TEST_F(WEXAClientPeerTest, FailureCodesOfServerReplies) {
  servers_->site("127.0.0.2").httpsAuth("/orvex-wexa/", "alice", kPassword);  // no list: 404
  servers_->site("127.0.0.3").httpsStatus("/orvex-wexa/user/alice/devices", 503);
  servers_->site("127.0.0.4").httpsFile("/orvex-wexa/user/alice/devices", k401Page);  // sent with 200
  servers_->site("127.0.0.5").httpsAuth("/orvex-wexa/", "bob", kPassword);  // alice is refused: 401
  start();
  // Expected client code and logged HTTP status per host. Code 3 appears twice: for a real 401 and
  // for a 200 whose body is the 401 page, so the code cannot be derived from the status alone.
  const struct {
    const char* host;
    int code;
    int status;
  } cases[] = {{"127.0.0.2", 10, 404}, {"127.0.0.3", 4, 503}, {"127.0.0.4", 3, 200}, {"127.0.0.5", 3, 401}};
  LogWatch log;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    // Client and results are new for each host, so devices being empty says something about this
    // very reply.
    WEXAClient client(&http_);
    Devices devices;
    std::string version;
    int code = -1;
    EXPECT_FALSE(client.fetchDevices(c.host, "alice", kPassword, DeviceRetrieveCertLevelType::SIGNED_CERT,
                                     devices, version, &code));
    EXPECT_EQ(c.code, code);
    EXPECT_TRUE(devices.empty());
  }
  ASSERT_TRUE(servers_->waitForAccessLog(4, 5000));
  const auto access = servers_->accessLog();
  // Log entries line up with the table because the hosts were asked in its order. The bound 4 has
  // to follow the table when a case is added, as does the wait above.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(cases[i].status, access[i].status);
  EXPECT_EQ(std::vector<std::string>{}, log.linesShowing(kPassword, "alice"));
}

// The same list that other tests fetch successfully, but with a client that has no reason to
// accept the server's certificate.
TEST_F(WEXAClientPeerTest, UntrustedServerCertificateIsRejected) {
  servers_->site("127.0.0.2").httpsFile("/orvex-wexa/user/alice/devices", kList);
  start();
  // Used in place of the fixture's http_, with which the other tests reach these servers.
  HttpHelperImpl untrusting;  // the system's trust store does not hold the test CA
  WEXAClient client(&untrusting);
  Devices devices;
  std::string version;
  int code = -1;
  EXPECT_FALSE(client.fetchDevices("127.0.0.2", "alice", kPassword, DeviceRetrieveCertLevelType::SIGNED_CERT,
                                   devices, version, &code));
  EXPECT_EQ(12, code);
}

class WEXAClientRecordedTest : public RecordingServerTest {};

// Looks at the raw request for a user name that needs escaping in the URL.
TEST_F(WEXAClientRecordedTest, RequestOnTheWire) {
  auto server = startServer(true);
  // The route is the escaped path: the space becomes %20 and the slash %2F. An unescaped slash
  // would split the name into two path segments and miss this route.
  server->route("/orvex-wexa/user/al%20ice%2Fx/devices", [](const peers::HttpRequest&) {
    peers::HttpReply reply;
    reply.body = kList;
    return reply;
  });
  LogWatch log;
  WEXAClient client(&http_);
  Devices devices;
  std::string version;
  // Passing nullptr shows that the failure code is optional for the caller.
  EXPECT_TRUE(client.fetchDevices("127.0.0.2", "al ice/x", kPassword, DeviceRetrieveCertLevelType::SIGNED_CERT,
                                  devices, version, nullptr));
  EXPECT_EQ(2u, devices.size());
  const auto requests = server->requests();
  ASSERT_EQ(1u, requests.size());
  const auto& r = requests[0];
  EXPECT_EQ("GET /orvex-wexa/user/al%20ice%2Fx/devices HTTP/1.1", r.requestLine);
  EXPECT_EQ("127.0.0.2:8443", r.headers.at("host"));
  // Basic authentication takes the user name as typed; the escaping applies to the path alone.
  EXPECT_EQ("Basic " + base64(std::string("al ice/x:") + kPassword), r.headers.at("authorization"));
  EXPECT_EQ("text/xml", r.headers.at("content-type"));
  EXPECT_EQ("", r.body);
  // A closed list: any header beyond these four fails the test, and the trace names it.
  for (const auto& h : r.headerLines) {
    SCOPED_TRACE(h.first);
    EXPECT_TRUE(h.first == "Host" || h.first == "Authorization" || h.first == "Accept" ||
                h.first == "Content-Type");
  }
  EXPECT_EQ(std::vector<std::string>{}, log.linesShowing(kPassword, "al ice/x"));
}

}  // namespace
