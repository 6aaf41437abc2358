// Runs the built KestravaSprocall as the browser does: a chrome-extension:// argument, framed
// JSON requests on standard input, framed replies on standard output, and the end of input
// ending the process. The same again in newline mode.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <cstring>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "host/BuildInfo.h"
#include "host/tests/fakes/HostProcess.h"
#include "platform/base/Utf8Decoder.h"
#include "platform/prefs/Preferences.h"

namespace rivez {
namespace {

using namespace testing;

// The search resumes one character after the last match, so overlapping matches count too: "aa"
// occurs twice in "aaa". An empty part would match at every position and once more at the end,
// giving 3 for "ab".
size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The consent event comes from the dialog's own thread and may overtake the reply to the request
// that opened the dialog: puts the reply at `at` and the event after it.
void replyBeforeConsentEvent(std::vector<std::string>& replies, size_t at) {
  // The size test comes first because both positions are read by the swap. If the event came last,
  // or nothing follows position `at`, the order stays as it was. Callers can then check fixed
  // positions whichever thread wrote first.
  if (replies.size() > at + 1 && replies[at].find(R"("name": "userauthorized")") != std::string::npos) {
    std::swap(replies[at], replies[at + 1]);
  }
}

// Replaces the freshly generated message ids so that texts compare exactly.
std::string withFixedIds(const std::string& text) {
  // Only lower-case version 4 UUIDs match: the third group must start with 4 and the fourth with
  // 8, 9, a or b. An id in another form stays in the text, so the exact comparison fails, and the
  // id format is checked along the way. "replyToMessageId" is not touched, since the pattern needs
  // a quote directly before "messageId".
  static const std::regex uuid(
      "\"messageId\": \"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\"");
  return std::regex_replace(text, uuid, "\"messageId\": \"ID\"");
}

// A reply to the page p-41, exactly as written; members are the lines of the
// "kestravaSDKServerMessage" object after its "messageId" (already indented).
std::string replyToPage(const std::string& members) {
  // The result is compared as text, so indentation, member order and the final newline all count.
  // The caller's members must end in a newline, and the last one must have no comma, because the
  // closing brace follows directly. "ID" is what withFixedIds puts in place of the generated id.
  return "{\n"
         "    \"kestravaChannelMessage\":\n"
         "    {\n"
         "        \"client\":\n"
         "        {\n"
         "            \"id\": \"p-41\"\n"
         "        },\n"
         "        \"kestravaSDKServerMessage\":\n"
         "        {\n"
         "            \"messageId\": \"ID\",\n" +
         members +
         "        }\n"
         "    }\n"
         "}\n";
}

// The error stands between replyToMessageId and name, and a refusal has no content member. The
// arguments go in unescaped, so they must be plain text that needs no JSON escapes.
std::string errorReply(const std::string& replyTo, const std::string& error,
                       const std::string& name) {
  return replyToPage("            \"replyToMessageId\": \"" + replyTo + "\",\n"
                     "            \"error\": \"" + error + "\",\n"
                     "            \"name\": \"" + name + "\"\n");
}

// The plugin, revision and system values come from the BuildInfo linked into this test, so they
// follow the build, while the "ecc" text is a literal and must be edited here if the program's
// answer changes.
std::string versionReply(const std::string& replyTo) {
  return replyToPage("            \"replyToMessageId\": \"" + replyTo + "\",\n"
                     "            \"name\": \"getVersion\",\n"
                     "            \"content\":\n"
                     "            {\n"
                     "                \"ecc\": \"3.5.8.4 (184720)\",\n"
                     "                \"version\":\n"
                     "                {\n"
                     "                    \"plugin\": \"" + BuildInfo::productVersion() + "\",\n"
                     "                    \"plugin_revision\": \"" + BuildInfo::buildRevision() + "\",\n"
                     "                    \"system_release\": \"" + BuildInfo::systemRelease() + "\"\n"
                     "                }\n"
                     "            }\n");
}

// Nine inputs that produce seven replies: the line that is not JSON and the clientConnected notice
// get none. The later requests prove that the host carries on after both. Any change here needs
// the matching change in kExpected, and the first entry is also used alone by another test.
const std::vector<std::string> kRequests = {
    request("getVersion", "1"),
    "this is not JSON",
    request("noSuchRequest", "2"),
    request("hold", "3", R"(,"content":{"callId":3})"),
    request("getVersion", "", ""),
    request("getVersion", "4", R"(,"content":{"unexpected":1})"),
    request("authenticate", "5", R"(,"content":{"username":"u","password":"hunter2"})"),
    R"({"kestravaChannelMessage":{"client":{"id":"p-41"},"clientConnected":false}})",
    request("getVersion", "6"),
};

// Replies in the order of the requests that earn one. "hold" and "authenticate" are refused with
// eNotUserAuthorized because nothing has granted the page access in these runs; the same "hold"
// from an authorised page gets as far as the call lookup and returns eInvalidCallId. The table is
// built during static initialisation, so the BuildInfo functions are called before main starts.
const std::vector<std::string> kExpected = {
    versionReply("1"),
    errorReply("2", "eSyntaxError", "noSuchRequest"),
    errorReply("3", "eNotUserAuthorized", "hold"),
    // empty message id: answered, but without replyToMessageId
    replyToPage("            \"error\": \"eSyntaxError\",\n"
                "            \"name\": \"getVersion\"\n"),
    errorReply("4", "eSyntaxError", "getVersion"),
    errorReply("5", "eNotUserAuthorized", "authenticate"),
    versionReply("6"),
};

// The frames are sent as one block of input, so the host has to split them by their lengths and
// still answer in order.
TEST(HostEndToEndTest, BrowserModeAnswersInOrderAndExitsCleanlyWhenThePipeCloses) {
  std::string input;
  for (const std::string& r : kRequests) input += frame(r);
  const HostRun run = runHost({kExtension}, input);
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> replies = unframe(run.out);
  // This has to be an ASSERT: the loop below uses the reply index to read kExpected, and a surplus
  // reply would read past its end.
  ASSERT_EQ(replies.size(), kExpected.size()) << run.out;
  for (size_t i = 0; i < replies.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(withFixedIds(replies[i]), kExpected[i]);
  }
  EXPECT_NE(run.logText.find("isRunByChrome=true"), std::string::npos);
  EXPECT_NE(run.logText.find("arg1=[" + kExtension + "]"), std::string::npos);
  EXPECT_NE(run.logText.find("registered tasks=[answer authenticate"), std::string::npos);
  // "hunter2" is the password in the authenticate request above. That request is refused, yet its
  // text still passes through parsing and logging, so both the log and standard error are searched
  // for it.
  EXPECT_EQ(run.logText.find("hunter2"), std::string::npos) << "password reached the log";
  EXPECT_EQ(run.err.find("hunter2"), std::string::npos) << "password reached standard error";
  EXPECT_EQ(run.logText.find("main shutdown complete, exit."), std::string::npos);
  // rfind with start position 0 can match only at the very beginning, so this is a prefix test:
  // the log file line must be the first thing on standard error.
  EXPECT_EQ(run.err.rfind("KestravaSprocall: log file ", 0), 0u);
}

// Without the extension argument the host reads lines instead of frames. A reply already ends in a
// newline and one more is added here, so a blank line closes each reply. The whole output is
// compared at once, so any stray byte on standard output fails the test.
TEST(HostEndToEndTest, NewlineModeAnswersLineByLine) {
  std::string input;
  for (const std::string& r : kRequests) input += r + "\n";
  const HostRun run = runHost({}, input);
  EXPECT_EQ(run.status, 0);
  std::string expected;
  for (const std::string& e : kExpected) expected += e + "\n";
  EXPECT_EQ(withFixedIds(run.out), expected);
  EXPECT_NE(run.logText.find("isRunByChrome=false"), std::string::npos);
}

// The reason goes to standard error while standard output holds nothing but the reply to the
// second line, so a program reading the replies never meets the explanation.
TEST(HostEndToEndTest, NewlineModeSaysWhyALineThatIsNotAChannelMessageGetsNoReply) {
  const HostRun run = runHost({}, "getVersion please\n" + kRequests[0] + "\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("Not answered: Syntax error. Message discarded: not JSON: "), std::string::npos)
      << run.err;
  EXPECT_EQ(withFixedIds(run.out), kExpected[0] + "\n") << "the next line is answered as usual";
}

// The permission is written to the preferences before the host starts, under "AlwaysAllow_" plus
// the site's host name. The path must be the one the host derives from XDG_CONFIG_HOME, otherwise
// the reply would be eNotUserAuthorized rather than eInvalidCallId.
TEST(HostEndToEndTest, AuthorisedClientReachesTheRequestTasks) {
  // mkdtemp writes the generated name over the X characters, so this must be a writable array and
  // not a pointer to a literal.
  char config[] = "/tmp/sprocall-e2e-config-XXXXXX";
  ASSERT_TRUE(mkdtemp(config));
  ASSERT_TRUE(nuv::Preferences(std::string(config) + "/sprocall/preferences")
                  .setBool("AlwaysAllow_example.test", true));
  const HostRun run = runHost({kExtension}, frame(request("hold", "7", R"(,"content":{"callId":3})")),
                          {"XDG_CONFIG_HOME=" + std::string(config)});
  EXPECT_EQ(run.status, 0);
  const auto replies = unframe(run.out);
  ASSERT_EQ(replies.size(), 1u);
  // No call has id 3, and the real wrapper says so.
  EXPECT_EQ(withFixedIds(replies[0]), errorReply("7", "eInvalidCallId", "hold"));
}

// A valid request is followed by a length field announcing 2147483647 bytes with only two bytes
// behind it. The host must reject the length itself rather than wait for the data, and must still
// exit with status 0.
TEST(HostEndToEndTest, OversizeLengthEndsTheProcessCleanly) {
  const uint32_t huge = 0x7FFFFFFF;
  // The four bytes are copied in the machine's own byte order, which is the order native messaging
  // uses for its length field.
  std::string input(reinterpret_cast<const char*>(&huge), 4);
  input += "{}";
  const HostRun run = runHost({kExtension}, frame(request("getVersion", "1")) + input);
  EXPECT_EQ(run.status, 0);
  // The request before the bad length is answered only if the task thread took it before the
  // reader ended: the task handler stops without draining its queue. Either way the output
  // holds whole frames only.
  EXPECT_LE(unframe(run.out).size(), 1u);
  EXPECT_NE(run.logText.find("exceeds the limit"), std::string::npos);
}

// By default a write to a pipe without a reader raises SIGPIPE, which kills the process. Status 0
// together with "Broken pipe" in the log shows that the write returned an error instead and that
// the host handled it.
TEST(HostEndToEndTest, ClosedOutputPipeIsAWriteErrorNotASignal) {
  const HostRun run = runHost({kExtension},
                              frame(request("getVersion", "1")) + frame(request("getVersion", "2")),
                              {}, false);
  EXPECT_EQ(run.status, 0) << "a status below -1000 means the host died of a signal";
  EXPECT_NE(run.logText.find("Failed flushing output"), std::string::npos);
  EXPECT_NE(run.logText.find("Broken pipe"), std::string::npos);
}

// The end of input arrives before any request, so the host must not wait for one, nor write a
// greeting or an empty frame.
TEST(HostEndToEndTest, EmptyInputEndsAtOnce) {
  const HostRun run = runHost({kExtension}, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
}

// Ids as the page may send them: raw UTF-8 or JSON escapes, in every plane. Each comes back
// as the \u escapes of its UTF-16 code units, so the page reads the same code points; what
// is not a character (a lone surrogate, bytes that are not UTF-8) comes back as U+FFFD.
struct EchoCase {
  const char* name;
  std::string sent;     // as it stands inside the JSON string of the request
  std::string written;  // as the reply writes it
  std::string read;     // what a JSON reader makes of the reply (UTF-8)
};

// U+1F600 shows the pair arithmetic: less 0x10000 it is 0xF600, whose upper ten bits 0x3D give
// D83D and lower ten bits 0x200 give DE00. Two surrogates encoded separately as three bytes each
// are joined into that same pair. Both bytes of the overlong solidus are replaced singly, but a
// sequence cut short gives one U+FFFD. Literals are split before "b" because a hex escape would
// otherwise take that letter as another digit.
const EchoCase kEchoCases[] = {
    {"latin raw", "id-\xC3\xA9", "id-\\u00E9", "id-\xC3\xA9"},
    {"latin escaped", "id-\\u00e9", "id-\\u00E9", "id-\xC3\xA9"},
    {"cjk raw", "\xE4\xB8\xAD\xE6\x96\x87", "\\u4E2D\\u6587", "\xE4\xB8\xAD\xE6\x96\x87"},
    {"emoji raw", "\xF0\x9F\x98\x80!", "\\uD83D\\uDE00!", "\xF0\x9F\x98\x80!"},
    {"surrogate pair escaped", "\\uD83D\\ude00", "\\uD83D\\uDE00", "\xF0\x9F\x98\x80"},
    {"last code point", "\xF4\x8F\xBF\xBF", "\\uDBFF\\uDFFF", "\xF4\x8F\xBF\xBF"},
    {"lone surrogate escaped", "a\\ud800b", "a\\uFFFDb", "a\xEF\xBF\xBD" "b"},
    {"surrogates encoded one by one", "\xED\xA0\xBD\xED\xB8\x80", "\\uD83D\\uDE00",
     "\xF0\x9F\x98\x80"},
    {"overlong solidus", "x\xC0\xAF", "x\\uFFFD\\uFFFD", "x\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"stray byte", "a\xFF" "b", "a\\uFFFDb", "a\xEF\xBF\xBD" "b"},
    {"sequence cut short", "a\xE4\xB8" "b", "a\\uFFFDb", "a\xEF\xBF\xBD" "b"},
    {"quote and solidus", "a\\\"/b", "a\\\"\\/b", "a\"/b"},
};

// An unknown request name is enough here, since its refusal echoes both ids. The text under test
// is sent as the message id and, behind "page-", as the client id, so both paths through the
// reader and writer are covered in one run.
TEST(HostEndToEndTest, IdsThePageSentComeBackWithTheSameCodePoints) {
  std::string input;
  for (const EchoCase& c : kEchoCases)
    input += frame(request("noSuchRequest", c.sent, "", "page-" + c.sent));
  const HostRun run = runHost({kExtension}, input);
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> replies = unframe(run.out);
  ASSERT_EQ(replies.size(), std::size(kEchoCases)) << run.out;
  for (size_t i = 0; i < replies.size(); ++i) {
    const EchoCase& c = kEchoCases[i];
    SCOPED_TRACE(c.name);
    // The raw text is checked first, for the exact escapes written, and the parsed reply
    // afterwards, for the characters a reader gets. Either check alone could miss a fault:
    // different escapes can parse to the same text.
    EXPECT_NE(replies[i].find("\"replyToMessageId\": \"" + c.written + "\""), std::string::npos)
        << replies[i];
    EXPECT_NE(replies[i].find("\"id\": \"page-" + c.written + "\""), std::string::npos)
        << replies[i];
    boost::property_tree::ptree reply;
    std::istringstream in(replies[i]);
    ASSERT_NO_THROW(boost::property_tree::read_json(in, reply)) << replies[i];
    EXPECT_EQ(reply.get<std::string>("kestravaChannelMessage.kestravaSDKServerMessage.replyToMessageId"),
              c.read);
    EXPECT_EQ(reply.get<std::string>("kestravaChannelMessage.client.id"), "page-" + c.read);
  }
  EXPECT_TRUE(nuv::isValidUtf8(run.logText)) << "raw bytes that are not UTF-8 reached the log";
  // The doubled backslashes make this search for the visible characters \xC0\xAF, not for the two
  // bytes themselves.
  EXPECT_NE(run.logText.find("\"messageId\":\"x\\xC0\\xAF\""), std::string::npos)
      << "the log shows such bytes escaped";
  EXPECT_TRUE(nuv::isValidUtf8(run.err)) << "raw bytes that are not UTF-8 reached standard error";
}

// Every host line names where it was written, not the layers it passed through.
TEST(HostEndToEndTest, LogLinesNameTheirCallSites) {
  const HostRun run = runHost({kExtension}, frame(request("getVersion", "1")));
  EXPECT_EQ(run.status, 0);
  // The pattern accepts any line number and any number in brackets, so edits to HostMain.cpp do
  // not break it, but renaming the file or the function does.
  const std::regex started(" rivez HostMain\\.cpp:[0-9]+ __main: \\[[0-9]+\\] KestravaSprocallChromeAddOn started");
  EXPECT_TRUE(std::regex_search(run.logText, started)) << run.logText;
  EXPECT_NE(run.logText.find(" rivez StdinHandler.cpp:"), std::string::npos);
  EXPECT_NE(run.logText.find(" rivez JSONParse.cpp:"), std::string::npos);
  EXPECT_EQ(run.logText.find("CallControlWrapper.cpp"), std::string::npos) << run.logText;
}

// The request is refused for lack of permission, yet the message must still be printed whole,
// including the array nested in its content.
TEST(HostEndToEndTest, StandardErrorShowsTheLogFileAndWholeParsedMessages) {
  const HostRun run = runHost({}, request("hold", "1", R"(,"content":{"calls":[1,2]})") + "\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err.rfind("KestravaSprocall: log file " + run.logDir + "/sprocall.log\n", 0), 0u)
      << run.err;
  EXPECT_EQ(run.err.find("run()"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("    \"kestravaChannelMessage\":\n    {\n        \"client\":\n        {\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("\"calls\":\n"), std::string::npos) << run.err;
}

// The log folder is placed beneath a plain file, so it cannot be created whatever rights the user
// running the test has. The host must then fall back to "sprocall" under XDG_STATE_HOME and still
// answer the request.
TEST(HostEndToEndTest, UnusableLogFolderIsReportedOnceAndTheDefaultFolderUsed) {
  char state[] = "/tmp/sprocall-state-XXXXXX";
  ASSERT_TRUE(mkdtemp(state));
  const std::string notAFolder = std::string(state) + "/plain-file";
  std::ofstream(notAFolder) << "x";
  const std::string unusable = notAFolder + "/logs";
  const HostRun run = runHost({kExtension}, frame(request("getVersion", "1")),
                              {"SPROCALL_LOG_DIR=" + unusable, "XDG_STATE_HOME=" + std::string(state)});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(unframe(run.out).size(), 1u);
  // The count must be exactly one: a host that retried the folder for later log lines would repeat
  // the message.
  EXPECT_EQ(occurrences(run.err, "Log folder " + unusable + " cannot be used"), 1u) << run.err;
  const std::string fallback = std::string(state) + "/sprocall/sprocall.log";
  EXPECT_NE(run.err.find("writing the log to " + std::string(state) + "/sprocall instead"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("KestravaSprocall: log file " + fallback + "\n"), std::string::npos)
      << run.err;
  // The log is read from the fallback path directly, because this run was told to log somewhere
  // other than the usual test folder.
  std::ifstream logFile(fallback);
  std::stringstream log;
  log << logFile.rdbuf();
  EXPECT_NE(log.str().find("KestravaSprocallChromeAddOn started"), std::string::npos);
}

// Both runs share one configuration folder, and the preferences file in it is the only thing that
// carries the consent from the first process to the second.
TEST(HostEndToEndTest, AlwaysAllowIsRememberedForTheNextRun) {
  char config[] = "/tmp/sprocall-e2e-config-XXXXXX";
  ASSERT_TRUE(mkdtemp(config));
  const std::string configHome = "XDG_CONFIG_HOME=" + std::string(config);

  // First run: the page must ask; the consent setting answers "always allow".
  std::string input = frame(request("getUserAuthStatus", "1")) + frame(request("showUserAuthorization", "2"));
  HostRun run = runHost({kExtension}, input, {configHome, "SPROCALL_CONSENT_ANSWER=alwaysAllow"}, true,
                        "userauthorized");
  EXPECT_EQ(run.status, 0);
  auto replies = unframe(run.out);
  // Two requests give three messages: two replies and the consent event. The size is asserted
  // before the fixed positions are read.
  ASSERT_EQ(replies.size(), 3u) << run.out;
  replyBeforeConsentEvent(replies, 1);
  EXPECT_NE(replies[0].find(R"("content": "MustShowAuth")"), std::string::npos) << replies[0];
  EXPECT_NE(replies[1].find(R"("replyToMessageId": "2")"), std::string::npos) << replies[1];
  EXPECT_NE(replies[2].find(R"("name": "userauthorized")"), std::string::npos) << replies[2];
  EXPECT_NE(replies[2].find(R"("content": true)"), std::string::npos) << replies[2];
  // The stored key is checked apart from the second run, so a failure shows whether the saving or
  // the later reading went wrong.
  EXPECT_TRUE(nuv::Preferences(std::string(config) + "/sprocall/preferences").getBool("AlwaysAllow_example.test"));

  // Second run, without any consent setting: the site is known and needs no question.
  run = runHost({kExtension}, frame(request("getUserAuthStatus", "1")), {configHome});
  replies = unframe(run.out);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_NE(replies[0].find(R"("content": "UserAuthorized")"), std::string::npos) << replies[0];
}

// With neither a stored permission nor a consent setting, the request itself still gets its reply,
// and the refusal arrives separately as an event whose content is false.
TEST(HostEndToEndTest, WithoutConsentSettingThePageIsDenied) {
  const std::string input = frame(request("showUserAuthorization", "2"));
  const HostRun run = runHost({kExtension}, input, {}, true, "userauthorized");
  auto replies = unframe(run.out);
  ASSERT_EQ(replies.size(), 2u) << run.out;
  replyBeforeConsentEvent(replies, 0);
  EXPECT_NE(replies[0].find(R"("replyToMessageId": "2")"), std::string::npos) << replies[0];
  EXPECT_NE(replies[1].find(R"("name": "userauthorized")"), std::string::npos) << replies[1];
  EXPECT_NE(replies[1].find(R"("content": false)"), std::string::npos) << replies[1];
}

// Every request name once, in browser framing, from a whitelisted page, against the real wrapper
// with no server: each gets exactly one answer, with the code the table gives.
TEST(HostEndToEndTest, EveryRequestNameGetsOneAnswer) {
  struct Row {
    const char* name;
    const char* content;  // the request's content, or "" for none
    const char* error;    // the answer's error, "" for success, "?" when it depends on the machine
  };
  // All rows go to one process in this order, so a row may change state that later rows see;
  // logout therefore stands last. The codes assume no server, no calls and no active device.
  // Content is raw JSON, so a string carries its own quotes.
  const Row rows[] = {
      {"init", "", ""},
      {"getVersion", "", ""},
      {"getUserAuthStatus", "", ""},
      {"showUserAuthorization", "", ""},
      {"getProperty", R"("mode")", ""},
      {"getProperty", R"("device")", ""},
      {"getProperty", R"("line")", ""},
      {"getProperty", R"("connectionStatus")", ""},
      {"setProperty", R"({"TftpAddressList":[]})", ""},
      {"getCalls", "", ""},
      {"getAvailableDevices", "", ""},
      {"getMultimediaDevices", "", ""},
      {"setRecordingDevice", R"({"deviceName":"none"})", "eInvalidArgument"},
      {"setPlayoutDevice", R"({"clientPlayoutID":"no such device"})", "?"},
      {"setCaptureDevice", R"({"clientCaptureID":"no such camera"})", "?"},
      {"encryptOrvexPassword", R"("")", "eInvalidArgument"},
      {"disableCertVerification", "", ""},
      {"enableCertVerification", "", ""},
      {"answer", R"({"callId":5})", "eInvalidCallId"},
      {"endCall", R"({"callId":5})", "eInvalidCallId"},
      {"hold", R"({"callId":5})", "eInvalidCallId"},
      {"resume", R"({"callId":5})", "eInvalidCallId"},
      {"mute", R"({"callId":5})", "eInvalidCallId"},
      {"unmute", R"({"callId":5})", "eInvalidCallId"},
      {"sendDTMF", R"({"callId":5,"digit":"1"})", "eInvalidCallId"},
      {"setVideoDirection", R"({"callId":5,"videoDirection":"SendRecv"})", "eInvalidCallId"},
      {"iDivert", R"({"callId":5})", "eInvalidCallId"},
      {"transferCall", R"({"callId":5,"transferCallId":6})", "eInvalidCallId"},
      {"joinCalls", R"({"callId":5,"joinCallId":6})", "eInvalidCallId"},
      {"originate", R"({"recipient":"1001"})", "eNoActiveDevice"},
      {"showCallInExternalWindow", R"({"callId":5})", "eInvalidCallId"},
      {"showPreviewInExternalWindow", "", ""},
      {"hideExternalWindow", "", ""},
      {"setExternalWindowAlwaysOnTop", R"({"alwaysOnTop":true})", ""},
      {"setExternalWindowShowSelfViewPip", R"({"showSelfViewPip":false})", ""},
      {"setExternalWindowTitle", R"({"title":"Call"})", ""},
      {"getExternalWindowState", "", ""},
      {"switchMode", R"({"phoneMode":"SoftPhone"})", "eInvalidArgument"},
      {"authenticate", R"({"username":"user-1","password":"pw"})", "ePlorixNotConfigured"},
      {"connect", R"({"phoneMode":"SoftPhone"})", "eInvalidArgument"},
      {"logout", "", ""},
  };
  char config[] = "/tmp/sprocall-e2e-config-XXXXXX";
  ASSERT_TRUE(mkdtemp(config));
  // Without this stored permission the call requests would stop at eNotUserAuthorized and never
  // reach the codes in the table.
  ASSERT_TRUE(nuv::Preferences(std::string(config) + "/sprocall/preferences")
                  .setBool("AlwaysAllow_example.test", true));
  std::string input;
  int id = 100;
  for (const Row& r : rows) {
    // The first character decides whether content is sent at all. The password row holds two quote
    // characters, so it sends an empty JSON string, which is different from a row with no content.
    const std::string extra = *r.content ? std::string(R"(,"content":)") + r.content : std::string();
    input += frame(request(r.name, std::to_string(id++), extra));
  }
  const HostRun run = runHost({kExtension}, input, {"XDG_CONFIG_HOME=" + std::string(config)});
  EXPECT_EQ(run.status, 0) << run.err.substr(0, 20000);
  const auto texts = unframe(run.out);
  std::set<std::string> names;
  // The ids restart at 100 so that the second pass gives each row the id it was sent with, from
  // 100 to 140 for the 41 rows. The increment below must stay ahead of the `continue`, or the rows
  // after a "?" would look for the wrong id.
  id = 100;
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.name) + " " + r.content);
    names.insert(r.name);
    const std::string replyTo = "\"replyToMessageId\": \"" + std::to_string(id++) + "\"";
    // Answers are found by id rather than by position, because the output may also hold events,
    // which reply to no request. Collecting all matches catches a missing answer as well as a
    // double one.
    std::vector<std::string> answers;
    for (const auto& t : texts)
      if (t.find(replyTo + ",") != std::string::npos) answers.push_back(t);
    ASSERT_EQ(answers.size(), 1u);
    const std::string& a = answers[0];
    // Rows marked "?" have already passed the check for exactly one answer; only the error code is
    // left open.
    if (std::string(r.error) == "?") continue;
    if (*r.error) {
      EXPECT_NE(a.find(std::string("\"error\": \"") + r.error + "\""), std::string::npos) << a;
    } else {
      // Success means that the error member is absent altogether, not present and empty.
      EXPECT_EQ(a.find("\"error\""), std::string::npos) << a;
    }
  }
  // getProperty fills four of the 41 rows, which leaves 38 distinct names. A row for a new request
  // name needs this number raised.
  EXPECT_EQ(names.size(), 38u);
}

}  // namespace
}  // namespace rivez
