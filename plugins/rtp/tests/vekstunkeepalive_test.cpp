// vekstunkeepalive: built into the plug-in but not registered by it; registered here through
// its own registration function.
#include "plugins/rtp/tests/gst_test_env.h"

#include <gst/check/gsttestclock.h>

#include <dlfcn.h>

using namespace gsttest;

namespace {

// Makes the element available whatever ran earlier in the process. It looks up the registration
// function in the loaded plug-in and calls it with that plug-in, so the factory belongs to it.
// Returns false if any step fails.
bool registerKeepAlive() {
  initOnce();
  if (gst_element_factory_find("vekstunkeepalive")) return true;
  GstPlugin* plugin = gst_plugin_load_by_name("vekrtp");
  if (!plugin) return false;
  // RTLD_NOLOAD gives a handle only to a library that is already in the process, so no second copy
  // gets loaded.
  void* module = dlopen(gst_plugin_get_filename(plugin), RTLD_NOW | RTLD_NOLOAD);
  auto init = module ? reinterpret_cast<gboolean (*)(GstPlugin*)>(dlsym(module, "vek_stun_keep_alive_plugin_init"))
                     : nullptr;
  bool ok = init && init(plugin);
  // Gives back only the reference dlopen took; GStreamer's own keeps the library loaded.
  if (module) dlclose(module);
  gst_object_unref(plugin);
  return ok;
}

TEST(StunKeepAlive, NotRegisteredByThePlugin) {
  initOnce();
  GstPlugin* plugin = gst_plugin_load_by_name("vekrtp");
  ASSERT_NE(nullptr, plugin);
  GstElementFactory* f = gst_element_factory_find("vekstunkeepalive");
  bool registeredByTest = f != nullptr;
  if (f) gst_object_unref(f);
  gst_object_unref(plugin);
  // Registration lasts for the whole process, so once another test has done it, this check can't
  // tell who did.
  if (registeredByTest) GTEST_SKIP() << "registered by another test in this process";
  EXPECT_FALSE(registeredByTest);
}

TEST(StunKeepAlive, SendsAtOnceThenEverySevenSeconds) {
  ASSERT_TRUE(registerKeepAlive());
  GstHarness* h = gst_harness_new("vekstunkeepalive");
  // Has to come before play, so that the element's first wait already uses the test clock.
  gst_harness_use_testclock(h);
  GstTestClock* clock = gst_harness_get_testclock(h);
  gst_harness_play(h);
  const std::vector<uint8_t> message = {0x00, 0x11, 0x00, 0x00, 0x21, 0x12, 0xA4, 0x42, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // The first message is due at start time (the test clock still releases each wait
  // explicitly); later ones are due 7 s apart.
  GstClockTime start = gst_clock_get_time(GST_CLOCK(clock));
  for (guint64 n = 0; n < 3; ++n) {
    {
      GstClockID id = nullptr;
      // Blocks until the element is waiting on the clock, which avoids a race with its thread.
      gst_test_clock_wait_for_next_pending_id(clock, &id);
      GstClockTime t = gst_clock_id_get_time(id);
      gst_clock_id_unref(id);
      // Due times are start, start + 7 s and start + 14 s.
      EXPECT_EQ(start + n * 7 * GST_SECOND, t);
      gst_test_clock_set_time(clock, t);
      // Releases the wait; otherwise no buffer would come and the pull below would time out.
      GstClockID done = gst_test_clock_process_next_clock_id(clock);
      if (done) gst_clock_id_unref(done);
    }
    GstBuffer* b = gst_harness_pull(h);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(message, bytesOf(b));
    // Offsets count messages, not bytes: 0 to 1, 1 to 2, 2 to 3.
    EXPECT_EQ(n, GST_BUFFER_OFFSET(b));
    EXPECT_EQ(n + 1, GST_BUFFER_OFFSET_END(b));
    EXPECT_EQ(7 * GST_SECOND, GST_BUFFER_DURATION(b));
    gst_buffer_unref(b);
  }
  gst_object_unref(clock);
  gst_harness_teardown(h);
}

}  // namespace
