/*
 * Compares the JSON for phones, devices, lines and the external window with exact texts, built
 * from fake snapshots. The device object begins with the members of the phone object and adds its
 * own state and a lines object keyed by directory number, so the phone and line tests cover parts
 * that the device test sees put together. If either the device or the phone is missing, one fixed
 * object is given for both cases.
 */
#include "host/EccDeviceInfoPtree.h"

#include <gtest/gtest.h>

#include "callcontrol/tests/fakes/FakeCallSnapshots.h"
#include "host/ExternalWindowStateToPtree.h"
#include "host/callcontrol/ExternalWindowState.h"
#include "host/tests/fakes/FakeCallControlWrapper.h"
#include "host/tests/fakes/Trees.h"

namespace rivez {
namespace {

using namespace testing;
using namespace fakes;

std::shared_ptr<FakePhoneInfo> phone(const std::string& name) {
  auto p = std::make_shared<FakePhoneInfo>();
  p->name = name;
  p->description = "Front desk";
  // A number here, but written to the JSON as the string "30016".
  p->model = 30016;
  p->modelDescription = "Soft client model 1";
  p->lineDNs = {"1001", "1002"};
  return p;
}

// With withInfo false the line exists but has no information, and the number is ignored. The
// device tests use such lines to show that they are skipped.
std::shared_ptr<FakeLine> lineWith(const std::string& number, bool withInfo = true) {
  auto line = std::make_shared<FakeLine>();
  if (withInfo) {
    auto info = std::make_shared<FakeLineInfo>();
    info->number = number;
    info->name = "Line " + number;
    info->label = "L" + number;
    info->externalNumber = "+" + number;
    line->info = info;
  }
  return line;
}

TEST(EccDeviceInfoPtreeTest, PhoneObjectGolden) {
  FakeCallControlWrapper wrapper;
  auto p = phone("QNTSEP0001");
  EXPECT_EQ(pageJson(EccPhoneInfoPtree::toPtree(&wrapper, p)),
            R"({"name":"QNTSEP0001","description":"Front desk","model":"30016","modelDescription":"Soft client model 1",)"
            R"("isSoftPhone":true,"isDeskPhone":false,"lineDNs":["1001","1002"],"serviceState":"eInService"})");
  // The same phone is changed and built again to reach two edge cases: an empty list must be
  // written as [] and not as an empty string, and service state 7, which has no name, gives an
  // empty string.
  p->lineDNs.clear();
  p->serviceState = nuv::ecc::ServiceStateType::ServiceState(7);
  const std::string json = pageJson(EccPhoneInfoPtree::toPtree(&wrapper, p));
  EXPECT_NE(json.find(R"("lineDNs":[])"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("serviceState":"")"), std::string::npos) << json;
  // A null phone gives an empty tree, not an object with empty members.
  EXPECT_TRUE(EccPhoneInfoPtree::toPtree(&wrapper, nullptr).empty());
}

TEST(EccDeviceInfoPtreeTest, CompleteDeviceGolden) {
  FakeCallControlWrapper wrapper;
  auto device = std::make_shared<FakeDeviceInfo>();
  device->serviceState = cc_service_state_t(1);
  device->serviceCause = 4;
  device->dnd = true;
  device->dndType = 2;
  // The middle line has no information and must leave no trace: the expected lines object goes
  // from 1001 straight to 1002.
  device->lines = {lineWith("1001"), lineWith("9", false), lineWith("1002")};
  EXPECT_EQ(pageJson(EccDeviceInfoPtree::toPtree(&wrapper, device, phone("QNTSEP0001"))),
            R"({"name":"QNTSEP0001","description":"Front desk","model":"30016","modelDescription":"Soft client model 1",)"
            R"("isSoftPhone":true,"isDeskPhone":false,"lineDNs":["1001","1002"],"serviceState":"eInService",)"
            R"("inService":1,"serviceCause":4,"isPrivate":false,"isDND":true,"DNDType":2,"exists":true,"lines":{)"
            R"("1001":{"capabilities":"","directoryNumber":"1001","externalNumber":"+1001","name":"Line 1001","label":"L1001","exists":true,"registered":true},)"
            R"("1002":{"capabilities":"","directoryNumber":"1002","externalNumber":"+1002","name":"Line 1002","label":"L1002","exists":true,"registered":true}}})");
}

TEST(EccDeviceInfoPtreeTest, MissingDeviceGolden) {
  FakeCallControlWrapper wrapper;
  // Some members have another type here than in a complete device: inService is false instead of a
  // number such as 1, and model is the number -1 instead of a string.
  const std::string missing =
      R"({"exists":false,"inService":false,"name":"","model":-1,"modelDescription":"","lines":{}})";
  // The phone passed in has a name, yet the expected name is empty: without a device nothing is
  // taken from the phone.
  EXPECT_EQ(pageJson(EccDeviceInfoPtree::toPtree(&wrapper, nullptr, phone("x"))), missing);
  EXPECT_EQ(pageJson(EccDeviceInfoPtree::toPtree(&wrapper, std::make_shared<FakeDeviceInfo>(), nullptr)), missing);
}

TEST(EccDeviceInfoPtreeTest, LineKeysAreWholeDirectoryNumbers) {
  FakeCallControlWrapper wrapper;
  auto device = std::make_shared<FakeDeviceInfo>();
  // In a property tree path a dot separates levels, so 12.34 used as a path would give a member 34
  // inside 12. The key has to be kept whole. The repeated number must not add a second member
  // either: three lines give two.
  device->lines = {lineWith("12.34"), lineWith("5"), lineWith("12.34")};
  const ContentTree tree = EccDeviceInfoPtree::toPtree(&wrapper, device, phone("x"));
  const ContentTree& lines = tree.get_child("lines");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines.begin()->first, "12.34");  // one member, first position kept
  EXPECT_NE(pageJson(tree).find(R"("lines":{"12.34":{"capabilities":"","directoryNumber":"12.34")"),
            std::string::npos);
  // With only a line that lacks information left, lines must still be an empty object and not
  // disappear.
  device->lines = {lineWith("1", false)};
  EXPECT_NE(pageJson(EccDeviceInfoPtree::toPtree(&wrapper, device, phone("x"))).find(R"("lines":{})"),
            std::string::npos);
}

TEST(EccDeviceInfoPtreeTest, LineObjectGolden) {
  // A null line gives the same members as a real one, with empty texts and both flags false.
  EXPECT_EQ(pageJson(EccDeviceInfoPtree::fromLineInfo(nullptr)),
            R"({"capabilities":"","directoryNumber":"","externalNumber":"","name":"","label":"","exists":false,"registered":false})");
  auto info = std::make_shared<FakeLineInfo>();
  info->number = "1001";
  info->name = "Jürgen";
  // Sets registered apart from exists: a line that is present but not registered has exists true
  // and registered false.
  info->registered = false;
  EXPECT_EQ(pageJson(EccDeviceInfoPtree::fromLineInfo(info)),
            R"({"capabilities":"","directoryNumber":"1001","externalNumber":"","name":"J\u00FCrgen","label":"","exists":true,"registered":false})");
}

TEST(ExternalWindowStateToPtreeTest, WindowStateGolden) {
  struct Row {
    ExternalWindowState state;
    const char* json;
  };
  ExternalWindowState a;
  a.callId = 3;
  a.showing = true;
  a.selfViewPip = false;
  a.alwaysOnTop = true;
  a.preview = false;
  a.title = "Call with Ann";
  ExternalWindowState b = a;
  // The explicit length keeps the zero byte and the text behind it in the string: Zo, two bytes
  // for ë, the zero byte and the six letters of hidden make 11. The JSON title must stop at the
  // zero byte.
  b.title = std::string("Zoë\0hidden", 11);
  // Apart from the title, which is set to empty, this state keeps its defaults, so row c also
  // records them: callId -1, selfViewPip and alwaysOnTop true, the others false.
  ExternalWindowState c;
  c.title = "";
  const Row rows[] = {
      {a, R"({"callId":3,"showing":true,"selfViewPip":false,"alwaysOnTop":true,"preview":false,"title":"Call with Ann"})"},
      {b, R"({"callId":3,"showing":true,"selfViewPip":false,"alwaysOnTop":true,"preview":false,"title":"Zo\u00EB"})"},
      {c, R"({"callId":-1,"showing":false,"selfViewPip":true,"alwaysOnTop":true,"preview":false,"title":""})"},
  };
  for (const Row& r : rows) EXPECT_EQ(pageJson(ExternalWindowStateToPtree::toPtree(&r.state)), r.json);
  // A null state gives the same text as row c. The index ties this check to the position of that
  // row in the table.
  EXPECT_EQ(pageJson(ExternalWindowStateToPtree::toPtree(nullptr)), rows[2].json);
}

}  // namespace
}  // namespace rivez
