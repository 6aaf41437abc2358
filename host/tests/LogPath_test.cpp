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
      if (r.logger == "rivez") observed_.records.push_back(r);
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
