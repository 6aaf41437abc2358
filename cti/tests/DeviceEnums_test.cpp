#include "cti/quoztypes/DeviceEnums.h"

#include <gtest/gtest.h>

namespace {

struct Row {
  int value;
  const char* name;
};

TEST(DeviceEnums, ControlFlagNames) {
  using namespace DeviceControlFlagBitMaskEnum;
  for (const Row& r : {Row{1, "InControlList"}, Row{2, "AppAcquired"}, Row{4, "UserLoggedIn"},
                       Row{8, "ControlledProfileActive"}, Row{0, ""}, Row{3, ""}, Row{16, ""}}) {
    SCOPED_TRACE(r.value);
    const auto v = static_cast<DeviceControlFlagBitMask>(r.value);
    EXPECT_EQ(r.name, toString(v));
    EXPECT_EQ(*r.name ? r.value : 0, toInt(v));
  }
}

TEST(DeviceEnums, RegistrationStatusNames) {
  using namespace DeviceRegistrationStatusEnum;
  for (const Row& r :
       {Row{0, "Unknown"}, Row{1, "Registered"}, Row{2, "UnRegistered"}, Row{3, ""}, Row{-1, ""}}) {
    SCOPED_TRACE(r.value);
    const auto v = static_cast<DeviceRegistrationStatus>(r.value);
    EXPECT_EQ(r.name, toString(v));
    EXPECT_EQ(*r.name ? r.value : 0, toInt(v));
  }
}

TEST(DeviceEnums, ContentBitMapNames) {
  using namespace DeviceLineInfoContentBitMapEnum;
  for (const Row& r :
       {Row{0, "None"}, Row{1, "DeviceInfoStatic"}, Row{2, "DeviceInfoDynamic"},
        Row{4, "DeviceRegistrationInfo"}, Row{8, "LineInfo"}, Row{3, ""}, Row{9, ""}}) {
    SCOPED_TRACE(r.value);
    const auto v = static_cast<DeviceLineInfoContentBitMap>(r.value);
    EXPECT_EQ(r.name, toString(v));
    EXPECT_EQ(*r.name ? r.value : 0, toInt(v));
  }
}

}  // namespace
