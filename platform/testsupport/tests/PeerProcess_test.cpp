#include "platform/testsupport/PeerProcess.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string shell() {
  std::string sh = peers::findProgram("sh");
  EXPECT_FALSE(sh.empty());
  return sh;
}

TEST(RunTool, ReturnsTheExitStatusWithStandardOutputAndErrorApart) {
  std::string output, errors;
  EXPECT_EQ(peers::runTool({shell(), "-c", "echo out; echo err >&2; exit 3"}, "", output, &errors), 3);
  EXPECT_EQ(output, "out\n");
  EXPECT_EQ(errors, "err\n");
}

TEST(RunTool, FeedsItsInputToTheTool) {
  std::string output;
  EXPECT_EQ(peers::runTool({peers::findProgram("cat")}, "first line\nsecond line\n", output), 0);
  EXPECT_EQ(output, "first line\nsecond line\n");
}

// A tool that prints nothing for a while (tshark starting on a busy machine) is still read to
// its end: its output was once cut off after ten silent seconds while its status said success.
TEST(RunTool, ReadsTheWholeOutputOfAToolThatStaysSilentForLong) {
  std::string output;
  EXPECT_EQ(peers::runTool({shell(), "-c", "sleep 11; echo done"}, "", output), 0);
  EXPECT_EQ(output, "done\n");
}

// A tool that ends but leaves a background child holding its standard output: runTool returns
// with what the tool wrote and its status instead of waiting for the child.
TEST(RunTool, ReturnsOnceTheToolEndsEvenIfABackgroundChildHoldsItsOutput) {
  std::string output;
  EXPECT_EQ(peers::runTool({shell(), "-c", "sleep 4 & echo started"}, "", output), 0);
  EXPECT_EQ(output, "started\n");
}

}  // namespace
