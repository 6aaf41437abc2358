#include "plugins/audio/src/audio/duplexaudio/duplexaudiodevicewatch.h"

#include <gudev/gudev.h>
#include <pthread.h>

#include <atomic>
#include <thread>
#include <utility>

namespace {

class UdevSoundWatch : public DuplexAudioDeviceWatch {
 public:
  explicit UdevSoundWatch(Report report)
      : report_(std::move(report)), context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)) {
    // The client attaches its socket to the main context that is its thread's default when it
    // is made: ours, which only the watch thread runs.
    static const gchar* const kSubsystems[] = {"sound", nullptr};
    g_main_context_push_thread_default(context_);
    client_ = g_udev_client_new(kSubsystems);
    g_main_context_pop_thread_default(context_);
    g_signal_connect(client_, "uevent", G_CALLBACK(onUevent), this);
    thread_ = std::thread([this] { run(); });
  }

  ~UdevSoundWatch() override {
    // A quit of its own on the context: it ends the loop even if the thread has not begun to
    // run it yet (g_main_loop_quit before g_main_loop_run would be lost).
    GSource* quit = g_idle_source_new();
    g_source_set_callback(
        quit,
        [](gpointer loop) {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return gboolean(G_SOURCE_REMOVE);
        },
        loop_, nullptr);
    g_source_attach(quit, context_);
    g_source_unref(quit);
    thread_.join();
    g_signal_handlers_disconnect_by_data(client_, this);
    g_object_unref(client_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }

 private:
  static void onUevent(GUdevClient*, const gchar* action, GUdevDevice* device, gpointer self) {
    const gchar* name = g_udev_device_get_name(device);
    if (action && name) static_cast<UdevSoundWatch*>(self)->report_(action, name);
  }

  void run() {
    pthread_setname_np(pthread_self(), "duplex-udev");
    g_main_context_push_thread_default(context_);
    g_main_loop_run(loop_);
    g_main_context_pop_thread_default(context_);
  }

  Report report_;
  GMainContext* context_;
  GMainLoop* loop_;
  GUdevClient* client_ = nullptr;
  std::thread thread_;
};

std::unique_ptr<DuplexAudioDeviceWatch> makeUdevWatch(DuplexAudioDeviceWatch::Report report) {
  return std::make_unique<UdevSoundWatch>(std::move(report));
}

std::atomic<DuplexAudioDeviceWatch::Maker> g_maker{makeUdevWatch};

}  // namespace

std::unique_ptr<DuplexAudioDeviceWatch> DuplexAudioDeviceWatch::create(Report report) {
  return g_maker.load()(std::move(report));
}

void DuplexAudioDeviceWatch::setMaker(Maker maker) { g_maker = maker ? maker : makeUdevWatch; }
