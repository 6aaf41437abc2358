// The personalisation service client against nginx over HTTPS (basic authentication by the
// Base64 text of the password) and against the recording server.

#include "config/PlorixClient.h"

#include "config/tests/peers/PeerSupport.h"

namespace {

using namespace nuv::ecc;
using configpeers::base64;
using configpeers::FileServerTest;
using configpeers::LogWatch;
using configpeers::RecordingServerTest;
typedef std::map<std::string, DeviceInfo> Devices;

const char kPassword[] = "Pw-7fQ2 s&cret";
const char kPath[] = "/plorix/Personalization";
const char kList[] =
    "<devices version=\"9.1\"><device><name>QNTALICE</name><description>Alice</description>"
    "<model>Soft client model 1</model></device></devices>";
const char k401Page[] =
    "<!DOCTYPE html><html><head><title>Error</title></head><body>"
    "<h1>HTTP Status 401 - Credentials required</h1><hr class=\"line\"><p>Unauthorized</body></html>";

class PlorixClientPeerTest : public FileServerTest {};

TEST_F(PlorixClientPeerTest, ServerAcceptsOnlyTheBase64Password) {
  servers_->site("127.0.0.2").httpsAuth("/plorix/", "alice", base64(kPassword)).httpsFile(kPath, kList);
  servers_->site("127.0.0.3").httpsAuth("/plorix/", "alice", kPassword).httpsFile(kPath, kList);
  start();
  LogWatch log;
  PlorixClient client;
  Devices devices;
  int code = -1;
  EXPECT_TRUE(client.fetchDevices(&http_, "127.0.0.2", "alice", kPassword,
                                  DeviceRetrieveCertLevelType::SIGNED_CERT, devices, &code));
  EXPECT_EQ(-1, code);
  ASSERT_EQ(1u, devices.size());
  EXPECT_EQ("Soft client model 1", devices["QNTALICE"].model);
  EXPECT_FALSE(client.fetchDevices(&http_, "127.0.0.3", "alice", kPassword,
                                   DeviceRetrieveCertLevelType::SIGNED_CERT, devices, &code));
  EXPECT_EQ(3, code);
  ASSERT_TRUE(servers_->waitForAccessLog(2, 5000));
  const auto access = servers_->accessLog();
  EXPECT_EQ("POST /plorix/Personalization HTTP/1.1", access[0].requestLine);
  EXPECT_EQ("alice", access[0].user);
  EXPECT_EQ(200, access[0].status);
  EXPECT_EQ(401, access[1].status);
  EXPECT_EQ(std::vector<std::string>{}, log.linesShowing(kPassword, "alice"));
}

TEST_F(PlorixClientPeerTest, FailureCodesOfServerReplies) {
  servers_->site("127.0.0.2").httpsAuth("/plorix/", "alice", base64(kPassword));  // no file: 404
  servers_->site("127.0.0.3").httpsStatus(kPath, 503);
  servers_->site("127.0.0.4").httpsFile(kPath, k401Page);  // sent with 200
  servers_->site("127.0.0.5").httpsAuth("/plorix/", "bob", base64(kPassword)).httpsFile(kPath, kList);
  start();
  const struct {
    const char* host;
    int code;
    int status;
  } cases[] = {{"127.0.0.2", 10, 404}, {"127.0.0.3", 9, 503}, {"127.0.0.4", 3, 200}, {"127.0.0.5", 3, 401}};
  LogWatch log;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    Devices devices;
    int code = -1;
    EXPECT_FALSE(PlorixClient().fetchDevices(&http_, c.host, "alice", kPassword,
                                             DeviceRetrieveCertLevelType::SIGNED_CERT, devices, &code));
    EXPECT_EQ(c.code, code);
  }
  ASSERT_TRUE(servers_->waitForAccessLog(4, 5000));
  const auto access = servers_->accessLog();
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(cases[i].status, access[i].status);
  EXPECT_EQ(std::vector<std::string>{}, log.linesShowing(kPassword, "alice"));
}

TEST_F(PlorixClientPeerTest, RefusedConnectionIsCode9) {
  servers_->site("127.0.0.2").httpFile("/x", "");  // nothing on 8443
  start();
  Devices devices;
  int code = -1;
  EXPECT_FALSE(PlorixClient().fetchDevices(&http_, "127.0.0.2", "alice", kPassword,
                                           DeviceRetrieveCertLevelType::SIGNED_CERT, devices, &code));
  EXPECT_EQ(9, code);
}

class PlorixClientRecordedTest : public RecordingServerTest {};

TEST_F(PlorixClientRecordedTest, RequestOnTheWire) {
  auto server = startServer(true);
  server->route(kPath, [](const peers::HttpRequest&) {
    peers::HttpReply reply;
    reply.body = kList;
    return reply;
  });
  LogWatch log;
  Devices devices;
  EXPECT_TRUE(PlorixClient().fetchDevices(&http_, "127.0.0.2", "a&<\"b", kPassword,
                                          DeviceRetrieveCertLevelType::SIGNED_CERT, devices, nullptr));
  const auto requests = server->requests();
  ASSERT_EQ(1u, requests.size());
  const auto& r = requests[0];
  EXPECT_EQ("POST /plorix/Personalization HTTP/1.1", r.requestLine);
  EXPECT_EQ("127.0.0.2:8443", r.headers.at("host"));
  EXPECT_EQ("Basic " + base64("a&<\"b:" + base64(kPassword)), r.headers.at("authorization"));
  EXPECT_EQ("text/xml", r.headers.at("content-type"));
  const std::string body = "<getDevices><user>a&amp;&lt;&quot;b</user></getDevices>";
  EXPECT_EQ(body, r.body);
  EXPECT_EQ(std::to_string(body.size()), r.headers.at("content-length"));
  for (const auto& h : r.headerLines) {
    SCOPED_TRACE(h.first);
    EXPECT_TRUE(h.first == "Host" || h.first == "Authorization" || h.first == "Accept" ||
                h.first == "Content-Type" || h.first == "Content-Length");
  }
  EXPECT_EQ(std::vector<std::string>{}, log.linesShowing(kPassword, "a&<\"b"));
}

}  // namespace
