// The duplex device provider with a fake engine listing and a fake udev watch that the test
// drives: a headset plugged in and pulled out, seen by the provider's bus, by the device
// manager's observers and by the media layer's next lookup; and the watch of the kernel itself
// started and stopped.
#include "plugins/audio/src/audio/duplexaudio/duplexaudiodeviceprovider.h"

#include <dirent.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/mediaengine/Devices.h"
#include "platform/qdm/GstCommunicationsDeviceManager.h"
#include "plugins/audio/src/audio/duplexaudio/duplexaudiodevicewatch.h"
#include "plugins/audio/src/tests/fakes/FakeAudioEngine.h"
#include "plugins/audio/src/tests/fakes/FakeDeviceWatch.h"
#include "plugins/audio/src/tests/vekaudio_test_env.h"

namespace {

using Listing = fakeengine::State::Listing;

const char* kHeadset = "hw:CARD=Headset,DEV=0";
const Listing kDeskCard = {{"default", true}, {"hw:CARD=Desk,DEV=0", false}};
const Listing kDeskCardAndHeadset = {{"default", true}, {"hw:CARD=Desk,DEV=0", false}, {kHeadset, false}};

std::string text(gchar* owned) {
  std::string s = owned ? owned : "";
  g_free(owned);
  return s;
}

/// "Audio/Source hw:CARD=Desk,DEV=0", with " (default)" for the default device.
std::string describe(GstDevice* device) {
  std::string s = text(gst_device_get_device_class(device)) + " " + text(gst_device_get_display_name(device));
  if (GstStructure* properties = gst_device_get_properties(device)) {
    gboolean isDefault = FALSE;
    if (gst_structure_get_boolean(properties, "is-default", &isDefault) && isDefault) s += " (default)";
    gst_structure_free(properties);
  }
  return s;
}

std::vector<std::string> describeAll(GList* devices) {
  std::vector<std::string> said;
  for (GList* l = devices; l; l = l->next) said.push_back(describe(GST_DEVICE(l->data)));
  g_list_free_full(devices, gst_object_unref);
  return said;
}

/// What the bus holds, taken off it: "added <device>" and "removed <device>".
std::vector<std::string> reports(GstBus* bus) {
  std::vector<std::string> said;
  while (GstMessage* m = gst_bus_pop(bus)) {
    GstDevice* device = nullptr;
    if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_DEVICE_ADDED) {
      gst_message_parse_device_added(m, &device);
      said.push_back("added " + describe(device));
    } else if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_DEVICE_REMOVED) {
      gst_message_parse_device_removed(m, &device);
      said.push_back("removed " + describe(device));
    }
    if (device) gst_object_unref(device);
    gst_message_unref(m);
  }
  return said;
}

class DuplexAudioDeviceProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vekaudiotest::initOnce();
    fakeengine::install();
    fakewatch::install();
  }
  void TearDown() override { DuplexAudioDeviceWatch::setMaker(nullptr); }
  /// A provider of its own, apart from the one monitors share.
  static GstDeviceProvider* newProvider() {
    return GST_DEVICE_PROVIDER(gst_object_ref_sink(g_object_new(DUPLEX_TYPE_AUDIO_DEVICE_PROVIDER, nullptr)));
  }
};

TEST_F(DuplexAudioDeviceProviderTest, ProbeListsTheEnginesDevicesOnlyWhenASoundCardIsBehindThem) {
  struct Case {
    const char* what;
    Listing inputs, outputs;
    std::vector<std::string> listed;
  } cases[] = {
      {"a card", kDeskCard, {{"default", true}, {"null", false}, {"hw:CARD=Desk,DEV=0", false}},
       {"Audio/Source default (default)", "Audio/Source hw:CARD=Desk,DEV=0", "Audio/Sink default (default)",
        "Audio/Sink null", "Audio/Sink hw:CARD=Desk,DEV=0"}},
      {"a card to play on only", {{"default", true}}, {{"default", true}, {"front:CARD=Desk,DEV=0", false}},
       {"Audio/Source default (default)", "Audio/Sink default (default)", "Audio/Sink front:CARD=Desk,DEV=0"}},
      {"no card: the null PCM and a default that does not open", {{"default", true}, {"null", false}},
       {{"default", true}, {"null", false}}, {}},
  };
  GstDeviceProvider* provider = newProvider();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakeengine::setDevices(c.inputs, c.outputs);
    EXPECT_EQ(describeAll(gst_device_provider_get_devices(provider)), c.listed);
  }
  gst_object_unref(provider);
}

TEST_F(DuplexAudioDeviceProviderTest, AStartedProviderPostsTheDevicesOfAHeadsetPluggedInAndPulledOut) {
  fakeengine::setDevices(kDeskCard, kDeskCard);
  GstDeviceProvider* provider = newProvider();
  GstBus* bus = gst_device_provider_get_bus(provider);
  const int watches = fakewatch::alive();  // a monitor's provider may be watching too
  ASSERT_TRUE(gst_device_provider_start(provider));
  ASSERT_EQ(fakewatch::alive(), watches + 1);
  EXPECT_EQ(reports(bus), (std::vector<std::string>{"added Audio/Source default (default)",
                                                    "added Audio/Source hw:CARD=Desk,DEV=0",
                                                    "added Audio/Sink default (default)",
                                                    "added Audio/Sink hw:CARD=Desk,DEV=0"}));

  fakeengine::setDevices(kDeskCardAndHeadset, kDeskCardAndHeadset);
  fakewatch::uevent("add", "card1");
  fakewatch::uevent("add", "pcmC1D0p");  // the same listing again: nothing new
  EXPECT_EQ(reports(bus), (std::vector<std::string>{"added Audio/Source hw:CARD=Headset,DEV=0",
                                                    "added Audio/Sink hw:CARD=Headset,DEV=0"}));
  EXPECT_EQ(describeAll(gst_device_provider_get_devices(provider)),
            (std::vector<std::string>{"Audio/Source default (default)", "Audio/Source hw:CARD=Desk,DEV=0",
                                      "Audio/Sink default (default)", "Audio/Sink hw:CARD=Desk,DEV=0",
                                      "Audio/Source hw:CARD=Headset,DEV=0", "Audio/Sink hw:CARD=Headset,DEV=0"}));

  fakeengine::setDevices(kDeskCard, kDeskCard);
  fakewatch::uevent("remove", "pcmC1D0c");
  EXPECT_EQ(reports(bus), (std::vector<std::string>{"removed Audio/Source hw:CARD=Headset,DEV=0",
                                                    "removed Audio/Sink hw:CARD=Headset,DEV=0"}));

  // The last card pulled out: nothing is left to list.
  fakeengine::setDevices({{"default", true}, {"null", false}}, {{"default", true}});
  fakewatch::uevent("remove", "card0");
  EXPECT_EQ(reports(bus).size(), 4u);
  EXPECT_EQ(describeAll(gst_device_provider_get_devices(provider)), std::vector<std::string>{});

  gst_device_provider_stop(provider);
  EXPECT_EQ(fakewatch::alive(), watches);
  gst_object_unref(bus);
  gst_object_unref(provider);
}

TEST_F(DuplexAudioDeviceProviderTest, OnlyTheUeventsOfCardsAndPcmsListAgain) {
  GstDeviceProvider* provider = newProvider();
  ASSERT_TRUE(gst_device_provider_start(provider));
  struct Case {
    const char* action;
    const char* name;
    bool listsAgain;
  } cases[] = {
      {"add", "card1", true},        {"change", "card1", true},      {"add", "pcmC1D0p", true},
      {"remove", "pcmC1D0c", true},  {"add", "controlC1", false},    {"add", "timer", false},
      {"add", "seq", false},         {"add", "midiC1D0", false},     {"add", "hwC1D0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + c.name);
    const int before = fakeengine::listings();
    fakewatch::uevent(c.action, c.name);
    EXPECT_EQ(fakeengine::listings() > before, c.listsAgain);
  }
  gst_device_provider_stop(provider);
  gst_object_unref(provider);
}

TEST_F(DuplexAudioDeviceProviderTest, StartsAndStopsSafelyWhileUeventsArrive) {
  GstDeviceProvider* provider = newProvider();
  const int watches = fakewatch::alive();
  const int made = fakewatch::made();
  std::atomic<bool> done{false};
  std::thread plugging([&] {
    for (bool in = true; !done; in = !in) {
      fakeengine::setDevices(in ? kDeskCardAndHeadset : kDeskCard, kDeskCard);
      fakewatch::uevent(in ? "add" : "remove", "pcmC1D0c");
    }
  });
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(gst_device_provider_start(provider));
    gst_device_provider_stop(provider);
  }
  done = true;
  plugging.join();
  EXPECT_EQ(fakewatch::made() - made, 200);
  EXPECT_EQ(fakewatch::alive(), watches);  // one watch per start, each gone with its stop
  fakeengine::setDevices(kDeskCard, kDeskCard);
  EXPECT_EQ(describeAll(gst_device_provider_get_devices(provider)).size(), 4u);  // stopped: probed
  gst_object_unref(provider);
}

// ---- Through the monitors that share the registered provider ----

class Observed : public nuv::qdm::DeviceMonitor_Observer {
 public:
  void onDeviceAdded(std::shared_ptr<nuv::qdm::DeviceInfo> d) override { note("added " + d->getDeviceName()); }
  void onDeviceRemoved(std::shared_ptr<nuv::qdm::DeviceInfo> d) override { note("removed " + d->getDeviceName()); }
  void onDeviceChanged(std::shared_ptr<nuv::qdm::DeviceInfo> d) override { note("changed " + d->getDeviceName()); }
  /// Waits until `text` has been seen `times` times.
  bool waitFor(const std::string& text, int times) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] {
      return std::count(seen_.begin(), seen_.end(), text) >= times;
    });
  }

 private:
  void note(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    seen_.push_back(text);
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> seen_;
};

class MonitorsTest : public DuplexAudioDeviceProviderTest {
 protected:
  void SetUp() override {
    DuplexAudioDeviceProviderTest::SetUp();
    fakeengine::setDevices(kDeskCard, kDeskCard);
    // A provider still started by an earlier test's monitor (the media layer's lives as long
    // as the process) lists what the engine lists now.
    fakewatch::uevent("change", "card0");
    // The provider the monitors find is the one built into this test, which takes our fakes.
    GstDeviceProvider* shared = gst_device_provider_factory_get_by_name("duplexaudiodeviceprovider");
    ASSERT_TRUE(shared);
    EXPECT_TRUE(G_TYPE_CHECK_INSTANCE_TYPE(shared, DUPLEX_TYPE_AUDIO_DEVICE_PROVIDER));
    gst_object_unref(shared);
  }
};

TEST_F(MonitorsTest, TheDeviceManagerTellsItsObserversOfAHeadsetPluggedInAndPulledOut) {
  const int watchesBefore = fakewatch::alive();
  std::shared_ptr<nuv::qdm::CommunicationsDeviceManager> manager = nuv::qdm::createGstDeviceManager();
  ASSERT_TRUE(manager);
  Observed observed;
  manager->getDeviceMonitor()->addObserver(&observed);
  ASSERT_EQ(fakewatch::alive(), 1);  // one for the process, however many monitors start it

  fakeengine::setDevices(kDeskCardAndHeadset, kDeskCard);
  fakewatch::uevent("add", "pcmC1D0c");
  EXPECT_TRUE(observed.waitFor(std::string("added ") + kHeadset, 1));
  fakeengine::setDevices(kDeskCard, kDeskCard);
  fakewatch::uevent("remove", "pcmC1D0c");
  EXPECT_TRUE(observed.waitFor(std::string("removed ") + kHeadset, 1));

  manager->getDeviceMonitor()->removeObserver(&observed);
  manager.reset();
  EXPECT_EQ(fakewatch::alive(), watchesBefore);  // gone with the last monitor that started it
}

bool listed(Zel::DeviceClass cls, const std::string& name) {
  const std::vector<std::string> names = Zel::devices::list(cls);
  return std::find(names.begin(), names.end(), name) != names.end();
}

/// The element a call opens for the microphone `name`: its device, or "test device".
std::string microphoneOpened(const std::string& name) {
  GstElement* e = Zel::devices::create_element(Zel::DeviceClass::AudioSource, name);
  if (!e) return "none";
  gboolean test = FALSE;
  gchar* device = nullptr;
  g_object_get(e, "use-test-device", &test, "device-name", &device, nullptr);
  const std::string opened = test ? "test device" : text(device);
  if (test) g_free(device);
  gst_object_unref(gst_object_ref_sink(e));
  return opened;
}

TEST_F(MonitorsTest, TheNextLookupOfACallFindsAHeadsetPluggedInAndNotOnceItIsPulledOut) {
  EXPECT_TRUE(listed(Zel::DeviceClass::AudioSource, "hw:CARD=Desk,DEV=0"));
  EXPECT_FALSE(listed(Zel::DeviceClass::AudioSource, kHeadset));

  fakeengine::setDevices(kDeskCardAndHeadset, kDeskCard);
  fakewatch::uevent("add", "pcmC1D0c");
  EXPECT_TRUE(listed(Zel::DeviceClass::AudioSource, kHeadset));
  EXPECT_FALSE(listed(Zel::DeviceClass::AudioSink, kHeadset));
  EXPECT_EQ(microphoneOpened(kHeadset), kHeadset);

  // The last card pulled out: the call falls back on the test device.
  fakeengine::setDevices({{"default", true}}, {{"default", true}});
  fakewatch::uevent("remove", "card0");
  EXPECT_FALSE(listed(Zel::DeviceClass::AudioSource, kHeadset));
  EXPECT_FALSE(listed(Zel::DeviceClass::AudioSource, "hw:CARD=Desk,DEV=0"));
  EXPECT_EQ(microphoneOpened(kHeadset), "test device");
}

// ---- The watch of the kernel's sound devices ----

/// Threads of this process named `name` (the sanitizers' own threads come and go apart).
int threadsNamed(const std::string& name) {
  int n = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
      std::string thread;
      if (std::getline(comm, thread) && thread == name) ++n;
    }
    closedir(dir);
  }
  return n;
}

/// Whether the watch threads come to `n`: a joined thread leaves the kernel's list a moment
/// after the join returns, and a new one takes its name a moment after it starts.
bool comesToWatchThreads(int n) {
  for (int i = 0; i < 10000; ++i) {
    if (threadsNamed("duplex-udev") == n) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST(DuplexAudioDeviceWatchTest, TheKernelsWatchRunsOnAThreadOfItsOwnAndStopsAtOnceLeavingNone) {
  vekaudiotest::initOnce();
  DuplexAudioDeviceWatch::setMaker(nullptr);
  auto watch = DuplexAudioDeviceWatch::create([](const char*, const char*) {});
  ASSERT_TRUE(watch);
  EXPECT_TRUE(comesToWatchThreads(1));
  watch.reset();
  EXPECT_TRUE(comesToWatchThreads(0));
  // Destroyed at once, before its thread may have begun to run the loop.
  for (int i = 0; i < 50; ++i) {
    DuplexAudioDeviceWatch::create([](const char*, const char*) {}).reset();
    EXPECT_TRUE(comesToWatchThreads(0));
  }
}

}  // namespace
