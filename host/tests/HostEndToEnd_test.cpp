// Runs the built KestravaSprocall as the browser does: a chrome-extension:// argument, framed
// JSON requests on standard input, framed replies on standard output, and the end of input
// ending the process. The same again in newline mode.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/BuildInfo.h"

namespace rivez {
namespace {

const std::string kProgram = std::string(SPROCALL_BIN_DIR) + "/KestravaSprocall";
const std::string kExtension = "chrome-extension://knldjmfmopnpolahpmmgbagdohdnhkik/";

struct HostRun {
  std::string out;
  std::string err;
  int status = -1;
  std::string logText;
};

std::string readAllFrom(int fd) {
  std::string data;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) data.append(buf, static_cast<size_t>(n));
  return data;
}

// readOutput false: the browser side closes its end of standard output at once, as a browser
// that went away would.
HostRun runHost(const std::vector<std::string>& args, const std::string& input,
            const std::vector<std::string>& env = {}, bool readOutput = true) {
  signal(SIGPIPE, SIG_IGN);
  char logDir[] = "/tmp/sprocall-e2e-XXXXXX";
  EXPECT_TRUE(mkdtemp(logDir));
  int in[2], out[2], err[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);  // as the browser starts us; ignoring it is the host's own job
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    setenv("SPROCALL_LOG_DIR", logDir, 1);
    unsetenv("SPROCALL_AUTHORIZE_CLIENTS");
    for (const std::string& e : env) putenv(strdup(e.c_str()));
    std::vector<char*> argv{const_cast<char*>(kProgram.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(kProgram.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (!readOutput) close(out[0]);
  std::thread writer([&] {
    size_t done = 0;
    while (done < input.size()) {
      const ssize_t n = write(in[1], input.data() + done, input.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(in[1]);
  });
  HostRun run;
  std::thread errReader([&] { run.err = readAllFrom(err[0]); });
  if (readOutput) {
    run.out = readAllFrom(out[0]);
    close(out[0]);
  }
  writer.join();
  errReader.join();
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - WTERMSIG(status);
  std::ifstream logFile(std::string(logDir) + "/sprocall.log");
  std::stringstream ss;
  ss << logFile.rdbuf();
  run.logText = ss.str();
  return run;
}

std::string frame(const std::string& text) {
  const uint32_t n = static_cast<uint32_t>(text.size());
  std::string bytes(reinterpret_cast<const char*>(&n), 4);  // native order, as the browser
  return bytes + text;
}

std::vector<std::string> unframe(const std::string& bytes) {
  std::vector<std::string> texts;
  size_t at = 0;
  while (at + 4 <= bytes.size()) {
    uint32_t n;
    std::memcpy(&n, bytes.data() + at, 4);
    at += 4;
    EXPECT_LE(at + n, bytes.size());
    texts.push_back(bytes.substr(at, n));
    at += n;
  }
  EXPECT_EQ(at, bytes.size()) << "nothing but frames on standard output";
  return texts;
}

std::string request(const std::string& name, const std::string& id,
                    const std::string& extra = "") {
  return R"({"kestravaChannelMessage":{"client":{"id":"p-41","type":"Chrome","url":"https://example.test/app"},"kestravaSDKClientMessage":{"name":")" +
         name + R"(","messageId":")" + id + "\"" + extra + "}}}";
}

// Replaces the freshly generated message ids so that texts compare exactly.
std::string withFixedIds(const std::string& text) {
  static const std::regex uuid(
      "\"messageId\": \"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\"");
  return std::regex_replace(text, uuid, "\"messageId\": \"ID\"");
}

// A reply to the page p-41, exactly as written; members are the lines of the
// "kestravaSDKServerMessage" object after its "messageId" (already indented).
std::string replyToPage(const std::string& members) {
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

std::string errorReply(const std::string& replyTo, const std::string& error,
                       const std::string& name) {
  return replyToPage("            \"replyToMessageId\": \"" + replyTo + "\",\n"
                     "            \"error\": \"" + error + "\",\n"
                     "            \"name\": \"" + name + "\"\n");
}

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

TEST(HostEndToEndTest, BrowserModeAnswersInOrderAndExitsCleanlyWhenThePipeCloses) {
  std::string input;
  for (const std::string& r : kRequests) input += frame(r);
  const HostRun run = runHost({kExtension}, input);
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> replies = unframe(run.out);
  ASSERT_EQ(replies.size(), kExpected.size()) << run.out;
  for (size_t i = 0; i < replies.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(withFixedIds(replies[i]), kExpected[i]);
  }
  EXPECT_NE(run.logText.find("isRunByChrome=true"), std::string::npos);
  EXPECT_NE(run.logText.find("arg1=[" + kExtension + "]"), std::string::npos);
  EXPECT_NE(run.logText.find("registered tasks=[answer authenticate"), std::string::npos);
  EXPECT_EQ(run.logText.find("hunter2"), std::string::npos) << "password reached the log";
  EXPECT_EQ(run.err.find("hunter2"), std::string::npos) << "password reached standard error";
  EXPECT_EQ(run.logText.find("main shutdown complete, exit."), std::string::npos);
  EXPECT_EQ(run.err.rfind("KestravaSprocall: log file ", 0), 0u);
}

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

TEST(HostEndToEndTest, AuthorisedClientReachesTheRequestTasks) {
  const HostRun run = runHost({kExtension}, frame(request("hold", "7", R"(,"content":{"callId":3})")),
                          {"SPROCALL_AUTHORIZE_CLIENTS=1"});
  EXPECT_EQ(run.status, 0);
  const auto replies = unframe(run.out);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(withFixedIds(replies[0]), errorReply("7", "eOperationNotSupported", "hold"));
}

TEST(HostEndToEndTest, OversizeLengthEndsTheProcessCleanly) {
  const uint32_t huge = 0x7FFFFFFF;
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

TEST(HostEndToEndTest, ClosedOutputPipeIsAWriteErrorNotASignal) {
  const HostRun run = runHost({kExtension},
                              frame(request("getVersion", "1")) + frame(request("getVersion", "2")),
                              {}, false);
  EXPECT_EQ(run.status, 0) << "a status below -1000 means the host died of a signal";
  EXPECT_NE(run.logText.find("Failed flushing output"), std::string::npos);
  EXPECT_NE(run.logText.find("Broken pipe"), std::string::npos);
}

TEST(HostEndToEndTest, EmptyInputEndsAtOnce) {
  const HostRun run = runHost({kExtension}, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace rivez
