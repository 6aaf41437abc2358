#include "callcontrol/src/callcontrol/PhoneInfoImpl.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "callcontrol/src/callcontrol/PhoneModelLists.h"
#include "callcontrol/src/callcontrol/RemoteDestinationImpl.h"
#include "callcontrol/src/callcontrol/VersionDetailsImpl.h"
#include "callcontrol/tests/fakes/LogCapture.h"

using namespace nuv::ecc;

namespace {

TEST(PhoneInfoImplTest, FreshRecordHasInitialValues) {
  PhoneInfoImpl p;
  EXPECT_EQ("", p.getName());
  EXPECT_EQ(-1, p.getModel());
  EXPECT_EQ(ServiceStateType::eUnknown, p.getServiceState());
  EXPECT_EQ(PhoneConfigStatusEnum::eNoConfig, p.getConfigStatus());
  EXPECT_TRUE(p.isVideoConfigured());
  EXPECT_FALSE(p.isRemoteDevice());
  EXPECT_FALSE(p.isRoamdeskProfile());
  EXPECT_FALSE(p.isSoftPhone());
  EXPECT_TRUE(p.isDeskPhone());
}

struct ClassifyCase {
  const char* name;
  int model;
  std::string description;
  bool roamdesk;
  bool softPhone;
  bool deskPhone;
};

TEST(PhoneInfoImplTest, ClassifiesSoftAndDeskPhones) {
  const std::string soft = PhoneModelLists::softClientDescriptions().at(0);
  const std::string other = PhoneModelLists::deskPhoneExclusions().back();
  const ClassifyCase cases[] = {
      {"model 503, no description", 503, "", false, true, true},
      {"model 652", 652, "", false, true, true},
      {"other model id", 4242, "", false, false, true},
      {"soft description without id", -1, soft, false, true, false},
      {"soft description with desk id", 4242, soft, false, false, false},
      {"excluded device", -1, other, false, false, false},
      {"desk phone description", -1, "Desk phone model 1", false, false, true},
      {"description differs in case", -1, "soft client model 1", false, false, true},
      {"roamdesk profile", 503, soft, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PhoneInfoImpl p;
    p.setModel(c.model);
    p.setModelDescription(c.description);
    p.setRoamdeskProfile(c.roamdesk);
    EXPECT_EQ(c.softPhone, p.isSoftPhone());
    EXPECT_EQ(c.deskPhone, p.isDeskPhone());
  }
}

// Puts the process-wide soft-client list back as it was when the test began.
struct SoftClientListRestorer {
  const std::vector<std::string> saved = PhoneModelLists::softClientDescriptions();
  ~SoftClientListRestorer() { PhoneModelLists::setSoftClientDescriptions(saved); }
};

TEST(PhoneInfoImplTest, ListsAreConfigurationData) {
  SoftClientListRestorer restore;
  EXPECT_EQ(11u, PhoneModelLists::softClientDescriptions().size());
  auto exclusions = PhoneModelLists::deskPhoneExclusions();
  for (const auto& soft : PhoneModelLists::softClientDescriptions())
    EXPECT_NE(exclusions.end(), std::find(exclusions.begin(), exclusions.end(), soft));
  PhoneModelLists::setSoftClientDescriptions({"Lab Soft Client"});
  PhoneInfoImpl p;
  p.setModelDescription("Lab Soft Client");
  EXPECT_TRUE(p.isSoftPhone());
  EXPECT_FALSE(p.isDeskPhone());
  PhoneModelLists::setSoftClientDescriptions({});
  EXPECT_FALSE(p.isSoftPhone());
  EXPECT_TRUE(p.isDeskPhone());
}

std::shared_ptr<PhoneInfoImpl> record(const std::string& name) {
  auto p = std::make_shared<PhoneInfoImpl>();
  p->setName(name);
  return p;
}

TEST(PhoneInfoImplTest, MergeFillsGapsAndTakesState) {
  auto mine = record("QNT1");
  mine->setDescription("mine");
  mine->setConfig("old");
  mine->setConfigStatus(PhoneConfigStatusEnum::eCachedConfig);
  auto theirs = record("QNT1");
  theirs->setModel(4242);
  theirs->setModelDescription("Desk phone model 1");
  theirs->setDescription("theirs");
  theirs->setLineDNs({"1000", "1001"});
  theirs->setConfig("new");
  theirs->setConfigStatus(PhoneConfigStatusEnum::eFetchedConfig);
  theirs->setServiceState(ServiceStateType::eInService);
  theirs->setIsVideoEnabled(false);
  theirs->setRemoteDevice(true);
  theirs->setRemoteDestinations({RemoteDestination::create("cell", "555")});

  auto merged = mine->merge(theirs);
  ASSERT_TRUE(merged);
  EXPECT_EQ(4242, merged->getModel());
  EXPECT_EQ("Desk phone model 1", merged->getModelDescription());
  EXPECT_EQ("mine", merged->getDescription());
  EXPECT_EQ(2u, merged->getLineDNs().size());
  EXPECT_EQ("new", merged->getConfig());
  EXPECT_EQ(PhoneConfigStatusEnum::eFetchedConfig, merged->getConfigStatus());
  EXPECT_EQ(ServiceStateType::eInService, merged->getServiceState());
  EXPECT_FALSE(merged->isVideoConfigured());
  EXPECT_TRUE(merged->isRemoteDevice());
  EXPECT_EQ(1u, merged->getRemoteDestinations().size());
  // Neither input changed.
  EXPECT_EQ(-1, mine->getModel());
  EXPECT_EQ("old", mine->getConfig());
}

TEST(PhoneInfoImplTest, MergeEdgeCases) {
  auto mine = record("QNT1");
  EXPECT_FALSE(mine->merge(record("QNT2")));
  auto copy = mine->merge(nullptr);
  ASSERT_TRUE(copy);
  EXPECT_EQ("QNT1", copy->getName());
  EXPECT_NE(copy.get(), mine.get());

  auto theirs = record("QNT1");
  theirs->setConfig("<config/>");
  theirs->setConfigStatus(PhoneConfigStatusEnum::eFetchedConfig);
  auto merged = mine->merge(theirs);  // mine has no configuration: it keeps none
  EXPECT_EQ("", merged->getConfig());
  EXPECT_EQ(PhoneConfigStatusEnum::eNoConfig, merged->getConfigStatus());
}

TEST(PhoneInfoImplTest, CopyConstructors) {
  auto src = record("QNT9");
  src->setModel(7);
  src->setRoamdeskProfile(true);
  std::shared_ptr<PhoneInfo> asInterface = src;
  PhoneInfoImpl a(src.get());
  PhoneInfoImpl b(asInterface);
  PhoneInfoImpl c(static_cast<const PhoneInfoImpl*>(nullptr));
  EXPECT_EQ("QNT9", a.getName());
  EXPECT_EQ(7, b.getModel());
  EXPECT_TRUE(b.isRoamdeskProfile());
  EXPECT_EQ(-1, c.getModel());
}

TEST(PhoneInfoImplTest, GettersLogTheirNames) {
  LogCapture log;
  PhoneInfoImpl p;
  p.getName();
  p.isRoamdeskProfile();
  p.isVideoConfigured();
  EXPECT_TRUE(log.contains("getName()", NUVLogLevel_Debug));
  EXPECT_TRUE(log.contains("isRoamdeskProfile()", NUVLogLevel_Debug));
  EXPECT_FALSE(log.contains("isVideoConfigured()"));
}

TEST(RemoteDestinationTest, CreateAndPrint) {
  EXPECT_FALSE(RemoteDestination::create("cell", ""));
  auto d = RemoteDestination::create("", "5551234");
  ASSERT_TRUE(d);
  EXPECT_EQ("", d->getName());
  EXPECT_EQ("Name=\"\", Number=\"5551234\"", d->toString());
  EXPECT_EQ("Name=\"cell\", Number=\"1\"", RemoteDestination::create("cell", "1")->toString());
}

TEST(VersionDetailsTest, VersionText) {
  auto v = VersionDetails::getVersionDetails();
  ASSERT_TRUE(v);
  EXPECT_EQ(3, v->getMajor());
  EXPECT_EQ(5, v->getMinor());
  EXPECT_EQ(4, v->getBuild());
  EXPECT_EQ(184720, v->getRevision());
  EXPECT_FALSE(v->isSnapshotBuild());
  EXPECT_EQ("3.5.8.4 (184720)", v->toString());
  EXPECT_EQ(8, std::static_pointer_cast<VersionDetailsImpl>(v)->getVeryMinor());
}

}  // namespace
