// The GStreamer device layer against a device provider this test registers: listing with the
// default flag, added and removed devices from the monitor's own thread, and the PCM player into
// a fake sink.

#include "platform/qdm/GstCommunicationsDeviceManager.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace nuv {
namespace qdm {
namespace {

// ---- A provider of devices whose elements need no hardware ----

struct QdmTestDevice {
  // GObject subclassing needs the parent instance as the first member: a GstDevice pointer and a
  // QdmTestDevice pointer are then the same address, which the cast in qdmTestCreateElement relies
  // on.
  GstDevice parent;
  // Borrowed, not copied: newDevice stores the caller's pointer, so it must outlive the device.
  // The callers here pass string literals.
  const char* factory;
};
struct QdmTestDeviceClass {
  GstDeviceClass parent_class;
};
// Generates qdm_test_device_get_type() and ties in the class_init and init functions by their name
// prefix, so those names must stay in step with this one.
G_DEFINE_TYPE(QdmTestDevice, qdm_test_device, GST_TYPE_DEVICE)

GstElement* qdmTestCreateElement(GstDevice* device, const gchar* name) {
  return gst_element_factory_make(reinterpret_cast<QdmTestDevice*>(device)->factory, name);
}
void qdm_test_device_class_init(QdmTestDeviceClass* klass) {
  GST_DEVICE_CLASS(klass)->create_element = qdmTestCreateElement;
}
void qdm_test_device_init(QdmTestDevice*) {}

// Builds a device from its name, class and flag, and remembers which element factory stands behind
// it. The result carries GObject's floating reference, which the provider takes over when the
// device is added.
GstDevice* newDevice(const char* name, const char* cls, const char* factory, bool isDefault) {
  // Only a class that starts with "Video" gets video caps: "Video/Source" matches at position 0,
  // while "Audio/Sink" falls through to audio.
  GstCaps* caps = gst_caps_from_string(std::string(cls).find("Video") == 0 ? "video/x-raw" : "audio/x-raw");
  GstStructure* properties = gst_structure_new("qdm-test", "is-default", G_TYPE_BOOLEAN, isDefault,
                                               "device.vendor.id", G_TYPE_STRING, "0a0b", nullptr);
  auto* d = static_cast<QdmTestDevice*>(g_object_new(qdm_test_device_get_type(), "display-name", name,
                                                     "caps", caps, "device-class", cls,
                                                     "properties", properties, nullptr));
  // The device holds its own reference to the caps and its own copy of the structure, so the ones
  // made here have to be released or they leak.
  gst_caps_unref(caps);
  gst_structure_free(properties);
  // The factory is a plain field and not a GObject property, so it can only be set after
  // construction.
  d->factory = factory;
  return GST_DEVICE(d);
}

struct QdmTestProvider {
  GstDeviceProvider parent;
};
struct QdmTestProviderClass {
  GstDeviceProviderClass parent_class;
};
G_DEFINE_TYPE(QdmTestProvider, qdm_test_provider, GST_TYPE_DEVICE_PROVIDER)

gboolean qdmTestStart(GstDeviceProvider* provider) {
  gst_device_provider_device_add(provider, newDevice("Qdm microphone", "Audio/Source", "audiotestsrc", true));
  gst_device_provider_device_add(provider, newDevice("Qdm speakers A", "Audio/Sink", "fakesink", false));
  gst_device_provider_device_add(provider, newDevice("Qdm speakers B", "Audio/Sink", "fakesink", true));
  gst_device_provider_device_add(provider, newDevice("Qdm camera", "Video/Source", "videotestsrc", false));
  return TRUE;
}
// Nothing to undo here: the provider base class drops the devices it holds when it is stopped, and
// the next start adds new ones.
void qdmTestStop(GstDeviceProvider*) {}

void qdm_test_provider_class_init(QdmTestProviderClass* klass) {
  GST_DEVICE_PROVIDER_CLASS(klass)->start = qdmTestStart;
  GST_DEVICE_PROVIDER_CLASS(klass)->stop = qdmTestStop;
  gst_device_provider_class_set_static_metadata(GST_DEVICE_PROVIDER_CLASS(klass), "Qdm test devices",
                                                "Source/Sink/Audio/Video", "Devices of the qdm tests",
                                                "Sprocall");
}
void qdm_test_provider_init(QdmTestProvider*) {}

// Registers the provider once per process and returns the same instance to each test. GStreamer
// hands out one provider object per factory, so a device added through this pointer also reaches a
// monitor that watches the factory.
GstDeviceProvider* registerProvider() {
  static GstDeviceProvider* provider = [] {
    // The registry must exist before anything is registered in it, and another part of the process
    // may already have set GStreamer up.
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
    gst_device_provider_register(nullptr, "qdmtestdevices", GST_RANK_PRIMARY + 100,
                                 qdm_test_provider_get_type());
    return gst_device_provider_factory_get_by_name("qdmtestdevices");
  }();
  return provider;
}

// Takes a fresh list from the monitor and returns the first device of that name, or null.
// Searching by name keeps the tests independent of other devices the machine may have and of their
// order.
std::shared_ptr<DeviceInfo> find(DeviceMonitor& monitor, const std::string& name) {
  std::vector<std::shared_ptr<DeviceInfo>> devices;
  monitor.getDeviceList(&devices);
  for (auto& d : devices)
    if (d->getDeviceName() == name) return d;
  return nullptr;
}

// Keeps each report as text such as "added Qdm headset", so a test can wait for one particular
// event and ignore those of unrelated devices.
class Events : public DeviceMonitor_Observer {
 public:
  void onDeviceAdded(std::shared_ptr<DeviceInfo> d) override { note("added " + d->getDeviceName()); }
  void onDeviceRemoved(std::shared_ptr<DeviceInfo> d) override { note("removed " + d->getDeviceName()); }
  void onDeviceChanged(std::shared_ptr<DeviceInfo> d) override { note("changed " + d->getDeviceName()); }
  // Searches the whole history, so a report that arrived before the call counts too. Gives up with
  // false after ten seconds instead of hanging the suite.
  bool waitFor(const std::string& text) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] {
      return std::find(seen_.begin(), seen_.end(), text) != seen_.end();
    });
  }
  std::thread::id thread;

 private:
  // The text and the reporting thread are stored under one lock before the notify, so a waiter
  // that finds the text also finds the thread filled in.
  void note(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    seen_.push_back(text);
    thread = std::this_thread::get_id();
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> seen_;
};

TEST(GstDeviceManagerTest, ListsDevicesWithTheirKindsAndDefaults) {
  registerProvider();
  std::shared_ptr<CommunicationsDeviceManager> manager = createGstDeviceManager();
  ASSERT_TRUE(manager);
  auto monitor = manager->getDeviceMonitor();
  ASSERT_TRUE(monitor);
  auto mic = find(*monitor, "Qdm microphone");
  ASSERT_TRUE(mic);
  EXPECT_TRUE(mic->canRecord());
  EXPECT_FALSE(mic->canPlayout());
  EXPECT_TRUE(mic->isDefault());
  // A device's identifier for a direction is its display name.
  EXPECT_EQ(mic->getRecordingDeviceIdentifier(), "Qdm microphone");
  EXPECT_EQ(mic->getPlayoutDeviceIdentifier(), "");
  EXPECT_EQ(mic->getVendorId(), "0a0b");
  auto camera = find(*monitor, "Qdm camera");
  ASSERT_TRUE(camera);
  EXPECT_TRUE(camera->canCapture());
  EXPECT_FALSE(camera->isDefault());
  EXPECT_EQ(camera->deviceTypeToString(camera->getDeviceType()), "capture");
}

TEST(GstDeviceManagerTest, AddedAndRemovedDevicesAreReportedOnTheMonitorsThread) {
  GstDeviceProvider* provider = registerProvider();
  std::shared_ptr<CommunicationsDeviceManager> manager = createGstDeviceManager();
  ASSERT_TRUE(manager);
  Events events;
  manager->getDeviceMonitor()->addObserver(&events);
  GstDevice* headset = newDevice("Qdm headset", "Audio/Source", "audiotestsrc", false);
  // Adding hands the floating reference to the provider, and removal drops it again. This second
  // reference keeps the headset valid across both calls until the unref below.
  gst_object_ref(headset);
  gst_device_provider_device_add(provider, headset);
  EXPECT_TRUE(events.waitFor("added Qdm headset"));
  EXPECT_NE(events.thread, std::this_thread::get_id());
  gst_device_provider_device_remove(provider, headset);
  EXPECT_TRUE(events.waitFor("removed Qdm headset"));
  gst_object_unref(headset);
  // The observer is a local registered by address and is destroyed before the manager, so it has
  // to be taken off first.
  manager->getDeviceMonitor()->removeObserver(&events);
}

// Gives `bytes` bytes of silence, then ends (or never ends with -1).
class Silence : public Source {
 public:
  explicit Silence(long bytes) : left_(bytes) {}
  // Follows the convention that 0 means the end. With 1600 bytes left and reads of 1024, the calls
  // return 1024, 576 and then 0.
  int read(void* buffer, int bytes) override {
    if (left_ == 0) return 0;
    // A negative left_ fills the whole request and is never counted down, which makes the source
    // endless. Otherwise the minimum is at most `bytes`, so the cast to int cannot lose anything.
    const int n = left_ < 0 ? bytes : static_cast<int>(std::min<long>(bytes, left_));
    std::memset(buffer, 0, static_cast<size_t>(n));
    if (left_ > 0) left_ -= n;
    return n;
  }

 private:
  long left_;
};

// Collects the stop reasons and never clears them. A test that waits twice must therefore wait for
// different reasons, or the first report would satisfy both waits.
class Ended : public PcmPlayer_Observer {
 public:
  void onPlayoutStopped(PcmPlayerStopReason reason, std::shared_ptr<PcmPlayerSession>) override {
    std::lock_guard<std::mutex> lock(mutex_);
    reasons_.push_back(reason);
    changed_.notify_all();
  }
  bool waitFor(PcmPlayerStopReason reason) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] {
      return std::find(reasons_.begin(), reasons_.end(), reason) != reasons_.end();
    });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<PcmPlayerStopReason> reasons_;
};

TEST(GstPcmPlayerTest, PlaysASourceToItsEndAndStopsOnRequest) {
  registerProvider();
  std::shared_ptr<CommunicationsDeviceManager> manager = createGstDeviceManager();
  ASSERT_TRUE(manager);
  auto player = manager->getPcmPlayer();
  ASSERT_TRUE(player);
  Ended ended;
  player->addObserver(&ended);

  // The session reads from this object by address, so it has to live until playback has ended.
  Silence shortTone(1600);
  auto finite = player->openSession(2, "Qdm speakers A", &shortTone);
  ASSERT_TRUE(finite);
  EXPECT_TRUE(ended.waitFor(PcmPlayerSourceEnded));

  Silence endless(-1);
  auto session = player->openSession(2, "", &endless);
  ASSERT_TRUE(session);
  // An endless source cannot end by itself, so the report awaited next can only come from this
  // request.
  session->stop();
  EXPECT_TRUE(ended.waitFor(PcmPlayerStopRequested));
  EXPECT_FALSE(session->isPlaying());

  EXPECT_FALSE(player->openSession(2, "No such speakers", &endless));
  player->removeObserver(&ended);
}

// Holds its report until let go, so that a removal racing it can be watched.
class HeldReport : public PcmPlayer_Observer {
 public:
  void onPlayoutStopped(PcmPlayerStopReason, std::shared_ptr<PcmPlayerSession>) override {
    std::unique_lock<std::mutex> lock(mutex_);
    inside_ = true;
    changed_.notify_all();
    // Keeps the reporting thread inside the callback until release() is called. The wait gives up
    // the mutex, which lets waitInside() and release() in. Both directions share one condition
    // variable, so each side checks its own flag.
    changed_.wait(lock, [&] { return released_; });
  }
  bool waitInside() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return inside_; });
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool inside_ = false;
  bool released_ = false;
};

TEST(GstPcmPlayerTest, ARemovalWaitsForTheReportInProgress) {
  registerProvider();
  std::shared_ptr<CommunicationsDeviceManager> manager = createGstDeviceManager();
  ASSERT_TRUE(manager);
  auto player = manager->getPcmPlayer();
  ASSERT_TRUE(player);
  // Held on the heap so that the test can destroy the observer at a chosen moment, right after the
  // removal has returned.
  auto held = std::make_unique<HeldReport>();
  player->addObserver(held.get());

  Silence shortTone(320);
  auto session = player->openSession(2, "", &shortTone);
  ASSERT_TRUE(session);
  // The removal may start only once the callback is known to be running, otherwise there would be
  // no report for it to wait for.
  ASSERT_TRUE(held->waitInside());

  std::atomic<bool> removed{false};
  // Needs its own thread, because removeObserver() blocks until release() and the test thread is
  // the one that calls release().
  std::thread remover([&] {
    player->removeObserver(held.get());
    removed = true;
  });
  // The removal cannot finish while the report runs: the observer would be freed under it.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(removed);
  held->release();
  remover.join();
  EXPECT_TRUE(removed);
  // The player is still alive here, so this relies on the finished removal meaning that no
  // callback will touch the observer again.
  held.reset();
}

}  // namespace
}  // namespace qdm
}  // namespace nuv
