/*
 * Implements the device manager on GStreamer: a device monitor that lists devices and reports
 * changes, and a player that sends PCM from a caller's source to a playout device.
 * createGstDeviceManager() starts the monitor and hands it to the player, which asks it for a sink
 * element for each session. The monitor has one thread that turns bus messages into observer
 * calls. Each playing session has a thread that waits for the pipeline's end, while GStreamer's
 * streaming thread pulls the samples through feed(). Observers are therefore called from these
 * threads, not from the caller's.
 */
#include "platform/qdm/GstCommunicationsDeviceManager.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/logging/NUVLog.h"

namespace nuv {
namespace qdm {

namespace {

NUVLoggerHandle log() {
  static NUVLoggerHandle logger = NUVLogger_getLogger("nuv.qdm");
  return logger;
}

// Takes over the text and frees it; null gives an empty string, and g_free() accepts null too.
std::string takeString(gchar* text) {
  std::string s = text ? text : "";
  g_free(text);
  return s;
}

// The structure keeps ownership of its text, so the result is a copy made before the structure is
// freed. A missing field, or one that is not a string, gives "".
std::string propertyText(const GstStructure* properties, const char* name) {
  if (!properties) return "";
  if (const gchar* s = gst_structure_get_string(properties, name)) return s;
  return "";
}

// A snapshot of a GstDevice: the constructor copies what it needs and keeps no reference, so the
// object stays valid after the device is unplugged and can be read from several threads.
class GstDeviceInfo : public DeviceInfo {
 public:
  explicit GstDeviceInfo(GstDevice* device) {
    name_ = takeString(gst_device_get_display_name(device));
    const std::string cls = takeString(gst_device_get_device_class(device));
    // The kinds are separate bits found by substring, so a class text naming both an audio source
    // and an audio sink gives 1 + 2 = 3.
    if (cls.find("Audio/Source") != std::string::npos) kinds_ |= DeviceTypeRecording;
    if (cls.find("Audio/Sink") != std::string::npos) kinds_ |= DeviceTypePlayout;
    if (cls.find("Video/Source") != std::string::npos) kinds_ |= DeviceTypeCapture;
    // The returned structure is the caller's to free. Without one, the device is simply not a
    // default and its vendor, product and hardware texts stay empty.
    if (GstStructure* properties = gst_device_get_properties(device)) {
      gboolean isDefault = FALSE;
      if (gst_structure_get_boolean(properties, "is-default", &isDefault)) default_ = isDefault;
      vendor_ = propertyText(properties, "device.vendor.id");
      product_ = propertyText(properties, "device.product.id");
      hardware_ = propertyText(properties, "device.bus-path");
      // The bus path is preferred; the device path serves only when the first is missing or empty.
      if (hardware_.empty()) hardware_ = propertyText(properties, "device.path");
      gst_structure_free(properties);
    }
  }

  std::string getDeviceIdentifier() const override { return name_; }
  std::string getDeviceName() const override { return name_; }
  std::string getVendorId() const override { return vendor_; }
  std::string getProductId() const override { return product_; }
  std::string getHardwareIdentifier() const override { return hardware_; }
  bool canRecord() const override { return kinds_ & DeviceTypeRecording; }
  bool canPlayout() const override { return kinds_ & DeviceTypePlayout; }
  bool canCapture() const override { return kinds_ & DeviceTypeCapture; }
  // The result may combine several bits, so compare it with a mask and not with a single
  // enumerator.
  DeviceType getDeviceType() const override { return static_cast<DeviceType>(kinds_); }
  bool isDefault() const override { return default_; }
  std::string getRecordingDeviceIdentifier() const override { return canRecord() ? name_ : ""; }
  std::string getPlayoutDeviceIdentifier() const override { return canPlayout() ? name_ : ""; }
  std::string getCaptureDeviceIdentifier() const override { return canCapture() ? name_ : ""; }
  std::string getRecordingDeviceName() const override { return canRecord() ? name_ : ""; }
  std::string getPlayoutDeviceName() const override { return canPlayout() ? name_ : ""; }
  std::string getCaptureDeviceName() const override { return canCapture() ? name_ : ""; }
  // Joins the names of the set bits: 3 gives "recording playout", and no known bit gives an empty
  // text. Each name brings its own trailing space, and the last one is cut off.
  std::string deviceTypeToString(DeviceType type) const override {
    std::string text;
    if (type & DeviceTypeRecording) text += "recording ";
    if (type & DeviceTypePlayout) text += "playout ";
    if (type & DeviceTypeCapture) text += "capture ";
    if (!text.empty()) text.pop_back();
    return text;
  }

 private:
  std::string name_;
  int kinds_ = 0;
  bool default_ = false;
  std::string vendor_;
  std::string product_;
  std::string hardware_;
};

// The only GstDeviceMonitor of the process (one manager at a time), and it must stay so: a
// device provider is one object for the process and reports to one monitor only (the last to
// take it, and none once that one goes), so a second monitor would take the added and removed
// devices from this one. The media layer's lookups read the providers directly for that reason.
class GstDeviceMonitorImpl : public DeviceMonitor {
 public:
  GstDeviceMonitorImpl() : monitor_(gst_device_monitor_new()) {
    // A device is listed when it matches one of the filters; the null caps leave its formats
    // unrestricted.
    gst_device_monitor_add_filter(monitor_, "Audio/Source", nullptr);
    gst_device_monitor_add_filter(monitor_, "Audio/Sink", nullptr);
    gst_device_monitor_add_filter(monitor_, "Video/Source", nullptr);
  }

  ~GstDeviceMonitorImpl() override {
    // The order matters: run() uses the monitor's bus, so the thread must be gone before the
    // monitor is released. The join can take about 100 ms, the longest run() waits before it looks
    // at the flag again, plus the time of an observer call in progress.
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (started_) gst_device_monitor_stop(monitor_);
    gst_object_unref(monitor_);
  }

  bool start() {
    // A machine without any device provider (no sound or camera plug-ins) simply has no
    // devices: the list is empty and the caller still gets a manager. Providers that exist
    // but all fail to start are an error.
    gchar** providers = gst_device_monitor_get_providers(monitor_);
    const bool noProviders = providers == nullptr || providers[0] == nullptr;
    g_strfreev(providers);
    if (noProviders) {
      NUV_LOG(log(), NUVLogLevel_Warning, "no GStreamer device provider is installed: no devices are listed");
      thread_ = std::thread([this] { run(); });
      return true;
    }
    // Remembered so that the destructor stops only a monitor that was started.
    started_ = gst_device_monitor_start(monitor_);
    if (!started_) {
      NUV_LOG(log(), NUVLogLevel_Error, "the GStreamer device monitor does not start");
      return false;
    }
    thread_ = std::thread([this] { run(); });
    return true;
  }

  void addObserver(DeviceMonitor_Observer* observer) override {
    if (!observer) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // An observer added twice is still told once.
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
      observers_.push_back(observer);
  }

  void removeObserver(DeviceMonitor_Observer* observer) override {
    std::lock_guard<std::mutex> lock(mutex_);
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
  }

  void getDeviceList(std::vector<std::shared_ptr<DeviceInfo>>* devices) override {
    if (!devices) return;
    // The list and a reference to each device in it belong to the caller, hence the full free
    // after the copies are made.
    GList* list = gst_device_monitor_get_devices(monitor_);
    for (GList* item = list; item; item = item->next)
      devices->push_back(std::make_shared<GstDeviceInfo>(GST_DEVICE(item->data)));
    g_list_free_full(list, gst_object_unref);
  }

  /// A new element of the playout device named name (empty: the default, else the first).
  GstElement* createSink(const std::string& name) {
    GstElement* element = nullptr;
    GList* list = gst_device_monitor_get_devices(monitor_);
    GstDevice* chosen = nullptr;
    for (GList* item = list; item; item = item->next) {
      GstDevice* device = GST_DEVICE(item->data);
      GstDeviceInfo info(device);
      if (!info.canPlayout()) continue;
      // Without a name the first playout device is taken provisionally and a default one replaces
      // it: for A, B (default), C the choice goes A, then B, and C changes nothing. With a name
      // the first match ends the search.
      if (name.empty() ? (!chosen || info.isDefault()) : info.getDeviceName() == name) chosen = device;
      if (!name.empty() && chosen) break;
    }
    // The chosen device is only borrowed from the list, so its element has to be made before the
    // list is freed.
    if (chosen) element = gst_device_create_element(chosen, nullptr);
    g_list_free_full(list, gst_object_unref);
    return element;
  }

 private:
  void run() {
    pthread_setname_np(pthread_self(), "qdm-monitor");
    GstBus* bus = gst_device_monitor_get_bus(monitor_);
    while (!stopping_) {
      // The wait is limited so that the loop notices stopping_ even when no device changes.
      GstMessage* message = gst_bus_timed_pop_filtered(
          bus, 100 * GST_MSECOND,
          static_cast<GstMessageType>(GST_MESSAGE_DEVICE_ADDED | GST_MESSAGE_DEVICE_REMOVED |
                                      GST_MESSAGE_DEVICE_CHANGED));
      if (!message) continue;
      GstDevice* device = nullptr;
      void (DeviceMonitor_Observer::*callback)(std::shared_ptr<DeviceInfo>) = nullptr;
      switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_DEVICE_ADDED:
          gst_message_parse_device_added(message, &device);
          callback = &DeviceMonitor_Observer::onDeviceAdded;
          break;
        case GST_MESSAGE_DEVICE_REMOVED:
          gst_message_parse_device_removed(message, &device);
          callback = &DeviceMonitor_Observer::onDeviceRemoved;
          break;
        // The filter above lets three message types through, so what remains here is a changed
        // device. Its former state is not asked for.
        default:
          gst_message_parse_device_changed(message, &device, nullptr);
          callback = &DeviceMonitor_Observer::onDeviceChanged;
          break;
      }
      if (device) {
        auto info = std::make_shared<GstDeviceInfo>(device);
        // The parse call gave a reference of its own; the snapshot has copied the texts, so it can
        // go now.
        gst_object_unref(device);
        std::vector<DeviceMonitor_Observer*> observers;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          // The observers are called from a copy with the mutex free, so a callback may add or
          // remove observers without deadlock.
          observers = observers_;
        }
        for (DeviceMonitor_Observer* observer : observers) (observer->*callback)(info);
      }
      gst_message_unref(message);
    }
    gst_object_unref(bus);
  }

  GstDeviceMonitor* monitor_;
  bool started_ = false;
  // Atomic because the destructor sets it while run() reads it on the other thread.
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<DeviceMonitor_Observer*> observers_;
  std::thread thread_;
};

// The samples the tone and ring generators make: 16-bit signed, little-endian, 8 kHz, mono.
constexpr const char* kSourceCaps = "audio/x-raw,format=S16LE,layout=interleaved,rate=8000,channels=1";
// 160 samples of 2 bytes each, at 8000 samples a second.
constexpr int kChunkBytes = 320;  // 20 ms

class GstPcmPlayerSession;

// Opens sessions and passes their ends on to the observers. Two mutexes are taken in a fixed
// order, telling_ before mutex_: telling_ spans the whole round of reports, while mutex_ covers
// only the list and is free during a callback.
class GstPcmPlayer : public PcmPlayer, public std::enable_shared_from_this<GstPcmPlayer> {
 public:
  explicit GstPcmPlayer(std::shared_ptr<GstDeviceMonitorImpl> monitor) : monitor_(std::move(monitor)) {}

  void addObserver(PcmPlayer_Observer* observer) override {
    if (!observer) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
      observers_.push_back(observer);
  }
  // Waits for a report in progress on another thread, so that the observer may be destroyed
  // once this returns (an observer may still remove itself from inside its own report).
  void removeObserver(PcmPlayer_Observer* observer) override {
    std::lock_guard<std::recursive_mutex> telling(telling_);
    std::lock_guard<std::mutex> lock(mutex_);
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
  }
  std::shared_ptr<PcmPlayerSession> openSession(int kind, const std::string& device, Source* source) override;

  void tell(PcmPlayerStopReason reason, std::shared_ptr<PcmPlayerSession> session) {
    // Recursive, so that an observer can remove itself from its own callback on this thread, while
    // a removal on another thread has to wait for the round to finish.
    std::lock_guard<std::recursive_mutex> telling(telling_);
    std::vector<PcmPlayer_Observer*> observers;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      observers = observers_;
    }
    for (PcmPlayer_Observer* observer : observers) {
      {
        // Skips an observer removed by an earlier one's report.
        std::lock_guard<std::mutex> lock(mutex_);
        if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) continue;
      }
      observer->onPlayoutStopped(reason, session);
    }
  }

 private:
  std::shared_ptr<GstDeviceMonitorImpl> monitor_;
  std::recursive_mutex telling_;  // held while observers are told; a removal waits for it
  std::mutex mutex_;
  std::vector<PcmPlayer_Observer*> observers_;
};

// One playback. open() builds the pipeline, startWatching() starts the thread that waits for its
// end, and from then on the session holds itself through self_, so the caller may drop its pointer
// without cutting the sound. Playing ends when the source runs dry, on stop() or on a pipeline
// error; each of these reaches watch() as a bus message.
class GstPcmPlayerSession : public PcmPlayerSession,
                            public std::enable_shared_from_this<GstPcmPlayerSession> {
 public:
  GstPcmPlayerSession(std::weak_ptr<GstPcmPlayer> player, Source* source)
      : player_(std::move(player)), source_(source) {}

  ~GstPcmPlayerSession() override {
    stop();
    if (thread_.joinable()) {
      // The last reference may be the one watch() holds, and then this runs on the session's own
      // thread, which cannot join itself.
      if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
      else
        thread_.join();
    }
    if (pipeline_) {
      // Going to NULL stops the streaming threads, so feed() is no longer called on this object
      // when its members go away. A session whose open() failed is also cleaned up here.
      gst_element_set_state(pipeline_, GST_STATE_NULL);
      gst_object_unref(pipeline_);
    }
  }

  bool open(GstElement* sink) {
    pipeline_ = gst_pipeline_new("qdm-pcm");
    GstElement* src = gst_element_factory_make("appsrc", nullptr);
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    // Takes over the sink even on failure. The elements are not in the pipeline yet, so they are
    // released one by one; the pipeline itself is left to the destructor.
    if (!pipeline_ || !src || !convert || !resample || !sink) {
      for (GstElement* e : {src, convert, resample, sink})
        if (e) gst_object_unref(e);
      return false;
    }
    GstCaps* caps = gst_caps_from_string(kSourceCaps);
    // Time format because feed() stamps each buffer itself. With blocking off, a push returns at
    // once instead of waiting for room in the queue.
    g_object_set(src, "caps", caps, "format", GST_FORMAT_TIME, "is-live", FALSE, "block", FALSE, nullptr);
    gst_caps_unref(caps);
    // From here the pipeline owns the elements, so the later failure paths need not release them.
    gst_bin_add_many(GST_BIN(pipeline_), src, convert, resample, sink, nullptr);
    if (!gst_element_link_many(src, convert, resample, sink, nullptr)) return false;
    appsrc_ = src;
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = [](GstAppSrc*, guint, gpointer self) {
      static_cast<GstPcmPlayerSession*>(self)->feed();
    };
    gst_app_src_set_callbacks(GST_APP_SRC(src), &callbacks, this, nullptr);
    // The change may still be under way on return; only an immediate failure counts here. A later
    // one arrives as an error on the bus, where watch() picks it up.
    return gst_element_set_state(pipeline_, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
  }

  void startWatching() {
    // Must be set before the thread starts, since watch() moves it out when playback ends.
    self_ = shared_from_this();
    thread_ = std::thread([this] { watch(); });
  }

  void stop() override {
    // Only the first call acts. The end of stream queues behind samples already pushed, so these
    // still play before watch() reports the stop.
    if (stopRequested_.exchange(true)) return;
    if (appsrc_) gst_app_src_end_of_stream(GST_APP_SRC(appsrc_));
  }

  bool isPlaying() const override { return playing_; }

 private:
  // Called by the appsrc when it wants data; pushes one chunk, or ends the stream when the source
  // returns 0 or less. A null source counts as ended at once.
  void feed() {
    if (stopRequested_ || ended_) return;
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, kChunkBytes, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    const int got = source_ ? source_->read(map.data, kChunkBytes) : 0;
    gst_buffer_unmap(buffer, &map);
    if (got <= 0) {
      gst_buffer_unref(buffer);
      ended_ = true;
      gst_app_src_end_of_stream(GST_APP_SRC(appsrc_));
      return;
    }
    // A short read shortens the buffer: 160 bytes become 10 ms of sound.
    gst_buffer_set_size(buffer, got);
    // offset_ counts bytes, and 8000 samples of 2 bytes make 16000 bytes a second: the third full
    // chunk starts at byte 640, which is 40 ms.
    GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(offset_, GST_SECOND, 16000);
    GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(got, GST_SECOND, 16000);
    offset_ += static_cast<guint64>(got);
    // The push takes over the buffer, so it is not released here.
    gst_app_src_push_buffer(GST_APP_SRC(appsrc_), buffer);
  }

  void watch() {
    pthread_setname_np(pthread_self(), "qdm-pcm");
    GstBus* bus = gst_element_get_bus(pipeline_);
    PcmPlayerStopReason reason = PcmPlayerSourceEnded;
    for (;;) {
      GstMessage* message = gst_bus_timed_pop_filtered(
          bus, GST_CLOCK_TIME_NONE, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
      if (!message) continue;
      const bool error = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
      gst_message_unref(message);
      // An error wins over a requested stop. Both stop() and a dry source show up as end of
      // stream, and stopRequested_ tells them apart.
      reason = error ? PcmPlayerDeviceError : stopRequested_ ? PcmPlayerStopRequested : PcmPlayerSourceEnded;
      break;
    }
    gst_object_unref(bus);
    // The pipeline is shut down and playing_ cleared before the report, so an observer finds
    // isPlaying() false and the sink closed.
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    playing_ = false;
    // Moving the pointer out breaks the session's hold on itself. When this local goes at the end
    // of the function it may destroy the session, so nothing may touch a member after that.
    std::shared_ptr<GstPcmPlayerSession> self = std::move(self_);
    // The session refers to its player weakly; if the player is gone, the end is not reported.
    if (std::shared_ptr<GstPcmPlayer> player = player_.lock()) player->tell(reason, self);
  }

  std::weak_ptr<GstPcmPlayer> player_;
  // Not owned. feed() reads it on the streaming thread, so it has to stay alive while the session
  // plays.
  Source* source_;
  GstElement* pipeline_ = nullptr;
  // Borrowed from the pipeline, which keeps it alive until the destructor releases it.
  GstElement* appsrc_ = nullptr;
  guint64 offset_ = 0;
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> ended_{false};
  std::atomic<bool> playing_{true};
  std::shared_ptr<GstPcmPlayerSession> self_;  // alive until its end is reported
  std::thread thread_;
};

// The kind is ignored; the device name alone selects the sink. Returns null when there is no such
// device or the pipeline does not start, and in these cases observers hear nothing.
std::shared_ptr<PcmPlayerSession> GstPcmPlayer::openSession(int, const std::string& device,
                                                            Source* source) {
  GstElement* sink = monitor_->createSink(device);
  if (!sink) {
    NUV_LOG(log(), NUVLogLevel_Error, "no playout device \"" + device + "\"");
    return nullptr;
  }
  auto session = std::make_shared<GstPcmPlayerSession>(weak_from_this(), source);
  if (!session->open(sink)) {
    NUV_LOG(log(), NUVLogLevel_Error, "cannot play on \"" + device + "\"");
    return nullptr;
  }
  // From here the end can be reported on the session's thread, even before the caller has received
  // the pointer.
  session->startWatching();
  return session;
}

// Shares one monitor between both interfaces, so the player picks from the same devices that are
// listed; the player's own reference keeps the monitor alive while someone still holds the player.
class GstCommunicationsDeviceManager : public CommunicationsDeviceManager {
 public:
  explicit GstCommunicationsDeviceManager(std::shared_ptr<GstDeviceMonitorImpl> monitor)
      : monitor_(monitor), player_(std::make_shared<GstPcmPlayer>(monitor)) {}
  std::shared_ptr<DeviceMonitor> getDeviceMonitor() override { return monitor_; }
  std::shared_ptr<PcmPlayer> getPcmPlayer() override { return player_; }

 private:
  std::shared_ptr<GstDeviceMonitorImpl> monitor_;
  std::shared_ptr<GstPcmPlayer> player_;
};

}  // namespace

std::shared_ptr<CommunicationsDeviceManager> createGstDeviceManager() {
  if (!gst_is_initialized()) gst_init(nullptr, nullptr);
  auto monitor = std::make_shared<GstDeviceMonitorImpl>();
  // A null result here becomes the empty result of CommunicationsDeviceManager::create().
  if (!monitor->start()) return nullptr;
  return std::make_shared<GstCommunicationsDeviceManager>(monitor);
}

// Only registers the function; GStreamer is initialised and the monitor started when create() is
// called.
void installGstDeviceManager() { CommunicationsDeviceManager::setMaker(createGstDeviceManager); }

}  // namespace qdm
}  // namespace nuv
