/*
 * Turns a D-Bus signal carrying one boolean into a call of the callback with 1 or 2. start()
 * creates a main context and loop plus a thread that connects, subscribes and runs the loop, and
 * waits for that thread to say whether it got a connection. stop() ends the loop from inside the
 * context, after which the thread unsubscribes and drops the connection. Neither takes a lock, so
 * the owner must keep start() and stop() from overlapping.
 */
#include "platform/sysmon/LogindPowerWatch.h"

#include <gio/gio.h>
#include <pthread.h>

#include <future>

#include "platform/logging/NUVLog.h"

namespace NUVSystemMonitor {

namespace {

NUVLoggerHandle log() {
  static NUVLoggerHandle logger = NUVLogger_getLogger("nuv.sysmon");
  return logger;
}

void onPrepareForSleep(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                       GVariant* parameters, gpointer self) {
  // g_variant_get needs a format that matches the value, so a signal with other arguments is
  // dropped first. (true) gives 1, (false) gives 2.
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
  gboolean sleeping = FALSE;
  g_variant_get(parameters, "(b)", &sleeping);
  (*static_cast<std::function<void(int)>*>(self))(sleeping ? 1 : 2);
}

}  // namespace

LogindPowerWatch::LogindPowerWatch(std::function<void(int)> onEvent, std::string busAddress)
    : onEvent_(std::move(onEvent)), busAddress_(std::move(busAddress)) {}

LogindPowerWatch::~LogindPowerWatch() { stop(); }

bool LogindPowerWatch::start() {
  if (thread_.joinable()) return true;
  context_ = g_main_context_new();
  loop_ = g_main_loop_new(context_, FALSE);
  std::promise<bool> subscribed;
  std::future<bool> result = subscribed.get_future();
  thread_ = std::thread([this, &subscribed] {
    pthread_setname_np(pthread_self(), "sysmon-power");
    // GDBus delivers a subscription's signals to the context that was thread-default when it was
    // made, so this must precede the subscribe call; otherwise loop_ would not run the callback.
    g_main_context_push_thread_default(context_);
    GError* error = nullptr;
    GDBusConnection* bus =
        busAddress_.empty()
            ? g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error)
            : g_dbus_connection_new_for_address_sync(
                  busAddress_.c_str(),
                  static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                  nullptr, nullptr, &error);
    if (!bus) {
      NUV_LOG(log(), NUVLogLevel_Info,
              std::string("no sleep and wake events: ") + (error ? error->message : "no bus"));
      if (error) g_error_free(error);
      g_main_context_pop_thread_default(context_);
      subscribed.set_value(false);
      return;
    }
    const guint id = g_dbus_connection_signal_subscribe(
        bus, busAddress_.empty() ? "org.freedesktop.login1" : nullptr,
        "org.freedesktop.login1.Manager", "PrepareForSleep", "/org/freedesktop/login1", nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, onPrepareForSleep, &onEvent_, nullptr);
    subscribed.set_value(true);
    g_main_loop_run(loop_);
    g_dbus_connection_signal_unsubscribe(bus, id);
    g_object_unref(bus);
    g_main_context_pop_thread_default(context_);
  });
  // Waits for the thread's answer. After a failure the thread is already returning, so the join is
  // short and a later start() begins from scratch.
  const bool ok = result.get();
  if (!ok) {
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
    loop_ = nullptr;
    context_ = nullptr;
  }
  return ok;
}

void LogindPowerWatch::stop() {
  if (!thread_.joinable()) return;
  g_main_context_invoke(
      context_, [](gpointer loop) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      loop_);
  // A callback that stops the watch runs on this very thread, which cannot join itself.
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
    return;
  }
  thread_.join();
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
  loop_ = nullptr;
  context_ = nullptr;
}

}  // namespace NUVSystemMonitor
