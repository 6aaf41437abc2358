#include "host/JSONParse.h"

#include <gtest/gtest.h>

#include <boost/logic/tribool_io.hpp>

#include "host/ChannelTextRedaction.h"
#include "host/JSONDepth.h"
#include "host/JSONHack.h"
#include "host/tests/fakes/RecordingLog.h"

namespace rivez {
namespace {

using testing::RecordingLog;

const char kFailed[] = "Failed parsing SDK client message";

struct ParseCase {
  const char* name;
  std::string text;
  bool ok;
  bool hasMessage;
  std::vector<std::string> expectedLines;  // each must be in the log
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class JSONParseAcceptanceTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(JSONParseAcceptanceTest, AcceptsOrRefusesWithItsLogLines) {
  const ParseCase& c = GetParam();
  RecordingLog log;
  JSONParse codec;
  codec.setLog(&log);
  std::shared_ptr<ChannelClientMessage> out;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(codec.parseChannelClientMessage(c.text, out), c.ok);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(out != nullptr, c.hasMessage);
  for (const std::string& line : c.expectedLines) EXPECT_TRUE(log.has(line)) << line;
}

const std::string kClient = R"("client":{"id":"a"})";

INSTANTIATE_TEST_SUITE_P(
    Table, JSONParseAcceptanceTest,
    ::testing::Values(
        ParseCase{"EmptyEnvelope", R"({"kestravaChannelMessage":{}})", true, true, {}},
        ParseCase{"ConnectedFalse",
                  R"({"kestravaChannelMessage":{)" + kClient + R"(,"clientConnected":false}})",
                  true, true, {}},
        ParseCase{"ConnectedFalseAsString",
                  R"({"kestravaChannelMessage":{)" + kClient + R"(,"clientConnected":"false"}})",
                  true, true, {}},
        ParseCase{"ConnectedZeroFails",
                  R"({"kestravaChannelMessage":{)" + kClient + R"(,"clientConnected":0}})",
                  false, true, {}},
        ParseCase{"ExtraTopLevelMember", R"({"kestravaChannelMessage":{},"x":1})", false, true,
                  {"Syntax error: unknown message=x"}},
        ParseCase{"NoEnvelope", R"({"other":{}})", false, false,
                  {"Syntax error: unknown message=other"}},
        ParseCase{"TwoEnvelopes", R"({"kestravaChannelMessage":{},"kestravaChannelMessage":{}})",
                  false, true, {}},
        ParseCase{"NotJson", "not json", false, false, {}},
        ParseCase{"UnknownClientKeyIgnored",
                  R"({"kestravaChannelMessage":{"client":{"id":"a","colour":"red"}}})", true, true,
                  {}},
        ParseCase{"UnknownRequestKey",
                  R"({"kestravaChannelMessage":{"kestravaSDKClientMessage":{"name":"x","messageId":"1","extra":1}}})",
                  false, true, {"Invalid argument: unexpected key [extra]", kFailed}},
        ParseCase{"RequestNameTwice",
                  R"({"kestravaChannelMessage":{"kestravaSDKClientMessage":{"name":"x","name":"y","messageId":"1"}}})",
                  false, true, {"Invalid argument: Duplicate key [name]", kFailed}},
        ParseCase{"RequestNameObject",
                  R"({"kestravaChannelMessage":{"kestravaSDKClientMessage":{"name":{"a":1},"messageId":"1"}}})",
                  false, true,
                  {"Invalid argument: Expecting string, found object.", "Invalid argument [name]",
                   kFailed}},
        ParseCase{"EnvelopeKeyTwice",
                  R"({"kestravaChannelMessage":{"client":{"id":"a"},"client":{"id":"b"}}})", false,
                  true, {"Invalid argument: Duplicate key [client]", kFailed}},
        ParseCase{"EnvelopeUnknownKey", R"({"kestravaChannelMessage":{"zzz":1}})", false, true,
                  {"Invalid argument: unexpected key [zzz]", kFailed}},
        ParseCase{"EnvelopeIsText", R"({"kestravaChannelMessage":"text"})", false, true,
                  {"Invalid argument: unexpected arguments", kFailed}},
        ParseCase{"EnvelopeIsEmptyArray", R"({"kestravaChannelMessage":[]})", true, true, {}},
        ParseCase{"EnvelopeIsArray", R"({"kestravaChannelMessage":[1]})", false, true,
                  {"Invalid argument: unexpected arguments", kFailed}},
        ParseCase{"ClientDuplicateKey",
                  R"({"kestravaChannelMessage":{"client":{"id":"a","id":"b"}}})", false, true,
                  {"Invalid argument: Duplicate key [id]"}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

std::shared_ptr<ChannelClientMessage> parse(const std::string& text, RecordingLog* log = nullptr) {
  JSONParse codec;
  codec.setLog(log);
  std::shared_ptr<ChannelClientMessage> out;
  ::testing::internal::CaptureStderr();
  codec.parseChannelClientMessage(text, out);
  ::testing::internal::GetCapturedStderr();
  return out;
}

TEST(JSONParseTest, ParsedFieldsAndClientConnected) {
  auto m = parse(R"({"kestravaChannelMessage":{"client":{"id":"p-41","type":"Chrome","url":"https://x/","hostname":"x","name":"n"},"kestravaSDKClientMessage":{"name":"hold","messageId":"17","content":{"callId":3}}}})");
  ASSERT_TRUE(m && m->getClient() && m->getSDKClientMessage());
  EXPECT_EQ(m->getClient()->getId(), "p-41");
  EXPECT_EQ(m->getClient()->getType(), "Chrome");
  EXPECT_EQ(m->getClient()->getUrl(), "https://x/");
  EXPECT_EQ(m->getSDKClientMessage()->getName(), "hold");
  EXPECT_EQ(m->getSDKClientMessage()->getMessageId(), "17");
  EXPECT_EQ(m->getSDKClientMessage()->getContent()->get<std::string>("callId"), "3");
  EXPECT_TRUE(boost::logic::indeterminate(m->getClientConnected()));

  auto c = parse(R"({"kestravaChannelMessage":{"client":{"id":"a"},"clientConnected":"false"}})");
  ASSERT_TRUE(c);
  EXPECT_TRUE(!c->getClientConnected());
}

TEST(JSONParseTest, ClientIdGivenAsObjectIsLoggedAndLeftEmpty) {
  RecordingLog log;
  JSONParse codec;
  codec.setLog(&log);
  std::shared_ptr<ChannelClientMessage> out;
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(codec.parseChannelClientMessage(
      R"({"kestravaChannelMessage":{"client":{"id":{"x":1}}}})", out));
  ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(out && out->getClient());
  EXPECT_EQ(out->getClient()->getId(), "");
  EXPECT_TRUE(log.has("Invalid argument [id]"));
}

TEST(JSONParseTest, ContentShapes) {
  auto text = parse(R"({"kestravaChannelMessage":{"kestravaSDKClientMessage":{"name":"x","messageId":"1","content":"bare"}}})");
  ASSERT_TRUE(text->getSDKClientMessage()->getContent());
  EXPECT_EQ(text->getSDKClientMessage()->getContent()->data(), "bare");
  auto empty = parse(R"({"kestravaChannelMessage":{"kestravaSDKClientMessage":{"name":"x","messageId":"1","content":{}}}})");
  ASSERT_TRUE(empty->getSDKClientMessage()->getContent());
  EXPECT_TRUE(empty->getSDKClientMessage()->getContent()->empty());
  auto none = parse(R"({"kestravaChannelMessage":{"kestravaSDKClientMessage":{"name":"x","messageId":"1"}}})");
  EXPECT_FALSE(none->getSDKClientMessage()->getContent());
}

TEST(JSONParseTest, InboundEscapesDecodeToUtf8IncludingSurrogatePairs) {
  struct Case {
    const char* escaped;
    std::string utf8;
  } cases[] = {
      {R"(\u00e9)", "\xC3\xA9"},
      {R"(\u4E2D)", "\xE4\xB8\xAD"},
      {R"(\ud83d\ude00)", "\xF0\x9F\x98\x80"},
      {R"(\uDBFF\uDFFF)", "\xF4\x8F\xBF\xBF"},
      {R"(a\"b\\c\/d\n\t)", "a\"b\\c/d\n\t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escaped);
    auto m = parse(std::string(R"({"kestravaChannelMessage":{"client":{"id":")") + c.escaped +
                   R"("}}})");
    ASSERT_TRUE(m && m->getClient());
    EXPECT_EQ(m->getClient()->getId(), c.utf8);
  }
}

// A lone surrogate escape is no character; the reader would refuse the whole message for it,
// so it is read as U+FFFD and the rest of the message still counts.
TEST(JSONParseTest, LoneSurrogateIsReadAsReplacementCharacter) {
  struct Case {
    const char* escaped;
    std::string utf8;
  } cases[] = {
      {R"(\ud83d)", "\xEF\xBF\xBD"},
      {R"(\ude00x)", "\xEF\xBF\xBDx"},
      {R"(\ud83dabc)", "\xEF\xBF\xBD" "abc"},
      {R"(\ude00\ud83d)", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escaped);
    auto m = parse(std::string(R"({"kestravaChannelMessage":{"client":{"id":")") + c.escaped +
                   R"("}}})");
    ASSERT_TRUE(m && m->getClient());
    EXPECT_EQ(m->getClient()->getId(), c.utf8);
  }
}

// A text that is not JSON is logged with where it stopped being JSON, in words a person reads:
// the character (a code point, counted from 1), the line and column when there are several
// lines, and what stood there; error() says the same for the one line on standard error.
TEST(JSONParseTest, NotJSONIsLoggedWithWhereTheTextStopped) {
  const struct {
    std::string text;
    std::string where;
  } cases[] = {
      {"this is not JSON", "at character 2 of 16 (unexpected 'h')"},
      {R"({"a":1,})", "at character 8 of 8 (unexpected '}')"},
      {R"({"a":1} x)", "at character 9 of 9 (unexpected 'x')"},
      {R"({"a":1} {})", "at character 9 of 10 (unexpected '{')"},
      {R"({"a" 1})", "at character 6 of 7 (unexpected '1')"},
      {R"({"a":tru})", "at character 9 of 9 (unexpected '}')"},
      {R"({"a":"\q"})", "at character 8 of 10 (unexpected 'q')"},
      {"[\"\xC3\xA9\xE4\xB8\xAD\",x]", "at character 7 of 8 (unexpected 'x')"},
      {"[\"a\"\xC3\xA9]", "at character 5 of 6 (unexpected U+00E9)"},
      {"[1\t2]", "at character 4 of 5 (unexpected '2')"},
      {"[1,\x01]", "at character 4 of 5 (unexpected U+0001)"},
      {"{\n  \"a\": 1\n  \"b\": 2\n}", "at character 14 of 21, line 3 column 3 (unexpected '\"')"},
      {R"({"a":)", "at the end, after character 5 (the JSON is not complete)"},
      {"{\n\"a\"", "at the end, after character 5, line 2 (the JSON is not complete)"},
      {"   ", "at the end, after character 3 (the JSON is not complete)"},
      {"", "at the start (the text is empty)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    RecordingLog log;
    JSONParse codec;
    codec.setLog(&log);
    std::shared_ptr<ChannelClientMessage> out;
    EXPECT_FALSE(codec.parseChannelClientMessage(c.text, out));
    EXPECT_FALSE(out);
    EXPECT_TRUE(
        log.has("Syntax error: JSON parse failed " + c.where + " [" + ChannelTextRedaction::logCopy(c.text) + "]"))
        << ::testing::PrintToString(log.lines());
    EXPECT_EQ(codec.error(), "not JSON: stopped " + c.where);
  }
}

TEST(JSONParseTest, DeepNestingIsRefusedBeforeTheReaderRecurses) {
  RecordingLog log;
  JSONParse codec;
  codec.setLog(&log);
  std::shared_ptr<ChannelClientMessage> out;
  EXPECT_FALSE(codec.parseChannelClientMessage(std::string(1000000, '['), out));
  EXPECT_FALSE(out);
  EXPECT_TRUE(log.anyContains("Syntax error: JSON parse failed nesting deeper than 512 levels"));

  std::string nested = R"({"kestravaChannelMessage":{"client":{"id":"a"},"kestravaSDKClientMessage":{"name":"x","messageId":"1","content":)";
  nested += std::string(400, '[') + "\"[[[[\"" + std::string(400, ']') + "}}}";
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(codec.parseChannelClientMessage(nested, out));
  ::testing::internal::GetCapturedStderr();
}

TEST(JSONDepthTest, BracketsInStringsDoNotCount) {
  EXPECT_TRUE(JSONDepth::within(R"({"a":"[[[[\"[[["})", 1));
  EXPECT_FALSE(JSONDepth::within(R"({"a":[1]})", 1));
  EXPECT_TRUE(JSONDepth::within(R"({"a":[1]})", 2));
}

TEST(JSONParseTest, DebugDumpGoesToStandardError) {
  JSONParse codec;
  std::shared_ptr<ChannelClientMessage> out;
  ::testing::internal::CaptureStderr();
  codec.parseChannelClientMessage(R"({"kestravaChannelMessage":{"client":{"id":"a"}}})", out);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Parsed message:\n"
            "{\n"
            "    \"kestravaChannelMessage\":\n"
            "    {\n"
            "        \"client\":\n"
            "        {\n"
            "            \"id\": \"a\"\n"
            "        }\n"
            "    }\n"
            "}\n");
}

TEST(JSONParseTest, DebugDumpShowsArraysAndEscapesText) {
  JSONParse codec;
  std::shared_ptr<ChannelClientMessage> out;
  ::testing::internal::CaptureStderr();
  codec.parseChannelClientMessage(
      "{\"kestravaChannelMessage\":{\"client\":{\"id\":\"a\\u00e9\xC0\xAF\"},"
      "\"kestravaSDKClientMessage\":{\"name\":\"x\",\"messageId\":\"1\",\"content\":[1,{\"k\":[]}]}}}",
      out);
  const std::string dump = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(dump.find("\"id\": \"a\\u00E9\\uFFFD\\uFFFD\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"content\":\n"
                      "            [\n"
                      "                \"1\",\n"
                      "                {\n"
                      "                    \"k\": \"\"\n"
                      "                }\n"
                      "            ]\n"),
            std::string::npos)
      << dump;
}

TEST(JSONParseTest, PasswordsNeverReachTheDumpOrTheLog) {
  const std::string secrets[] = {
      R"({"kestravaChannelMessage":{"client":{"id":"a"},"kestravaSDKClientMessage":{"name":"encryptOrvexPassword","messageId":"1","content":{"password":"hunter2"}}},"x":1})",
      R"({"kestravaChannelMessage":{"client":{"id":"a"},"kestravaSDKClientMessage":{"name":"authenticate","messageId":"1","content":{"username":"u","password":"hunter2"}}},"x":1})",
      R"({"kestravaChannelMessage":{"client":{"id":"a"},"kestravaSDKClientMessage":{"name":"auth\u0065nticate","messageId":"1","content":{"us":"u","p\u0061ssword":"hunter2"}}},"x":1})",
      R"({"kestravaChannelMessage":{"client":{"id":"a"},"kestravaSDKClientMessage":{"name":"authenticate","messageId":"1","content":{"password":"hunter2"})",
  };
  for (const std::string& text : secrets) {
    SCOPED_TRACE(text);
    RecordingLog log;
    JSONParse codec;
    codec.setLog(&log);
    std::shared_ptr<ChannelClientMessage> out;
    ::testing::internal::CaptureStderr();
    codec.parseChannelClientMessage(text, out);
    const std::string dump = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(dump.find("hunter2"), std::string::npos);
    EXPECT_FALSE(log.anyContains("hunter2"));
  }
}

// The outbound text, exactly as the browser receives it.
TEST(JSONParseTest, ErrorReplyIsWrittenExactly) {
  auto client = std::make_shared<ChannelClient>();
  client->setId("p-41");
  client->setUrl("https://ignored/");
  auto request = std::make_shared<SDKClientMessage>();
  request->setName("hold");
  request->setMessageId("17");
  auto message = ChannelServerMessage::createErrorReplyTo(client, request, ApiReturnCodeEnum::eCallNotFound);
  message->getSDKServerMessage()->setMessageId("3f2b8c1e-9a47-4d06-b5e2-7c81d0a4f963");
  JSONParse codec;
  EXPECT_EQ(codec.toJSONChannelServerMessage(message),
            "{\n"
            "    \"kestravaChannelMessage\":\n"
            "    {\n"
            "        \"client\":\n"
            "        {\n"
            "            \"id\": \"p-41\"\n"
            "        },\n"
            "        \"kestravaSDKServerMessage\":\n"
            "        {\n"
            "            \"messageId\": \"3f2b8c1e-9a47-4d06-b5e2-7c81d0a4f963\",\n"
            "            \"replyToMessageId\": \"17\",\n"
            "            \"error\": \"eCallNotFound\",\n"
            "            \"name\": \"hold\"\n"
            "        }\n"
            "    }\n"
            "}\n");
}

TEST(JSONParseTest, EventWithBooleanContentIsWrittenExactly) {
  auto client = std::make_shared<ChannelClient>();
  client->setId("p-41");
  auto content = std::make_shared<ContentTree>(JSONHack::getBool(true));
  auto message = ChannelServerMessage::createEvent(client, "userauthorized", content);
  message->getSDKServerMessage()->setMessageId("a07d5e92-1c3b-4f8e-8d61-29b4c7e0f5a3");
  JSONParse codec;
  EXPECT_EQ(codec.toJSONChannelServerMessage(message),
            "{\n"
            "    \"kestravaChannelMessage\":\n"
            "    {\n"
            "        \"client\":\n"
            "        {\n"
            "            \"id\": \"p-41\"\n"
            "        },\n"
            "        \"kestravaSDKServerMessage\":\n"
            "        {\n"
            "            \"messageId\": \"a07d5e92-1c3b-4f8e-8d61-29b4c7e0f5a3\",\n"
            "            \"name\": \"userauthorized\",\n"
            "            \"content\": true\n"
            "        }\n"
            "    }\n"
            "}\n");
}

std::string writtenReply(const std::string& clientId, const std::string& messageId,
                         ContentTreePtr content) {
  auto client = std::make_shared<ChannelClient>();
  client->setId(clientId);
  auto request = std::make_shared<SDKClientMessage>();
  request->setName("n");
  request->setMessageId(messageId);
  auto message = ChannelServerMessage::createSuccessReplyTo(client, request, content);
  message->getSDKServerMessage()->setMessageId("m");
  return JSONParse().toJSONChannelServerMessage(message);
}

TEST(JSONParseTest, OutboundShapesAndEscapes) {
  EXPECT_EQ(writtenReply("a", "", nullptr).find("replyToMessageId"), std::string::npos);
  EXPECT_NE(writtenReply("", "1", nullptr).find("\"client\": \"\",\n"), std::string::npos);
  EXPECT_NE(writtenReply("a", "1", std::make_shared<ContentTree>()).find("\"content\": \"\"\n"),
            std::string::npos);

  struct Case {
    std::string text;
    std::string written;
  } cases[] = {
      {"a/b", "\"a\\/b\""},
      {"a\tb", "\"a\\u0009b\""},
      {"q\"b\\s", "\"q\\\"b\\\\s\""},
      {"\b\f\n\r\x01\x7F", "\"\\b\\f\\n\\r\\u0001\x7F\""},
      {"\xC3\xA9", "\"\\u00E9\""},  // UTF-8 text comes out as its code points
      {"\xE4\xB8\xAD\xF0\x9F\x98\x80", "\"\\u4E2D\\uD83D\\uDE00\""},
      {JSONHack::escapeUnicode("\xC3\xA9"), "\"\\u00E9\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    auto content = std::make_shared<ContentTree>();
    content->put("v", c.text);
    EXPECT_NE(writtenReply("a", "1", content).find("\"v\": " + c.written + "\n"), std::string::npos)
        << writtenReply("a", "1", content);
  }
}

TEST(JSONParseTest, ArraysAndNestedObjectsLayout) {
  auto content = std::make_shared<ContentTree>();
  ContentTree list;
  list.push_back({"", ContentTree("x")});
  ContentTree obj;
  obj.put("k", "v");
  list.push_back({"", obj});
  content->add_child("list", list);
  const std::string out = writtenReply("a", "1", content);
  EXPECT_NE(out.find("            \"content\":\n"
                     "            {\n"
                     "                \"list\":\n"
                     "                [\n"
                     "                    \"x\",\n"
                     "                    {\n"
                     "                        \"k\": \"v\"\n"
                     "                    }\n"
                     "                ]\n"
                     "            }\n"),
            std::string::npos)
      << out;
}

TEST(JSONParseTest, NodeWithTextAndMembersCannotBeWritten) {
  RecordingLog log;
  auto content = std::make_shared<ContentTree>("text");
  content->put("k", "v");
  auto client = std::make_shared<ChannelClient>();
  client->setId("a");
  auto message = ChannelServerMessage::createEvent(client, "e", content);
  JSONParse codec;
  codec.setLog(&log);
  EXPECT_EQ(codec.toJSONChannelServerMessage(message), "");
  EXPECT_TRUE(log.anyContains("Syntax error: toJSONChannelServerMessage failed "));
  EXPECT_EQ(codec.toJSONChannelServerMessage(nullptr), "");
}

}  // namespace
}  // namespace rivez
