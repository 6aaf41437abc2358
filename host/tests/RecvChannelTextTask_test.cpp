#include "host/tasks/RecvChannelTextTask.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "host/TaskContext.h"
#include "host/TaskImplUtil.h"
#include "host/TaskQueue.h"
#include "host/TaskRegistrar.h"
#include "host/TaskRegistry.h"
#include "host/callcontrol/CallControlWrapper.h"
#include "host/ClientAuthWhitelist.h"
#include "host/ClientManager.h"
#include "host/tasks/SendChannelTextTask.h"
#include "host/tests/fakes/RecordingLog.h"
#include "host/tests/fakes/TemporaryPreferences.h"
#include "host/tests/fakes/Trees.h"

namespace rivez {
namespace {

using testing::RecordingLog;

struct ThrowingTask : TaskImpl {
  void execute() override { throw std::runtime_error("task failed"); }
};

// Answers its request, then fails: the page already has its answer and must not get a second.
struct ThrowingAfterReplyTask : TaskImpl {
  void execute() override {
    TaskImplUtil::replySuccess(getTaskContext());
    throw std::runtime_error("failed after replying");
  }
};

struct Dispatcher {
  RecordingLog log;
  std::shared_ptr<TaskQueue> done = std::make_shared<TaskQueue>();
  std::shared_ptr<TaskRegistry> registry = std::make_shared<TaskRegistry>();
  std::shared_ptr<ClientManager> clients = std::make_shared<ClientManager>();
  std::unique_ptr<ICallControlWrapper> wrapper{CallControlWrapper::create()};
  std::string stderrText;  // what the last dispatch printed on standard error

  Dispatcher() {
    testing::useTemporaryPreferences();
    clients->setLog(&log);
    registry->registerTaskFactory("boom", std::make_shared<TaskFactoryImpl<ThrowingTask>>(), false);
    registry->registerTaskFactory("lateBoom",
                                  std::make_shared<TaskFactoryImpl<ThrowingAfterReplyTask>>(), false);
    TaskRegistrar::registerTasks(registry);
  }

  // Dispatches one text; returns the replies it produced.
  std::vector<ContentTree> dispatch(const std::string& text) {
    auto context = std::make_shared<TaskContext>();
    context->setLog(&log);
    context->setTaskDoneSink(done);
    context->setTaskRegistry(registry);
    context->setClientManager(clients);
    context->setCallControlWrapper(wrapper.get());
    RecvChannelTextTask task;
    task.setMessageString(text);
    task.setContext(context);
    ::testing::internal::CaptureStderr();
    task.execute();
    stderrText = ::testing::internal::GetCapturedStderr();
    std::vector<ContentTree> replies;
    std::shared_ptr<ITask> out;
    while (done->pop(out)) {
      auto send = std::dynamic_pointer_cast<SendChannelTextTask>(out);
      replies.push_back(testing::treeOf(send->getMessageString()));
    }
    return replies;
  }
};

std::string request(const std::string& client, const std::string& name, const std::string& id,
                    const std::string& extra = "") {
  return R"({"kestravaChannelMessage":{"client":)" + client +
         R"(,"kestravaSDKClientMessage":{"name":")" + name + R"(","messageId":")" + id + "\"" +
         extra + "}}}";
}

const std::string kClient = R"({"id":"p-41","type":"Chrome","url":"https://a/","hostname":"a.test"})";

// Whether the site of kClient is on the whitelist when the client first registers.
void whitelistClientSite(bool listed) {
  testing::useTemporaryPreferences();
  if (listed) {
    ClientAuthWhitelist::whitelistSite(L"a.test", nullptr);
  } else {
    ClientAuthWhitelist::unWhitelistSite(L"a.test", nullptr);
  }
}

struct Case {
  const char* name;
  std::string text;
  bool authorise;
  std::string error;  // "-" no reply; "" success; else the error name
  std::string logLine;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DispatchTest : public ::testing::TestWithParam<Case> {};

TEST_P(DispatchTest, RepliesAsTheTableSays) {
  const Case& c = GetParam();
  whitelistClientSite(c.authorise);
  Dispatcher d;
  auto replies = d.dispatch(c.text);
  if (c.error == "-") {
    EXPECT_TRUE(replies.empty());
  } else {
    ASSERT_EQ(replies.size(), 1u);
    const ContentTree& reply = replies[0].get_child("kestravaChannelMessage.kestravaSDKServerMessage");
    EXPECT_EQ(reply.get<std::string>("error", ""), c.error);
  }
  if (!c.logLine.empty()) {
    EXPECT_TRUE(d.log.has(c.logLine)) << c.logLine;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DispatchTest,
    ::testing::Values(
        Case{"NotJson", "{{{", false, "-", "Syntax error. Message discarded."},
        Case{"NoClient",
             R"({"kestravaChannelMessage":{"kestravaSDKClientMessage":{"name":"init","messageId":"1"}}})",
             false, "-", "Syntax error. client not found in message."},
        Case{"EmptyClientId", request(R"({"id":""})", "init", "1"), false, "eSyntaxError",
             "Syntax error. Client.id missing."},
        Case{"NeitherRequestNorConnected", R"({"kestravaChannelMessage":{"client":{"id":"a"}}})",
             false, "-", "Syntax error. SDKClientMessage must be specified."},
        Case{"BothRequestAndConnected",
             R"({"kestravaChannelMessage":{"client":{"id":"a"},"clientConnected":false,"kestravaSDKClientMessage":{"name":"init","messageId":"1"}}})",
             false, "eSyntaxError", "Syntax error. SDKClientMessage and clientConnected are both specified."},
        Case{"EmptyName", request(kClient, "", "1"), false, "eSyntaxError",
             "Syntax error. SDKClientMessage.name empty"},
        Case{"EmptyMessageId", request(kClient, "init", ""), false, "eSyntaxError",
             "Syntax error. SDKClientMessage.messageId empty"},
        Case{"ParseFailedAfterRequestRead", request(kClient, "init", "1", R"(,"bad":1)"), false,
             "eSyntaxError", "Syntax error. Message discarded."},
        Case{"ConnectedTrue", R"({"kestravaChannelMessage":{"client":{"id":"a"},"clientConnected":true}})",
             false, "-", "clientConnected=true not permitted."},
        Case{"ConnectedFalse", R"({"kestravaChannelMessage":{"client":{"id":"a"},"clientConnected":false}})",
             false, "-", ""},
        Case{"UnknownNameBeforeAuthorisation", request(kClient, "nope", "1"), false, "eSyntaxError",
             "Name [nope] not registered."},
        Case{"UnauthorisedRequest", request(kClient, "getCalls", "1"), false, "eNotUserAuthorized",
             "Client unauthorized."},
        Case{"OpenRequestWhileUnauthorised", request(kClient, "getVersion", "1"), false, "", ""},
        Case{"DeniedClientTypeStillGetsVersion",
             request(R"({"id":"z","type":"OtherBrowser"})", "getVersion", "1"), true, "",
             "Unknown client type [OtherBrowser]. Client denied."},
        Case{"DeniedClientType", request(R"({"id":"z","type":"OtherBrowser"})", "hold", "1"), true,
             "eNotUserAuthorized", "Client unauthorized."},
        Case{"AuthorisedRequestReachesItsTask", request(kClient, "hold", "1"), true,
             "eInvalidArgument", "UNEXPECTED missing content"},
        Case{"ThrowingTaskIsAnswered", request(kClient, "boom", "1"), false, "eInvalidState",
             "UNEXPECTED request task threw an exception: task failed"},
        Case{"TaskThrowingAfterItsReplyIsAnsweredOnce", request(kClient, "lateBoom", "1"), false,
             "", "UNEXPECTED request task threw an exception: failed after replying"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A reply echoes the client id, the message id and the name; the browser closes the port on a
// message over 1 MiB. Each is bounded, and one too long to echo is left out of the refusal.
TEST(DispatchLimitsTest, RequestsThatCouldNotBeAnsweredWithinTheLimitAreRefused) {
  const size_t max = RecvChannelTextTask::kMaxIdLength;
  const std::string longest(max, 'i');
  const std::string tooLong(max + 1, 'i');
  // Control characters come back as six characters each: the worst case still fits.
  std::string controls, controlsEscaped;
  for (size_t i = 0; i < max; ++i) {
    controls += '\x01';
    controlsEscaped += "\\u0001";
  }
  struct Case {
    const char* name;
    std::string text;
    std::string error;
    std::string clientId, replyTo, replyName;  // what the reply carries; "-" for absent
    std::string logLine;
  } cases[] = {
      {"ids at the limit are echoed", request(R"({"id":")" + longest + R"("})", "getVersion", longest),
       "", longest, longest, "getVersion", ""},
      {"control characters at the limit are echoed",
       request(R"({"id":"p"})", "getVersion", controlsEscaped), "", "p", controls, "getVersion", ""},
      {"message id too long", request(kClient, "getVersion", tooLong), "eSyntaxError", "p-41", "-",
       "getVersion", "Syntax error. SDKClientMessage.messageId of 1025 bytes exceed the limit of 1024 bytes"},
      {"client id too long", request(R"({"id":")" + tooLong + R"("})", "getVersion", "7"),
       "eSyntaxError", "-", "7", "getVersion",
       "Syntax error. Client.id of 1025 bytes exceed the limit of 1024 bytes"},
      {"name too long", request(kClient, tooLong, "7"), "eSyntaxError", "p-41", "7", "-",
       "Syntax error. SDKClientMessage.name of 1025 bytes exceed the limit of 1024 bytes"},
      {"whole text too long",
       request(kClient, "getVersion", "7", R"(,"content":{"pad":")" + std::string(70000, 'x') + R"("})"),
       "eSyntaxError", "p-41", "7", "getVersion", ""},
      {"too long and malformed besides",
       request(kClient, "getVersion", tooLong, R"(,"bad":1)"), "eSyntaxError", "p-41", "-", "getVersion",
       "Syntax error. Message discarded."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dispatcher d;
    auto replies = d.dispatch(c.text);
    ASSERT_EQ(replies.size(), 1u);
    const ContentTree& m = replies[0].get_child("kestravaChannelMessage");
    EXPECT_EQ(m.get<std::string>("kestravaSDKServerMessage.error", ""), c.error);
    EXPECT_EQ(m.get<std::string>("client.id", "-"), c.clientId);
    EXPECT_EQ(m.get<std::string>("kestravaSDKServerMessage.replyToMessageId", "-"), c.replyTo);
    EXPECT_EQ(m.get<std::string>("kestravaSDKServerMessage.name", "-"), c.replyName);
    if (!c.logLine.empty()) {
      EXPECT_TRUE(d.log.has(c.logLine)) << c.logLine;
    }
    if (!c.error.empty()) {
      EXPECT_EQ(d.clients->getClientCount(), 0u) << "a refused client is not registered";
    }
  }
  Dispatcher d;
  d.dispatch(request(kClient, "getVersion", "7", R"(,"content":{"pad":")" + std::string(70000, 'x') + R"("})"));
  EXPECT_TRUE(d.log.anyContains(" bytes exceed the limit of 65536 bytes"));
  EXPECT_EQ(d.stderrText, "") << "a text refused for its length is not dumped";
}

// A byte that is not UTF-8 costs the page no answer: it reads as U+FFFD and is echoed so.
TEST(DispatchTest, BytesThatAreNotUtf8AreAnsweredWithReplacementCharacters) {
  for (const std::string& id : {std::string("a\xFF") + "b", std::string("a\xE4\xB8") + "b"}) {
    SCOPED_TRACE(id);
    Dispatcher d;
    auto replies = d.dispatch(request(kClient, "getVersion", id));
    ASSERT_EQ(replies.size(), 1u);
    const ContentTree& reply = replies[0].get_child("kestravaChannelMessage.kestravaSDKServerMessage");
    EXPECT_EQ(reply.get<std::string>("replyToMessageId"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(reply.get<std::string>("error", ""), "");
  }
}

// In the terminal a line that cannot be answered says why on standard error, in one line.
TEST(DispatchTest, TextsThatCannotBeAnsweredSayWhyOnStandardError) {
  struct Case {
    std::string text;
    std::string line;
  } cases[] = {
      {"{{{", "Not answered: Syntax error. Message discarded: not JSON: stopped at character 2 of 3 (unexpected '{')\n"},
      {R"({"other":{}})", "Not answered: Syntax error. Message discarded: no kestravaChannelMessage\n"},
      {R"({"kestravaChannelMessage":{"client":{"id":"a"},"x":1}})",
       "Not answered: Syntax error. Message discarded: kestravaChannelMessage holds unexpected or repeated members\n"},
      {R"({"kestravaChannelMessage":{"kestravaSDKClientMessage":{"name":"init","messageId":"1"}}})",
       "Not answered: Syntax error. client not found in message.\n"},
      {R"({"kestravaChannelMessage":{"client":{"id":"a"}}})",
       "Not answered: Syntax error. SDKClientMessage must be specified.\n"},
      {R"({"kestravaChannelMessage":{"client":{"id":"a"},"clientConnected":true}})",
       "Not answered: clientConnected=true not permitted.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Dispatcher d;
    EXPECT_TRUE(d.dispatch(c.text).empty());
    const size_t at = d.stderrText.find("Not answered: ");
    ASSERT_NE(at, std::string::npos) << d.stderrText;
    EXPECT_EQ(d.stderrText.compare(at, c.line.size(), c.line), 0) << d.stderrText;
    EXPECT_EQ(d.stderrText.find("Not answered: ", at + 1), std::string::npos);
  }
  Dispatcher d;
  d.dispatch(request(kClient, "nope", "1"));
  EXPECT_EQ(d.stderrText.find("Not answered"), std::string::npos) << "an answered refusal says nothing";
}

TEST(DispatchSequenceTest, ClientTakingAnotherPagesIdIsRejected) {
  Dispatcher d;
  EXPECT_EQ(d.dispatch(request(kClient, "init", "1")).size(), 1u);
  auto replies = d.dispatch(request(R"({"id":"p-41","url":"https://evil/"})", "init", "2"));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].get<std::string>(
                "kestravaChannelMessage.kestravaSDKServerMessage.error"),
            "eNotUserAuthorized");
  EXPECT_TRUE(d.log.has("Client rejected. Ignore message."));
}

TEST(DispatchSequenceTest, GoodbyeUnregistersTheClient) {
  whitelistClientSite(true);
  Dispatcher d;
  d.dispatch(request(kClient, "init", "1"));
  whitelistClientSite(false);
  EXPECT_EQ(d.clients->getAuthorizedClientIds(), std::vector<std::string>{"p-41"});
  d.dispatch(R"({"kestravaChannelMessage":{"client":)" + kClient + R"(,"clientConnected":false}})");
  EXPECT_TRUE(d.clients->getAuthorizedClientIds().empty());
}

TEST(DispatchSequenceTest, GoodbyeNamingAnotherPageIsIgnored) {
  whitelistClientSite(true);
  Dispatcher d;
  d.dispatch(request(kClient, "init", "1"));
  whitelistClientSite(false);
  for (const char* goodbye :
       {R"({"kestravaChannelMessage":{"client":{"id":"p-41"},"clientConnected":false}})",
        R"({"kestravaChannelMessage":{"client":{"id":"p-41","url":"https://a/","hostname":"b.test"},"clientConnected":false}})"}) {
    SCOPED_TRACE(goodbye);
    d.dispatch(goodbye);
    EXPECT_EQ(d.clients->getAuthorizedClientIds(), std::vector<std::string>{"p-41"});
  }
  EXPECT_TRUE(d.log.anyContains("Unregister notice for id=[p-41] does not match the registered client"));
}

TEST(DispatchSequenceTest, WiringFaultsDropTheText) {
  RecvChannelTextTask task;
  task.setMessageString(request(kClient, "init", "1"));
  task.execute();  // no context: nothing happens
  RecordingLog log;
  auto context = std::make_shared<TaskContext>();
  context->setLog(&log);
  task.setContext(context);
  task.execute();
  EXPECT_TRUE(log.has("UNEXPECTED RecvChannelTextTask::execute context contains no ClientManager. Unable to process incoming text."));
  context->setClientManager(std::make_shared<ClientManager>());
  task.execute();
  EXPECT_TRUE(log.has("UNEXPECTED RecvChannelTextTask::execute context contains no TaskRegistry. Unable to process incoming text."));
}

}  // namespace
}  // namespace rivez
