// The MAC address the softphone derives when it has none of its own: the first six bytes of
// the MD5 of the FlowGrid client's model, version and the device's address, cut to 56
// characters, as md5sum computes it.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/testsupport/PeerProcess.h"
#include "sipstack/common/plat_api.h"
#include "softphonewrapper/tests/peers/ServicePeerRig.h"

namespace sppeer {
namespace {

std::string hex(const unsigned char* bytes, size_t size) {
  std::string out;
  char two[3];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    out += two;
  }
  return out;
}

TEST(ServiceMacAddressPeer, TheDerivedAddressIsTheMd5OfTheFirst56Characters) {
  const std::string md5sum = peers::findProgram("md5sum");
  if (md5sum.empty()) GTEST_SKIP() << "md5sum is not installed";
  // 45 + 3 characters, then the address: 8 characters fill the 56 exactly, a ninth is cut.
  const std::string model = "GenModel-" + std::string(36, 'q');
  const std::string version = "7.3";
  const struct {
    const char* name;
    const char* address;
  } cases[] = {{"exactly 56", "10.1.2.3"}, {"last character cut", "127.0.0.6"}, {"no address", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto service = std::make_shared<Service>(nullptr, nullptr, CC_SDP_DIRECTION_NO_PREFERENCE,
                                             VideoPolicyEnum::usePhoneConfigSetting, true, model, version,
                                             "not a MAC");
    service->init();
    if (*c.address) service->setLocalAddressAndGateway(c.address, "10.1.2.254");
    service->setMacAddress();
    unsigned char mac[6];
    platGetMacAddr(reinterpret_cast<char*>(mac));
    service->destroy();

    const std::string source = (model + version + c.address).substr(0, 56);
    std::string output;
    ASSERT_EQ(peers::runTool({md5sum}, source, output), 0);
    EXPECT_EQ(hex(mac, 6), output.substr(0, 12)) << "md5sum of \"" << source << "\": " << output;
  }
}

}  // namespace
}  // namespace sppeer
