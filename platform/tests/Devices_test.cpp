// The media layer's device lookups against two providers this test registers: one that can only
// be probed, counting its probes, and one that reports devices coming and going; beside the
// device manager's monitor, as in the program.

#include "platform/mediaengine/Devices.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/qdm/GstCommunicationsDeviceManager.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace Zel {
namespace {

// GstDevice is abstract: a device that only lists.
struct ListedDevice {
  // GObject requires the parent structure first, so that a pointer to this type also serves as a
  // GstDevice pointer.
  GstDevice parent;
};
struct ListedDeviceClass {
  GstDeviceClass parent_class;
};
// Generates listed_device_get_type(), which registers the type on its first call and wires in the
// two init functions below; they have nothing to set up.
G_DEFINE_TYPE(ListedDevice, listed_device, GST_TYPE_DEVICE)
void listed_device_class_init(ListedDeviceClass*) {}
void listed_device_init(ListedDevice*) {}

// Returns a floating reference, which callers take over with gst_object_ref_sink. The caps follow
// the class prefix: "Video/Source" gets video/x-raw, anything else audio/x-raw.
GstDevice* newDevice(const char* name, const char* cls) {
  GstCaps* caps = gst_caps_from_string(std::string(cls).find("Video") == 0 ? "video/x-raw" : "audio/x-raw");
  GstDevice* d = GST_DEVICE(g_object_new(listed_device_get_type(), "display-name", name, "caps", caps, "device-class", cls, nullptr));
  gst_caps_unref(caps);
  return d;
}

// ---- A provider that can only be probed ----

std::atomic<int> gProbes{0};

struct CountedProvider {
  GstDeviceProvider parent;
};
struct CountedProviderClass {
  GstDeviceProviderClass parent_class;
};
G_DEFINE_TYPE(CountedProvider, counted_provider, GST_TYPE_DEVICE_PROVIDER)

GList* countedProbe(GstDeviceProvider*) {
  ++gProbes;
  // Whoever asked for the probe takes over the list and the device reference in it, so a new
  // device is made for each probe.
  return g_list_append(nullptr, gst_object_ref_sink(newDevice("Counted microphone", "Audio/Source")));
}
void counted_provider_class_init(CountedProviderClass* klass) {
  // With probe set and start left unset, this provider can list its device but cannot report
  // changes; finding the device takes a call that gProbes counts.
  GST_DEVICE_PROVIDER_CLASS(klass)->probe = countedProbe;
  gst_device_provider_class_set_static_metadata(GST_DEVICE_PROVIDER_CLASS(klass), "Counted test devices",
                                                "Source/Audio", "Counts its probes", "Sprocall");
}
void counted_provider_init(CountedProvider*) {}

// ---- A provider that watches its devices and reports them coming and going ----

struct PluggingProvider {
  GstDeviceProvider parent;
};
struct PluggingProviderClass {
  GstDeviceProviderClass parent_class;
};
G_DEFINE_TYPE(PluggingProvider, plugging_provider, GST_TYPE_DEVICE_PROVIDER)

gboolean pluggingStart(GstDeviceProvider*) { return TRUE; }
void pluggingStop(GstDeviceProvider*) {}
void plugging_provider_class_init(PluggingProviderClass* klass) {
  // There is no hardware to watch: a start that reports success is enough for GStreamer to treat
  // the provider as running, and the tests then add and remove devices by hand.
  GST_DEVICE_PROVIDER_CLASS(klass)->start = pluggingStart;
  GST_DEVICE_PROVIDER_CLASS(klass)->stop = pluggingStop;
  gst_device_provider_class_set_static_metadata(GST_DEVICE_PROVIDER_CLASS(klass), "Plugging test devices",
                                                "Source/Video", "Devices plugged in by the test", "Sprocall");
}
void plugging_provider_init(PluggingProvider*) {}

/// Both providers registered before the first lookup of this process (every test calls this
/// first); the plugging one's instance.
GstDeviceProvider* plugging() {
  // The static's initialiser runs once per process, so repeated calls neither register the
  // providers again nor change the pointer.
  static GstDeviceProvider* provider = [] {
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
    gst_device_provider_register(nullptr, "countedtestdevices", GST_RANK_PRIMARY, counted_provider_get_type());
    gst_device_provider_register(nullptr, "pluggingtestdevices", GST_RANK_PRIMARY, plugging_provider_get_type());
    // GStreamer keeps one provider instance per factory, so devices added through this pointer
    // reach the monitors that use the same provider.
    return gst_device_provider_factory_get_by_name("pluggingtestdevices");
  }();
  return provider;
}

bool listed(DeviceClass cls, const std::string& name) {
  const std::vector<std::string> names = devices::list(cls);
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(Devices, LookupsAfterTheFirstProbeNoProviderAgain) {
  plugging();
  EXPECT_TRUE(listed(DeviceClass::AudioSource, "Counted microphone"));
  EXPECT_TRUE(listed(DeviceClass::AudioSource, "Test microphone"));
  // Taken after the first lookups, whose number of probes is left open. Ten rounds over three
  // classes make 30 lookups, and the count must not move.
  const int probes = gProbes;
  for (int call = 0; call < 10; ++call)
    for (DeviceClass cls : {DeviceClass::AudioSource, DeviceClass::AudioSink, DeviceClass::VideoSource})
      devices::list(cls);
  EXPECT_EQ(gProbes, probes);
  EXPECT_TRUE(listed(DeviceClass::AudioSource, "Counted microphone"));
}

TEST(Devices, ADeviceThatComesOrGoesIsSeenByTheNextLookup) {
  GstDeviceProvider* provider = plugging();
  // Asking first shows the camera absent and puts a lookup before its arrival, so the later answer
  // has to reflect the change.
  EXPECT_FALSE(listed(DeviceClass::VideoSource, "Plugged camera"));
  // The test's own reference keeps camera valid after the provider drops its one on removal.
  GstDevice* camera = GST_DEVICE(gst_object_ref_sink(newDevice("Plugged camera", "Video/Source")));
  gst_device_provider_device_add(provider, camera);
  EXPECT_TRUE(listed(DeviceClass::VideoSource, "Plugged camera"));
  EXPECT_FALSE(listed(DeviceClass::AudioSource, "Plugged camera"));
  gst_device_provider_device_remove(provider, camera);
  EXPECT_FALSE(listed(DeviceClass::VideoSource, "Plugged camera"));
  gst_object_unref(camera);
}

// Collects the names of added devices on the manager's monitor thread so that the test thread can
// wait for one; mutex_ guards names_ between them.
class Added : public nuv::qdm::DeviceMonitor_Observer {
 public:
  void onDeviceAdded(std::shared_ptr<nuv::qdm::DeviceInfo> d) override {
    std::lock_guard<std::mutex> lock(mutex_);
    names_.push_back(d->getDeviceName());
    changed_.notify_all();
  }
  void onDeviceRemoved(std::shared_ptr<nuv::qdm::DeviceInfo>) override {}
  void onDeviceChanged(std::shared_ptr<nuv::qdm::DeviceInfo>) override {}
  bool waitFor(const std::string& name) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is tested before sleeping, so a device reported before this call is found too;
    // false means 30 seconds passed without it.
    return changed_.wait_for(lock, std::chrono::seconds(30),
                             [&] { return std::find(names_.begin(), names_.end(), name) != names_.end(); });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> names_;
};

// The providers are one per process: the device manager's monitor and the lookups must not take
// a provider's reports from each other, whichever starts first and whichever goes.
TEST(Devices, TheDeviceManagerAndTheLookupsBothSeeADeviceThatComesWhileTheOtherLives) {
  GstDeviceProvider* provider = plugging();
  GstDevice* first = GST_DEVICE(gst_object_ref_sink(newDevice("First plugged camera", "Video/Source")));
  GstDevice* second = GST_DEVICE(gst_object_ref_sink(newDevice("Second plugged camera", "Video/Source")));
  {
    // The block bounds the manager's life: the pointer goes at the closing brace, before the
    // second camera is added, so the last lookups run without it.
    std::shared_ptr<nuv::qdm::CommunicationsDeviceManager> manager = nuv::qdm::createGstDeviceManager();
    ASSERT_TRUE(manager);
    Added added;
    manager->getDeviceMonitor()->addObserver(&added);
    EXPECT_FALSE(listed(DeviceClass::VideoSource, "First plugged camera"));
    gst_device_provider_device_add(provider, first);
    EXPECT_TRUE(added.waitFor("First plugged camera"));
    EXPECT_TRUE(listed(DeviceClass::VideoSource, "First plugged camera"));
    // added is destroyed before manager, which was given a plain pointer to it, so it has to be
    // unregistered here.
    manager->getDeviceMonitor()->removeObserver(&added);
  }
  gst_device_provider_device_add(provider, second);  // the manager is gone
  EXPECT_TRUE(listed(DeviceClass::VideoSource, "Second plugged camera"));
  // The provider outlives this test, so cameras left in it would show up in later lookups of the
  // process.
  gst_device_provider_device_remove(provider, first);
  gst_device_provider_device_remove(provider, second);
  EXPECT_FALSE(listed(DeviceClass::VideoSource, "First plugged camera"));
  gst_object_unref(first);
  gst_object_unref(second);
}

}  // namespace
}  // namespace Zel
