#include <gtest/gtest.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include "host/CCWCmdClient.h"
#include "host/LogFactory.h"
#include "platform/logging/NUVLog.h"

namespace rivez {
namespace {

struct Observed {
  std::mutex mutex;
  std::vector<nuvlog::Record> records;
};

class LogPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    nuvlog::setObserver([this](const nuvlog::Record& r) {
      std::lock_guard<std::mutex> lock(observed_.mutex);
      // The host's lines; the wrapper's own lines (its sources live under callcontrol/) are
      // not what this test follows.
      if (r.logger == "rivez" && r.file.find("callcontrol/") == std::string::npos)
        observed_.records.push_back(r);
    });
  }
  void TearDown() override { nuvlog::setObserver({}); }
  std::vector<nuvlog::Record> records() {
    std::lock_guard<std::mutex> lock(observed_.mutex);
    return observed_.records;
  }
  Observed observed_;
};

TEST_F(LogPathTest, LinesReachTheProgramLogOnlyWhileTheWrapperIsLoaded) {
  auto client = std::make_shared<CCWCmdClient>();
  LogFactory::setProvider(client);
  ILog* log = LogFactory::getLogger();
  ASSERT_EQ(log, LogFactory::getLogger());
  log->logInfo("before load");
  client->loadCallControlWrapper();
  ICallControlWrapper* wrapper = client->getCallControlWrapper();
  client->loadCallControlWrapper();
  EXPECT_EQ(client->getCallControlWrapper(), wrapper) << "a second load does nothing";
  log->logInfo("while loaded %s");
  log->logInfo(std::string(5000, 'x'));
  client->releaseCallControlWrapper();
  EXPECT_EQ(client->getCallControlWrapper(), nullptr);
  log->logInfo("after release");

  const auto seen = records();
  ASSERT_EQ(seen.size(), 2u);
  const std::string prefix = "[" + std::to_string(getpid()) + "] ";
  EXPECT_EQ(seen[0].message, prefix + "while loaded %s");
  EXPECT_EQ(seen[0].level, NUVLogLevel_Info);
  EXPECT_EQ(seen[1].message, prefix + std::string(4095, 'x'));
}

// A helper that logs for its caller passes the caller's site on, as the host's own do.
void helperThatLogs(ILog* log, const std::string& text, const LogSite& site = LogSite::here()) {
  log->logInfo(text, site);
}

TEST_F(LogPathTest, EachLineNamesItsCallSite) {
  auto client = std::make_shared<CCWCmdClient>();
  client->loadCallControlWrapper();
  LogFactory::setProvider(client);
  ILog* log = LogFactory::getLogger();
  const int lineOfFirst = __LINE__ + 1;
  log->logInfo("direct");
  say(log, "through say");
  helperThatLogs(log, "through a helper");
  client->releaseCallControlWrapper();

  const auto seen = records();
  ASSERT_EQ(seen.size(), 3u);
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(seen[i].message);
    EXPECT_EQ(seen[i].file.substr(seen[i].file.rfind('/') + 1), "LogPath_test.cpp");
    EXPECT_EQ(seen[i].function, "TestBody");
    EXPECT_EQ(seen[i].line, lineOfFirst + static_cast<int>(i));
  }
}

TEST_F(LogPathTest, LinesAfterTheProviderIsGoneAreDropped) {
  {
    auto client = std::make_shared<CCWCmdClient>();
    client->loadCallControlWrapper();
    LogFactory::setProvider(client);
    client->releaseCallControlWrapper();
  }
  LogFactory::getLogger()->logInfo("dropped");
  EXPECT_TRUE(records().empty());
}

}  // namespace
}  // namespace rivez
