// Roamdesk requests against the recording server: the exact form bodies, checked against
// Python's urllib.parse.quote, and the refusal of plain HTTP.

#include "config/RoamdeskRequest.h"

#include <unistd.h>

#include <functional>

#include "config/tests/peers/PeerSupport.h"

namespace {

using namespace nuv::ecc;
using configpeers::LogWatch;
using configpeers::RecordingServerTest;
// Scoped alias: the enum sits inside RoamdeskFailureCodeEnum, so values read Code::eNoError and
// the value type is Code::RoamdeskFailureCode.
typedef RoamdeskFailureCodeEnum Code;
typedef std::vector<std::string> Strings;

const char kServlet[] = "/roamdeskservice/RoamdeskServiceServlet";
// Holds a space and an ampersand on purpose: the ampersand has to be escaped twice, first as XML
// text and then for the form body, and the space once. A client that skips or swaps a step yields
// a different body.
const char kPassword[] = "Pw-7fQ2 s&cret";
// The documents as the service expects them, with the password escaped as XML text.
const char kAppInfo[] = "<appInfo><appID>alice</appID><appCertificate>Pw-7fQ2 s&amp;cret</appCertificate></appInfo>";

// The system's Python (the one scripts/install-deps installs), else the first in PATH.
std::string python() {
  // An empty result means that neither place has Python; SetUp and pythonFormBody both test for
  // that.
  return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : peers::findProgram("python3");
}

// "xml=" followed by the document as Python's urllib.parse.quote(doc, safe="-._~") writes it.
std::string pythonFormBody(const std::string& document) {
  // The :: is needed because the local variable hides the function of the same name.
  const std::string python = ::python();
  // No request body can equal this text, so a comparison without Python fails with a readable
  // reason.
  if (python.empty()) return "python3 missing";
  std::string out;
  // The script quotes bytes, not characters, so "ü" in UTF-8 becomes %C3%BC. Passing safe='-._~'
  // also drops "/" from quote's default safe set, so "/" becomes %2F, and a space becomes %20
  // rather than "+".
  peers::runTool({python, "-c",
                  "import sys, urllib.parse\n"
                  "sys.stdout.write(urllib.parse.quote(sys.stdin.buffer.read(), safe='-._~'))"},
                 document, out);
  return "xml=" + out;
}

// Wraps a body as an XML reply, leaving the other fields of HttpReply at their defaults.
peers::HttpReply xml(const std::string& body) {
  peers::HttpReply reply;
  reply.headers.push_back({"Content-Type", "text/xml"});
  reply.body = body;
  return reply;
}

// Adds one condition to the recording-server fixture: the tests are skipped where the reference
// encoder, Python, is not available.
class RoamdeskRequestPeerTest : public RecordingServerTest {
 protected:
  void SetUp() override {
    RecordingServerTest::SetUp();
    // A skip or fatal failure in the base SetUp merely returns from that function, so it has to be
    // checked here before going on.
    if (IsSkipped() || HasFatalFailure()) return;
    if (python().empty()) GTEST_SKIP() << "python3 not installed";
  }
};

// Runs five operations one after the other against one server and compares each request, byte for
// byte, with a body that Python encoded independently.
TEST_F(RoamdeskRequestPeerTest, FormBodiesOfEveryOperation) {
  auto server = startServer(true);
  std::string reply = "<response><success/></response>";
  // The handler captures reply by reference: assigning to it in the loop changes what the next
  // request is answered with, without a new route.
  server->route(kServlet, [&reply](const peers::HttpRequest&) { return xml(reply); });

  // One operation: the call to make, the XML document it should send before encoding, and the
  // server's answer to it.
  struct Case {
    const char* name;
    std::function<Code::RoamdeskFailureCode(RoamdeskRequest&)> run;
    std::string document;
    const char* reply;
  };
  // These two results are written through the lambdas' reference captures, so they have to be
  // declared before the table and outlive it.
  std::string loggedIn;
  Strings names;
  const Case cases[] = {
      {"login",
       [](RoamdeskRequest& r) { return r.roamdeskLogin("alice", kPassword, "127.0.0.2", "QNT-Zürich 1", "Profile <A>", true); },
       std::string("<request>") + kAppInfo +
           "<login><deviceName>QNT-Zürich 1</deviceName><userID>alice</userID>"
           "<deviceProfile>Profile &lt;A&gt;</deviceProfile>"
           "<exclusiveDuration><indefinite/></exclusiveDuration></login></request>",
       "<response><success/></response>"},
      {"logout",
       [](RoamdeskRequest& r) { return r.roamdeskLogout("alice", kPassword, "127.0.0.2", "D1", true); },
       std::string("<request>") + kAppInfo + "<logout><deviceName>D1</deviceName></logout></request>",
       "<response><success/></response>"},
      {"user on device",
       [&loggedIn](RoamdeskRequest& r) {
         return r.getRoamdeskUsername("alice", kPassword, "127.0.0.2", "D1", true, loggedIn);
       },
       std::string("<query>") + kAppInfo + "<deviceUserQuery><deviceName>D1</deviceName></deviceUserQuery></query>",
       "<response><deviceUserResults><device><userID>bob</userID></device></deviceUserResults></response>"},
      {"devices of user",
       [&names](RoamdeskRequest& r) { return r.roamdeskUserDevicesQuery("alice", kPassword, "127.0.0.2", true, names); },
       std::string("<query>") + kAppInfo + "<userDevicesQuery><userID>alice</userID></userDevicesQuery></query>",
       "<response><userDevicesResults><user><deviceName>D1</deviceName><deviceName>D2</deviceName></user>"
       "</userDevicesResults></response>"},
      {"profiles of user",
       [&names](RoamdeskRequest& r) { return r.roamdeskDeviceProfileQuery("alice", kPassword, "127.0.0.2", true, names); },
       std::string("<query>") + kAppInfo + "<deviceProfileQuery><userID>alice</userID></deviceProfileQuery></query>",
       "<response><failure><error code=\"12\"/></failure></response>"},
  };
  // Parallel to cases by index: a new case needs its expected code at the same position. The last
  // one maps the server's error code 12 to eProfileDoesNotExist.
  const Code::RoamdeskFailureCode expected[] = {Code::eNoError, Code::eNoError, Code::eNoError, Code::eNoError,
                                                Code::eProfileDoesNotExist};
  // Created before the first request so that the log checks after the loop cover all five
  // operations.
  LogWatch log;
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    reply = c.reply;
    // A new request object for each case, so nothing left over from one operation can influence
    // the next.
    RoamdeskRequest request(&http_);
    EXPECT_EQ(expected[i], c.run(request));
    const auto requests = server->requests();
    // The server keeps the requests of earlier cases, so case i must bring the total to i + 1: one
    // request for each operation, with no retry. It is an ASSERT because back() on an empty list
    // is undefined.
    ASSERT_EQ(i + 1, requests.size());
    const auto& r = requests.back();
    EXPECT_EQ("POST /roamdeskservice/RoamdeskServiceServlet HTTP/1.1", r.requestLine);
    EXPECT_EQ("127.0.0.2:8443", r.headers.at("host"));
    EXPECT_EQ("application/x-www-form-urlencoded", r.headers.at("content-type"));
    // The credentials travel inside the XML document, not in an HTTP authentication header.
    EXPECT_EQ(0u, r.headers.count("authorization"));
    EXPECT_EQ(pythonFormBody(c.document), r.body);
  }
  EXPECT_EQ("bob", loggedIn);
  // The server listed D1 before D2, so the expected result is in reverse order. The failed profile
  // query afterwards was given the same vector, so this also shows that a failure leaves the list
  // as it was.
  EXPECT_EQ((Strings{"D2", "D1"}), names);
  EXPECT_EQ(std::vector<std::string>{}, log.linesShowing(kPassword, "alice"));
  EXPECT_FALSE(log.capture().contains("<appInfo>"));
  // The encoded body must stay out of the log as well: "<" is written as %3C, so each body starts
  // with this text.
  EXPECT_FALSE(log.capture().contains("xml=%3C"));
}

// Two requests to a server without TLS: the first with the default setting, the second after the
// setting has been switched on.
TEST_F(RoamdeskRequestPeerTest, PlainHttpOnlyWhenTheSettingAllowsIt) {
  auto server = startServer(false);
  server->route(kServlet, [](const peers::HttpRequest&) { return xml("<response><success/></response>"); });
  LogWatch log;
  {
    RoamdeskRequest request(&http_);
    EXPECT_EQ(Code::eCouldNotConnect, request.roamdeskLogin("alice", kPassword, "127.0.0.2", "D1", "P1", false));
    // Refusal has to come before anything is sent; an error reported after the request went out
    // would have exposed the password already.
    EXPECT_TRUE(server->requests().empty());
    EXPECT_TRUE(log.capture().contains("Refusing to send a Roamdesk request to 127.0.0.2 over plain HTTP",
                                       NUVLogLevel_Error));
  }
  {
    RoamdeskRequest request(&http_);
    // The setting belongs to the request object, which is why the refused attempt above uses an
    // object of its own.
    request.setAllowPlainHttp(true);
    EXPECT_EQ(Code::eNoError, request.roamdeskLogout("alice", kPassword, "127.0.0.2", "D1", false));
    const auto requests = server->requests();
    // One request in total, so the refused login has not reached the server late either.
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("127.0.0.2:8080", requests[0].headers.at("host"));
    EXPECT_EQ(pythonFormBody(std::string("<request>") + kAppInfo +
                             "<logout><deviceName>D1</deviceName></logout></request>"),
              requests[0].body);
    EXPECT_TRUE(log.capture().contains("Sending a Roamdesk request to 127.0.0.2 over plain HTTP", NUVLogLevel_Warning));
  }
  EXPECT_EQ(std::vector<std::string>{}, log.linesShowing(kPassword, "alice"));
}

TEST_F(RoamdeskRequestPeerTest, SilentServerTimesOut) {
  auto server = startServer(true);
  server->route(kServlet, [](const peers::HttpRequest&) {
    peers::HttpReply reply;
    // The server takes the request but sends no answer, so the call can end by the client's own
    // time limit alone.
    reply.silent = true;
    return reply;
  });
  // Has to be set before the call; the small values keep the wait on the silent server short.
  http_.setTimeouts(1000, 1500);
  RoamdeskRequest request(&http_);
  EXPECT_EQ(Code::eTimeout, request.roamdeskLogout("alice", kPassword, "127.0.0.2", "D1", true));
}

}  // namespace
