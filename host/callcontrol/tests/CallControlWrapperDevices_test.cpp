// Device listing, choosing devices, device-monitor events.

#include <gtest/gtest.h>

#include "host/callcontrol/tests/WrapperTestSupport.h"

namespace rivez {
namespace {

using namespace wrapperfakes;
using nuv::qdm::FakeDeviceInfo;

constexpr int kRec = nuv::qdm::DeviceTypeRecording;
constexpr int kPlay = nuv::qdm::DeviceTypePlayout;
constexpr int kCap = nuv::qdm::DeviceTypeCapture;

std::shared_ptr<nuv::qdm::DeviceInfo> dev(const std::string& name, int kinds, bool isDefault = false) {
  return std::make_shared<FakeDeviceInfo>(name, kinds, isDefault);
}

struct DevicesTest : ::testing::Test {
  void SetUp() override { rig.build(); }
  std::vector<std::shared_ptr<MMDevice>> list(ApiReturnCodeEnum::ApiReturnCode expected = ApiReturnCodeEnum::eNoError) {
    std::vector<std::shared_ptr<MMDevice>> out;
    EXPECT_EQ(rig.wrapper->getMultimediaDevices(&out), expected);
    return out;
  }
  WrapperRig rig;
};

TEST_F(DevicesTest, DevicesInUseAreFlaggedAndNothingIsSetWhenTheyMatchTheChoice) {
  rig.devices->monitor->setDevices({dev("mic-A", kRec | kPlay), dev("spk-A", kPlay), dev("cam-A", kCap)});
  rig.manager->audio->playout = "mic-A";
  ASSERT_EQ(rig.wrapper->setPlayoutDevice("mic-A"), ApiReturnCodeEnum::eNoError);
  rig.manager->audio->journal.clear();
  rig.manager->video->journal.clear();
  auto devices = list();
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_TRUE(devices[0]->isSelectedRecordingDevice());
  EXPECT_TRUE(devices[0]->isSelectedPlayoutDevice()) << "one device in use for both kinds";
  EXPECT_FALSE(devices[1]->isSelectedPlayoutDevice());
  EXPECT_TRUE(devices[2]->isSelectedCaptureDevice());
  EXPECT_TRUE(rig.manager->audio->journal.entries().empty());
  EXPECT_TRUE(rig.manager->video->journal.entries().empty());
}

TEST_F(DevicesTest, ThePresentChoiceIsPutBackButTheFlagsShowTheDeviceInUse) {
  rig.devices->monitor->setDevices({dev("mic-A", kRec), dev("mic-B", kRec)});
  ASSERT_EQ(rig.wrapper->setRecordingDevice("mic-A"), ApiReturnCodeEnum::eNoError);
  rig.manager->audio->recording = "mic-B";  // the media layer moved on its own
  rig.manager->audio->journal.clear();
  auto devices = list();
  EXPECT_TRUE(rig.manager->audio->journal.has("setRecordingDevice(mic-A)"));
  EXPECT_FALSE(devices[0]->isSelectedRecordingDevice());
  EXPECT_TRUE(devices[1]->isSelectedRecordingDevice());
}

TEST_F(DevicesTest, AnUnpluggedChoiceGivesWayToTheFallbackInUse) {
  rig.devices->monitor->setDevices({dev("mic-B", kRec)});
  ASSERT_EQ(rig.wrapper->setRecordingDevice("mic-A"), ApiReturnCodeEnum::eNoError);
  rig.manager->audio->recording = "mic-B";
  rig.manager->audio->journal.clear();
  list();
  EXPECT_TRUE(rig.manager->audio->journal.has("setRecordingDevice(mic-B)"));
  rig.manager->audio->journal.clear();
  list();
  EXPECT_TRUE(rig.manager->audio->journal.entries().empty()) << "mic-B is now the choice";
}

TEST_F(DevicesTest, MissingDeviceFallsBackToTheDefaultElseTheLastCapable) {
  rig.devices->monitor->setDevices({dev("cam-1", kCap), dev("cam-2", kCap), dev("mic-1", kRec, true),
                                    dev("mic-2", kRec)});
  rig.manager->video->capture = "gone";
  rig.manager->audio->recording = "gone";
  list();
  EXPECT_TRUE(rig.manager->video->journal.has("setCaptureDevice(cam-2)"));
  EXPECT_TRUE(rig.manager->audio->journal.has("setRecordingDevice(mic-1)"));
}

TEST_F(DevicesTest, NoCapableDeviceEmptiesTheChoiceAndOnlyRecordingAndCaptureAreTold) {
  rig.devices->monitor->setDevices({});
  rig.manager->audio->journal.clear();
  list();
  EXPECT_TRUE(rig.manager->audio->journal.has("setRecordingDevice()"));
  EXPECT_FALSE(rig.manager->audio->journal.has("setPlayoutDevice()"));
  EXPECT_TRUE(rig.manager->video->journal.has("setCaptureDevice()"));
}

TEST_F(DevicesTest, ListingRefusals) {
  EXPECT_EQ(rig.wrapper->getMultimediaDevices(nullptr), ApiReturnCodeEnum::eInvalidArgument);
  rig.devices->monitor.reset();
  list(ApiReturnCodeEnum::eCapabilityMissing);
  WrapperRig bare;
  bare.devices.reset();
  bare.build();
  std::vector<std::shared_ptr<MMDevice>> out;
  EXPECT_EQ(bare.wrapper->getMultimediaDevices(&out), ApiReturnCodeEnum::eInvalidState);
  EXPECT_EQ(bare.wrapper->getMultimediaDevices(nullptr), ApiReturnCodeEnum::eInvalidArgument);
}

TEST_F(DevicesTest, ChoosingDevices) {
  rig.manager->audio->refused = {"bad"};
  rig.manager->audio->journal.clear();
  EXPECT_EQ(rig.wrapper->setPlayoutDevice("bad"), ApiReturnCodeEnum::eInvalidArgument);
  EXPECT_FALSE(rig.manager->audio->journal.has("setRingerDevice(bad)"));
  EXPECT_EQ(rig.wrapper->setPlayoutDevice("spk-B"), ApiReturnCodeEnum::eNoError);
  EXPECT_TRUE(rig.manager->audio->journal.has("setRingerDevice(spk-B)")) << "the ringer follows";
  rig.manager->video->refused = {"bad"};
  EXPECT_EQ(rig.wrapper->setCaptureDevice("bad"), ApiReturnCodeEnum::eInvalidArgument);

  WrapperRig noMedia;
  noMedia.manager->video.reset();
  noMedia.manager->audio.reset();
  noMedia.build();
  EXPECT_EQ(noMedia.wrapper->setRecordingDevice("x"), ApiReturnCodeEnum::eCapabilityMissing);
  EXPECT_EQ(noMedia.wrapper->setCaptureDevice("x"), ApiReturnCodeEnum::eCapabilityMissing);
}

TEST_F(DevicesTest, EachMonitorEventTellsEachObserverOnce) {
  auto d = dev("usb-headset", kRec | kPlay);
  rig.devices->monitor->add(d);
  rig.devices->monitor->change(d);
  rig.devices->monitor->remove(d);
  EXPECT_EQ(rig.observers.journal.count("devices changed"), 3u);
}

}  // namespace
}  // namespace rivez
