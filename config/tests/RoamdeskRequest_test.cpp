#include "config/RoamdeskRequest.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "callcontrol/tests/fakes/LogCapture.h"
#include "config/StringUtil.h"
#include "config/tests/fakes/FakeHttpHelper.h"

namespace {

using namespace nuv::ecc;
typedef RoamdeskFailureCodeEnum Code;
typedef std::vector<std::string> Strings;

const char kUrl[] = "https://cc1.example.net:8443/roamdeskservice/RoamdeskServiceServlet";
const char kPlainUrl[] = "http://cc1.example.net:8080/roamdeskservice/RoamdeskServiceServlet";
const char kAppInfo[] = "<appInfo><appID>alice</appID><appCertificate>pa&amp;ss</appCertificate></appInfo>";

std::string formBody(const std::string& document) { return "xml=" + urlEncode(document); }

class RoamdeskRequestTest : public testing::Test {
 protected:
  void SetUp() override { http_.reply(kUrl, FakeHttpHelper::ok("<response><success/></response>")); }
  FakeHttpHelper http_;
};

TEST_F(RoamdeskRequestTest, LoginDocument) {
  RoamdeskRequest request(&http_);
  LogCapture log;
  EXPECT_EQ(Code::eNoError, request.roamdeskLogin("alice", "pa&ss", "cc1.example.net", "D1", "P1", true));
  ASSERT_EQ(1u, http_.requests.size());
  const auto& sent = http_.requests[0];
  EXPECT_EQ("POST", sent.method);
  EXPECT_EQ(kUrl, sent.url);
  EXPECT_EQ("", sent.user);
  EXPECT_EQ("", sent.password);
  EXPECT_TRUE(sent.headers.empty());
  EXPECT_EQ(formBody(std::string("<request>") + kAppInfo +
                     "<login><deviceName>D1</deviceName><userID>alice</userID>"
                     "<deviceProfile>P1</deviceProfile>"
                     "<exclusiveDuration><indefinite/></exclusiveDuration></login></request>"),
            sent.body);
  EXPECT_TRUE(log.contains("roamdeskLogin(cc1.example.net, D1, P1, 1)", NUVLogLevel_Info));
  EXPECT_EQ(0u, log.count("pa&ss"));
  EXPECT_EQ(0u, log.count("appCertificate"));
}

TEST_F(RoamdeskRequestTest, OtherDocuments) {
  const std::string device = "<deviceName>D&lt;1</deviceName>";
  const std::string user = "<userID>alice</userID>";
  struct Case {
    const char* name;
    std::function<Code::RoamdeskFailureCode(RoamdeskRequest&)> run;
    std::string document;
    const char* logLine;
  } cases[] = {
      {"logout", [](RoamdeskRequest& r) { return r.roamdeskLogout("alice", "pa&ss", "cc1.example.net", "D<1", true); },
       std::string("<request>") + kAppInfo + "<logout>" + device + "</logout></request>",
       "roamdeskLogout(cc1.example.net, D<1)"},
      {"user on device",
       [](RoamdeskRequest& r) {
         std::string name;
         return r.getRoamdeskUsername("alice", "pa&ss", "cc1.example.net", "D<1", true, name);
       },
       std::string("<query>") + kAppInfo + "<deviceUserQuery>" + device + "</deviceUserQuery></query>",
       "getRoamdeskUsername(cc1.example.net, D<1)"},
      {"devices of user",
       [](RoamdeskRequest& r) {
         Strings names;
         return r.roamdeskUserDevicesQuery("alice", "pa&ss", "cc1.example.net", true, names);
       },
       std::string("<query>") + kAppInfo + "<userDevicesQuery>" + user + "</userDevicesQuery></query>",
       "roamdeskUserDevicesQuery(cc1.example.net)"},
      {"profiles of user",
       [](RoamdeskRequest& r) {
         Strings names;
         return r.roamdeskDeviceProfileQuery("alice", "pa&ss", "cc1.example.net", true, names);
       },
       std::string("<query>") + kAppInfo + "<deviceProfileQuery>" + user + "</deviceProfileQuery></query>",
       "roamdeskDeviceProfileQuery(cc1.example.net)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpHelper http;
    http.reply(kUrl, FakeHttpHelper::ok("<response><success/></response>"));
    RoamdeskRequest request(&http);
    LogCapture log;
    EXPECT_EQ(Code::eNoError, c.run(request));
    ASSERT_EQ(1u, http.requests.size());
    EXPECT_EQ(formBody(c.document), http.requests[0].body);
    EXPECT_TRUE(log.contains(c.logLine, NUVLogLevel_Info));
    EXPECT_EQ(0u, log.count("pa&ss"));
  }
}

TEST_F(RoamdeskRequestTest, BuildingBlocks) {
  RoamdeskRequest request(&http_);
  request.setCredentials("a<b", "p'w");
  EXPECT_EQ("<appID>a&lt;b</appID>", request.getAppUserId());
  EXPECT_EQ("<appCertificate>p&apos;w</appCertificate>", request.getAppUserPassword());
  EXPECT_EQ("<appInfo><appID>a&lt;b</appID><appCertificate>p&apos;w</appCertificate></appInfo>", request.getAppInfo());
  request.setExclusiveDuration(-1);
  EXPECT_EQ("<exclusiveDuration><indefinite/></exclusiveDuration>", request.getExclusiveDuration());
  request.setExclusiveDuration(30);
  EXPECT_EQ("<exclusiveDuration><time>30</time></exclusiveDuration>", request.getExclusiveDuration());
  request.setUserRoamdeskDeviceProfile("P\"1");
  EXPECT_EQ("<deviceProfile>P&quot;1</deviceProfile>", request.getUserRoamdeskDeviceProfile());
  request.setUserId("u");
  EXPECT_EQ("<userID>u</userID>", request.getUserId());
  request.setDeviceName("d");
  EXPECT_EQ("<deviceName>d</deviceName>", request.getDeviceName());

  EXPECT_EQ("", request.getRoamdeskUrl());
  request.setRoamdeskUrl("cc1.example.net", true);
  EXPECT_EQ(kUrl, request.getRoamdeskUrl());
  request.setRoamdeskUrl("", false);
  EXPECT_EQ(kUrl, request.getRoamdeskUrl());
  request.setRoamdeskUrl("cc1.example.net", false);
  LogCapture log;
  EXPECT_EQ(kPlainUrl, request.getRoamdeskUrl());
  EXPECT_TRUE(log.contains(std::string("getRoamdeskUrl() = ") + kPlainUrl, NUVLogLevel_Info));

  request.setRequestXml("<a b/>");
  EXPECT_EQ("xml=%3Ca%20b%2F%3E", request.getRequestData());
  request.setRequestXml("");
  EXPECT_EQ("xml=%3Ca%20b%2F%3E", request.getRequestData());
}

TEST_F(RoamdeskRequestTest, PlainHttpIsRefusedUnlessAllowed) {
  FakeHttpHelper http;
  http.reply(kPlainUrl, FakeHttpHelper::ok("<response><success/></response>"));
  {
    RoamdeskRequest request(&http);
    ASSERT_FALSE(request.getAllowPlainHttp());
    LogCapture log;
    EXPECT_EQ(Code::eCouldNotConnect, request.roamdeskLogin("alice", "pw", "cc1.example.net", "D1", "P1", false));
    EXPECT_TRUE(http.requests.empty());
    EXPECT_TRUE(log.contains("Refusing to send a Roamdesk request to cc1.example.net over plain HTTP", NUVLogLevel_Error));
  }
  {
    RoamdeskRequest request(&http);
    request.setAllowPlainHttp(true);
    LogCapture log;
    Strings names;
    EXPECT_EQ(Code::eNoError, request.roamdeskUserDevicesQuery("alice", "pw", "cc1.example.net", false, names));
    ASSERT_EQ(1u, http.requests.size());
    EXPECT_EQ(kPlainUrl, http.requests[0].url);
    EXPECT_TRUE(log.contains("Sending a Roamdesk request to cc1.example.net over plain HTTP", NUVLogLevel_Warning));
  }
  setenv(RoamdeskRequest::ALLOW_PLAIN_HTTP_SETTING, "1", 1);
  EXPECT_TRUE(RoamdeskRequest(&http).getAllowPlainHttp());
  setenv(RoamdeskRequest::ALLOW_PLAIN_HTTP_SETTING, "yes", 1);
  EXPECT_FALSE(RoamdeskRequest(&http).getAllowPlainHttp());
  unsetenv(RoamdeskRequest::ALLOW_PLAIN_HTTP_SETTING);
}

TEST_F(RoamdeskRequestTest, HostThatIsNoServerAddressGetsNoRequest) {
  FakeHttpHelper http;
  RoamdeskRequest request(&http);
  LogCapture log;
  EXPECT_EQ(Code::eCouldNotConnect, request.roamdeskLogin("alice", "pw", "cc1.example.net/x?", "D1", "P1", true));
  EXPECT_TRUE(http.requests.empty());
  EXPECT_TRUE(log.contains("Server address [cc1.example.net/x?] refused", NUVLogLevel_Error));
}

TEST_F(RoamdeskRequestTest, TransferOutcomes) {
  const struct {
    FakeHttpHelper::Reply reply;
    Code::RoamdeskFailureCode result;
  } cases[] = {
      {FakeHttpHelper::failure(HttpResponseEnum::eTimeout), Code::eTimeout},
      {FakeHttpHelper::failure(HttpResponseEnum::eFailedToConnect), Code::eUnknownFailure},
      {FakeHttpHelper::failure(HttpResponseEnum::eFailedToValidateServerCert), Code::eUnknownFailure},
      {FakeHttpHelper::status(500, "<response><success/></response>"), Code::eNoError},  // status not examined
      {FakeHttpHelper::status(500, "<html><body>Internal error<br></body></html>"), Code::eUnknownFailure},
      {FakeHttpHelper::status(500, "<html><body>Internal error</body></html>"), Code::eXmlParseFailure},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(HttpResponseEnum::toString(c.reply.result) + c.reply.body);
    FakeHttpHelper http;
    http.reply(kUrl, c.reply);
    RoamdeskRequest request(&http);
    EXPECT_EQ(c.result, request.roamdeskLogout("alice", "pw", "cc1.example.net", "D1", true));
  }
  LogCapture log;
  EXPECT_EQ(Code::eNoHttpHelperConfigured,
            RoamdeskRequest(nullptr).roamdeskLogout("alice", "pw", "cc1.example.net", "D1", true));
  EXPECT_TRUE(log.contains("performRequest() failed - http helper not set", NUVLogLevel_Error));
  FakeHttpHelper http;
  EXPECT_EQ(Code::eUnknownFailure, RoamdeskRequest(&http).roamdeskLogout("alice", "pw", "", "D1", true));
  EXPECT_TRUE(http.requests.empty());
}

TEST(RoamdeskReply, DecodeTable) {
  const struct {
    const char* name;
    const char* reply;
    Code::RoamdeskFailureCode result;
    const char* userName;  // "?" when left as it was
    Strings names;
  } cases[] = {
      {"success", "<response><success/></response>", Code::eNoError, "?", {"old"}},
      {"failure 2", "<response><failure><error code=\"2\"/></failure></response>", Code::eCredentialsRejected, "?", {"old"}},
      {"failure 3", "<response><failure><error code='3'>bad</error></failure></response>", Code::eCredentialsRejected, "?", {"old"}},
      {"failure 4", "<response><failure><error code='4'/></failure></response>", Code::eCredentialsRejected, "?", {"old"}},
      {"failure 23", "<response><failure><error code='23'/></failure></response>", Code::eCredentialsRejected, "?", {"old"}},
      {"failure 11", "<response><failure><error code='11'/></failure></response>", Code::eDeviceDoesNotExist, "?", {"old"}},
      {"failure 12", "<response><failure><error code='12'/></failure></response>", Code::eProfileDoesNotExist, "?", {"old"}},
      {"failure 19", "<response><failure><error code='19'/></failure></response>", Code::eUserNotLoggedIn, "?", {"old"}},
      {"failure 99", "<response><failure><error code='99'/></failure></response>", Code::eUnknownFailure, "?", {"old"}},
      {"failure without error", "<response><failure/></response>", Code::eUnknownFailure, "?", {"old"}},
      {"user on device", "<response><deviceUserResults><device><userID>bob</userID></device></deviceUserResults></response>",
       Code::eNoError, "bob", {"old"}},
      {"nobody on device", "<response><deviceUserResults><device><none/></device></deviceUserResults></response>",
       Code::eNoError, "", {"old"}},
      {"no such device", "<response><deviceUserResults><device><doesNotExist/></device></deviceUserResults></response>",
       Code::eDeviceDoesNotExist, "?", {"old"}},
      {"device results without device", "<response><deviceUserResults/></response>", Code::eUnknownFailure, "?", {"old"}},
      {"devices of user",
       "<response><userDevicesResults><user><deviceName>D1</deviceName><deviceName>D2</deviceName></user>"
       "</userDevicesResults></response>",
       Code::eNoError, "?", {"D2", "D1", "old"}},
      {"no devices", "<response><userDevicesResults><user><none/></user></userDevicesResults></response>",
       Code::eNoError, "?", {"old"}},
      {"devices without user, profiles decide",
       "<response><userDevicesResults/><deviceProfileResults><user><deviceProfile>"
       "<deviceProfileName>P1</deviceProfileName></deviceProfile></user></deviceProfileResults></response>",
       Code::eNoError, "?", {"P1", "old"}},
      {"devices without user alone", "<response><userDevicesResults><user/></userDevicesResults></response>",
       Code::eUnknownFailure, "?", {"old"}},
      {"profiles",
       "<response><deviceProfileResults><user><deviceProfile><deviceProfileName>P1</deviceProfileName>"
       "</deviceProfile><deviceProfile/><deviceProfile><deviceProfileName>P2</deviceProfileName></deviceProfile>"
       "</user></deviceProfileResults></response>",
       Code::eNoError, "?", {"P2", "P1", "old"}},
      {"no profiles", "<response><deviceProfileResults><user><none/></user></deviceProfileResults></response>",
       Code::eNoError, "?", {"old"}},
      {"profiles without user", "<response><deviceProfileResults/></response>", Code::eUnknownFailure, "?", {"old"}},
      {"success wins over failure", "<response><failure/><success/></response>", Code::eNoError, "?", {"old"}},
      {"nothing known", "<response><other/></response>", Code::eUnknownFailure, "?", {"old"}},
      {"empty response", "<response/>", Code::eUnknownFailure, "?", {"old"}},
      {"other root", "<html><body/></html>", Code::eXmlParseFailure, "?", {"old"}},
      {"not XML", "Service Unavailable", Code::eUnknownFailure, "?", {"old"}},
      {"empty", "", Code::eUnknownFailure, "?", {"old"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = "?";
    Strings names{"old"};
    EXPECT_EQ(c.result, RoamdeskRequest::decodeResponse(c.reply, name, names));
    EXPECT_EQ(c.userName, name);
    EXPECT_EQ(c.names, names);
  }
}

TEST(RoamdeskReply, DecodeLogLines) {
  std::string name;
  Strings names;
  LogCapture log;
  RoamdeskRequest::decodeResponse("nope", name, names);
  EXPECT_TRUE(log.contains("xmlReadMemory() failed", NUVLogLevel_Error));
  RoamdeskRequest::decodeResponse("<error/>", name, names);
  EXPECT_TRUE(log.contains("xmlDocGetRootElement() root node not recognised. Expected: \"response\" : Actual: \"error\"",
                           NUVLogLevel_Error));
}

}  // namespace
