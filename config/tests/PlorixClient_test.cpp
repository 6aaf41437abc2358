#include "config/PlorixClient.h"

#include <gtest/gtest.h>

#include "callcontrol/tests/fakes/LogCapture.h"
#include "config/tests/fakes/FakeHttpHelper.h"

namespace {

using namespace nuv::ecc;
typedef FakeHttpHelper::Reply Reply;

const char kUrl[] = "https://cc1.example.net:8443/plorix/Personalization";
const char kList[] =
    "<devices version=\"9.1\"><device><name>QNTALICE</name><description>d</description>"
    "<model>Soft client model 1</model></device></devices>";

TEST(PlorixClient, RequestCarriesUserInBodyAndBase64PasswordInAuthentication) {
  FakeHttpHelper http;
  http.reply(kUrl, FakeHttpHelper::ok(kList));
  PlorixClient client;
  std::map<std::string, DeviceInfo> devices{{"stale", DeviceInfo()}};
  int code = -1;
  LogCapture log;
  EXPECT_TRUE(client.fetchDevices(&http, "cc1.example.net", "a&b<c", "s3cret",
                                  DeviceRetrieveCertLevelType::ALL_CERTS, devices, &code));
  EXPECT_EQ(-1, code);
  ASSERT_EQ(1u, devices.size());
  EXPECT_EQ("Soft client model 1", devices["QNTALICE"].model);
  ASSERT_EQ(1u, http.requests.size());
  const auto& request = http.requests[0];
  EXPECT_EQ("POST", request.method);
  EXPECT_EQ(kUrl, request.url);
  EXPECT_EQ("a&b<c", request.user);
  EXPECT_EQ("czNjcmV0", request.password);  // Base64 of the password
  EXPECT_EQ("<getDevices><user>a&amp;b&lt;c</user></getDevices>", request.body);
  EXPECT_EQ((HttpHelper::Headers{{"Content-Type", "text/xml"}}), request.headers);
  EXPECT_TRUE(log.contains("Retrieving devices via PLORIX from host: \"" + std::string(kUrl) +
                               "\" using cert level: ALL_CERTS",
                           NUVLogLevel_Info));
  EXPECT_TRUE(log.contains("Result is OK getting httpResult", NUVLogLevel_Debug));
}

TEST(PlorixClient, OutcomeTable) {
  const struct {
    const char* name;
    Reply reply;
    int code;
    const char* resultName;
  } cases[] = {
      {"401", FakeHttpHelper::status(401), 3, "eSuccess"},
      {"404", FakeHttpHelper::status(404), 10, "eSuccess"},
      {"503", FakeHttpHelper::status(503), 9, "eSuccess"},
      {"500", FakeHttpHelper::status(500), 4, "eSuccess"},
      {"302", FakeHttpHelper::status(302), 4, "eSuccess"},
      {"HTML 401 page with 200", FakeHttpHelper::ok("<html><body><h1>HTTP Status 401 - x</h1><br></body></html>"), 3, ""},
      {"empty 200", FakeHttpHelper::ok(""), 1, ""},
      {"time-out", FakeHttpHelper::failure(HttpResponseEnum::eTimeout), 4, "eTimeout"},
      {"host", FakeHttpHelper::failure(HttpResponseEnum::eCouldNotResolveHost), 5, "eCouldNotResolveHost"},
      {"proxy", FakeHttpHelper::failure(HttpResponseEnum::eCouldNotResolveProxy), 6, "eCouldNotResolveProxy"},
      {"refused", FakeHttpHelper::failure(HttpResponseEnum::eFailedToConnect), 9, "eFailedToConnect"},
      {"certificate", FakeHttpHelper::failure(HttpResponseEnum::eFailedToValidateServerCert), 12,
       "eFailedToValidateServerCert"},
      {"cancelled", FakeHttpHelper::failure(HttpResponseEnum::eCancelled), 7, "eCancelled"},
      {"other", FakeHttpHelper::failure(HttpResponseEnum::eClientCertificateError), 7, "eClientCertificateError"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpHelper http;
    http.reply(kUrl, c.reply);
    std::map<std::string, DeviceInfo> devices;
    int code = -1;
    LogCapture log;
    EXPECT_FALSE(PlorixClient().fetchDevices(&http, "cc1.example.net", "alice", "s3cret",
                                             DeviceRetrieveCertLevelType::SIGNED_CERT, devices, &code));
    EXPECT_EQ(c.code, code);
    if (*c.resultName) {
      EXPECT_TRUE(log.contains(std::string("HTTP error: ") + c.resultName, NUVLogLevel_Error));
      EXPECT_TRUE(log.contains("Request failed : \"" + std::string(kUrl) + "\"", NUVLogLevel_Error));
    }
    EXPECT_FALSE(PlorixClient().fetchDevices(&http, "cc1.example.net", "alice", "s3cret",
                                             DeviceRetrieveCertLevelType::SIGNED_CERT, devices, nullptr));
  }
}

TEST(PlorixClient, NoHelper) {
  int code = 0;
  std::map<std::string, DeviceInfo> devices;
  LogCapture log;
  EXPECT_FALSE(PlorixClient().fetchDevices(nullptr, "h", "u", "p", DeviceRetrieveCertLevelType::ALL_CERTS,
                                           devices, &code));
  EXPECT_EQ(11, code);
  EXPECT_TRUE(log.contains("fetchDevices() error - no http helper set", NUVLogLevel_Error));
}

TEST(PlorixClient, NullUserAndPasswordCountAsEmpty) {
  FakeHttpHelper http;
  http.reply(kUrl, FakeHttpHelper::ok(kList));
  std::map<std::string, DeviceInfo> devices;
  EXPECT_TRUE(PlorixClient().fetchDevices(&http, "cc1.example.net", nullptr, nullptr,
                                          DeviceRetrieveCertLevelType::ALL_CERTS, devices, nullptr));
  EXPECT_EQ("", http.requests[0].user);
  EXPECT_EQ("", http.requests[0].password);
  EXPECT_EQ("<getDevices><user></user></getDevices>", http.requests[0].body);
}

TEST(DeviceRetrieveCertLevelType, Names) {
  EXPECT_EQ("SIGNED_CERT", DeviceRetrieveCertLevelType::toString(DeviceRetrieveCertLevelType::SIGNED_CERT));
  EXPECT_EQ("SELF_SIGNED_CERT", DeviceRetrieveCertLevelType::toString(DeviceRetrieveCertLevelType::SELF_SIGNED_CERT));
  EXPECT_EQ("ALL_CERTS", DeviceRetrieveCertLevelType::toString(DeviceRetrieveCertLevelType::ALL_CERTS));
  EXPECT_EQ("VERIFICATION_CALLBACK_CERTS",
            DeviceRetrieveCertLevelType::toString(DeviceRetrieveCertLevelType::VERIFICATION_CALLBACK_CERTS));
  LogCapture log;
  EXPECT_EQ("ALL_CERTS", DeviceRetrieveCertLevelType::toString(
                             static_cast<DeviceRetrieveCertLevelType::DeviceRetrieveCertLevel>(7)));
  EXPECT_TRUE(log.contains("Unsupported DeviceRetrieveCertLevel value (7) passed to toString()", NUVLogLevel_Error));
}

TEST(PlorixClient, HostThatIsNoServerAddressIsRefusedWithoutARequest) {
  FakeHttpHelper http;
  std::map<std::string, DeviceInfo> devices;
  int code = 0;
  LogCapture log;
  EXPECT_FALSE(PlorixClient().fetchDevices(&http, "cc1.example.net:1/x?", "alice", "s3cret",
                                           DeviceRetrieveCertLevelType::ALL_CERTS, devices, &code));
  EXPECT_EQ(5, code);  // eCouldNotResolveHost
  EXPECT_TRUE(http.requests.empty());
  EXPECT_EQ("", PlorixClient::generatePlorixUrl("cc1.example.net:1/x?"));
  EXPECT_TRUE(log.contains("Server address [cc1.example.net:1/x?] refused", NUVLogLevel_Error));
}

}  // namespace
