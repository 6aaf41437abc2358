// Every Yoxa message the codec writes is well-formed XML as xmllint judges it.

#include <gtest/gtest.h>

#include "callcontrol/src/utilities/YoxaParser.h"
#include "platform/testsupport/PeerProcess.h"

using namespace nuv::ecc::yoxa;

namespace {

TEST(YoxaXmllintTest, EveryEncodedMessageIsWellFormed) {
  std::string xmllint = peers::findProgram("xmllint");
  if (xmllint.empty()) GTEST_SKIP() << "xmllint not installed (libxml2-utils)";
  const int dataValues[] = {0, 1, -1, 4, 2147483647, -2147483647 - 1};
  std::vector<int> types;
  for (int i = 0; i < YoxaTypeStringMappingsCount; ++i) types.push_back(YoxaTypeStringMappings[i].type);
  types.push_back(17);  // a type without a row is written as ECC:Unknown
  // One xmllint run over one file per message: it fails and names the file of any message
  // that is not well-formed.
  peers::TempDir dir;
  std::vector<std::string> argv = {xmllint, "--noout"};
  int checked = 0;
  for (int t : types)
    for (int data : dataValues)
      for (auto kind : {EXECUTE, RESPONSE, EVENT}) {
        std::string name = "msg" + std::to_string(checked++) + ".xml";
        dir.write(name, YoxaParser::encodeYoxaMessage(kind, static_cast<yoxa_type>(t), data, data));
        argv.push_back(dir.path() + "/" + name);
      }
  std::string out, errors;
  EXPECT_EQ(0, peers::runTool(argv, "", out, &errors)) << errors;
  EXPECT_TRUE(errors.empty()) << errors;
  EXPECT_EQ(23 * 6 * 3, checked);
}

}  // namespace
