/*
 * Checks WEXAClient, which fetches a user's device list over HTTPS with a name and password.
 * generateWEXAUrl() builds the address, the helper performs the GET, and parseHttpResponse() turns
 * the reply into devices and a version. Failures from each of these stages reach the caller as one
 * number through the last argument. A FakeHttpHelper supplies the replies and records the
 * requests.
 */
#include "config/WEXAClient.h"

#include <gtest/gtest.h>

#include "callcontrol/tests/fakes/LogCapture.h"
#include "config/tests/fakes/FakeHttpHelper.h"

namespace {

using namespace nuv::ecc;
typedef FakeHttpHelper::Reply Reply;

// Replies are set for this exact URL, so fetchDevices() gets them only if it builds the same
// address from host and user.
const char kUrl[] = "https://cc1.example.net:8443/orvex-wexa/user/alice/devices";
const char kList[] =
    "<devices version=\"10.5\"><device><name>QNTALICE</name><description>d</description>"
    "<model>Soft client model 1</model></device></devices>";

// The user name is percent-encoded as a single path segment, so "/", "?" and "#" in it cannot
// change the path or start a query. In "j doe/..?#" the dots stay, because they are unreserved
// characters. An empty host or user, or a null user, gives an empty URL.
TEST(WEXAClient, Url) {
  EXPECT_EQ(kUrl, WEXAClient::generateWEXAUrl("cc1.example.net", "alice"));
  EXPECT_EQ("https://h:8443/orvex-wexa/user/j%20doe%2F..%3F%23/devices",
            WEXAClient::generateWEXAUrl("h", "j doe/..?#"));
  EXPECT_EQ("https://h:8443/orvex-wexa/user/a.b-c_d~e/devices", WEXAClient::generateWEXAUrl("h", "a.b-c_d~e"));
  EXPECT_EQ("", WEXAClient::generateWEXAUrl("", "alice"));
  EXPECT_EQ("", WEXAClient::generateWEXAUrl("h", ""));
  EXPECT_EQ("", WEXAClient::generateWEXAUrl("h", nullptr));
}

TEST(WEXAClient, ListWithVersion) {
  FakeHttpHelper http;
  http.reply(kUrl, FakeHttpHelper::ok(kList));
  WEXAClient client(&http);
  // The old entry shows that a successful fetch replaces the map and does not add to it.
  std::map<std::string, DeviceInfo> devices{{"stale", DeviceInfo()}};
  std::string version;
  int code = -1;
  LogCapture log;
  EXPECT_TRUE(client.fetchDevices("cc1.example.net", "alice", "s3cret",
                                  DeviceRetrieveCertLevelType::SIGNED_CERT, devices, version, &code));
  // A success leaves the code as the caller set it, so the return value has to be looked at first.
  EXPECT_EQ(-1, code);
  EXPECT_EQ("10.5", version);
  ASSERT_EQ(1u, devices.size());
  EXPECT_EQ(1u, devices.count("QNTALICE"));
  ASSERT_EQ(1u, http.requests.size());
  EXPECT_EQ("GET", http.requests[0].method);
  EXPECT_EQ("alice", http.requests[0].user);
  EXPECT_EQ("s3cret", http.requests[0].password);
  EXPECT_EQ((HttpHelper::Headers{{"Content-Type", "text/xml"}}), http.requests[0].headers);
  EXPECT_TRUE(log.contains("Retrieving devices via WEXA (username/password) from host: \"" +
                               std::string(kUrl) + "\" using cert level: SIGNED_CERT",
                           NUVLogLevel_Info));
  EXPECT_TRUE(log.contains("HTTP Result: 200", NUVLogLevel_Debug));
}

// Every outcome writes a code, so a caller never reads one from an earlier request.
TEST(WEXAClient, OutcomeTable) {
  // A 401 gives 3, but with a fourth reply field of 2 it gives 8. A status of 200 is not enough
  // for success: a page whose heading reports a 401 is treated like a real 401, and a blank body
  // gives 1. Several transport failures share the code 7.
  const struct {
    const char* name;
    Reply reply;
    int code;
  } cases[] = {
      {"401", FakeHttpHelper::status(401), 3},
      {"401 after redirect", Reply{HttpResponseEnum::eSuccess, 401, "", 2}, 8},
      {"404", FakeHttpHelper::status(404), 10},
      {"503", FakeHttpHelper::status(503), 4},
      {"500", FakeHttpHelper::status(500), 4},
      {"HTML 401 page with 200", FakeHttpHelper::ok("<html><body><h1>HTTP Status 401 - x</h1><br></body></html>"), 3},
      {"blank 200", FakeHttpHelper::ok("\n"), 1},
      {"time-out", FakeHttpHelper::failure(HttpResponseEnum::eTimeout), 4},
      {"host", FakeHttpHelper::failure(HttpResponseEnum::eCouldNotResolveHost), 5},
      {"proxy", FakeHttpHelper::failure(HttpResponseEnum::eCouldNotResolveProxy), 6},
      {"certificate", FakeHttpHelper::failure(HttpResponseEnum::eFailedToValidateServerCert), 12},
      {"refused", FakeHttpHelper::failure(HttpResponseEnum::eFailedToConnect), 9},
      {"not found", FakeHttpHelper::failure(HttpResponseEnum::eNotFound), 10},
      {"disk full", FakeHttpHelper::failure(HttpResponseEnum::eDiskFull), 7},
      {"client certificate", FakeHttpHelper::failure(HttpResponseEnum::eClientCertificateError), 7},
      {"cancelled", FakeHttpHelper::failure(HttpResponseEnum::eCancelled), 7},
      {"unknown", FakeHttpHelper::failure(HttpResponseEnum::eUnknownError), 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpHelper http;
    http.reply(kUrl, c.reply);
    WEXAClient client(&http);
    std::map<std::string, DeviceInfo> devices;
    std::string version;
    // -1 is not a code in the table, so a path that forgot to write one would fail the comparison.
    int code = -1;
    LogCapture log;
    EXPECT_FALSE(client.fetchDevices("cc1.example.net", "alice", "s3cret",
                                     DeviceRetrieveCertLevelType::SIGNED_CERT, devices, version, &code));
    EXPECT_EQ(c.code, code);
    // The two rows with status 200 fail later, in the parser, so the request's own error lines are
    // expected only for the others.
    if (c.reply.result != HttpResponseEnum::eSuccess || c.reply.status != 200) {
      EXPECT_TRUE(log.contains("HTTP error: " + HttpResponseEnum::toString(c.reply.result), NUVLogLevel_Error));
      EXPECT_TRUE(log.contains("Request failed : \"" + std::string(kUrl) + "\"", NUVLogLevel_Error));
    }
  }
}

TEST(WEXAClient, NoHelper) {
  WEXAClient client(nullptr);
  std::map<std::string, DeviceInfo> devices;
  std::string version;
  int code = 0;
  // Without a helper the call fails with a code of its own instead of using the null pointer.
  EXPECT_FALSE(client.fetchDevices("h", "u", "p", DeviceRetrieveCertLevelType::ALL_CERTS, devices, version, &code));
  EXPECT_EQ(11, code);
}

TEST(WEXAClient, ParseHttpResponseIsTheReplyParser) {
  std::map<std::string, DeviceInfo> devices;
  std::string version;
  int code = 0;
  EXPECT_TRUE(WEXAClient::parseHttpResponse(kList, devices, version, &code));
  EXPECT_EQ("10.5", version);
  // A list without any device is a failure too, with 2, which sets it apart from the 1 given for a
  // blank body.
  EXPECT_FALSE(WEXAClient::parseHttpResponse("<devices/>", devices, version, &code));
  EXPECT_EQ(2, code);
}

// In a URL the part before "@" is user information, so this text would make evil.example the host
// and send it the name and password. The address check turns it into an empty URL, and
// fetchDevices() stops there, before the helper is called.
TEST(WEXAClient, HostThatIsNoServerAddressIsRefusedWithoutARequest) {
  FakeHttpHelper http;
  WEXAClient client(&http);
  std::map<std::string, DeviceInfo> devices;
  std::string version;
  int code = 0;
  LogCapture log;
  EXPECT_EQ("", WEXAClient::generateWEXAUrl("cc1.example.net@evil.example", "alice"));
  EXPECT_FALSE(client.fetchDevices("cc1.example.net@evil.example", "alice", "s3cret",
                                   DeviceRetrieveCertLevelType::ALL_CERTS, devices, version, &code));
  EXPECT_EQ(5, code);  // eCouldNotResolveHost
  EXPECT_TRUE(http.requests.empty());
  EXPECT_TRUE(log.contains("Server address [cc1.example.net@evil.example] refused", NUVLogLevel_Error));
}

}  // namespace
