// Plug-in entry point: the four factories are registered in a fixed order and the first
// failure ends the load. Runs in a process of its own with a private registry, since it
// spoils the type of the second factory on purpose.
#include <glib/gstdio.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const char* const kOrder[] = {"vekenc_h264bs", "vekdec_h264simulcastbin", "vek_h264temporalsplitter",
                              "vek_h264temporalfunnel"};

bool hasFactory(const char* name) {
  GstElementFactory* f = gst_element_factory_find(name);
  if (f) gst_object_unref(f);
  return f != nullptr;
}

}  // namespace

TEST(SimulcastPluginRegistration, SecondRegistrationFailingEndsTheLoad) {
  gchar* dir = g_dir_make_tmp("veksimulcast-registry-XXXXXX", nullptr);
  ASSERT_NE(nullptr, dir);
  const std::string registry = std::string(dir) + "/registry.bin";
  setenv("GST_REGISTRY_1_0", registry.c_str(), 1);
  setenv("GST_PLUGIN_SYSTEM_PATH_1_0", dir, 1);
  unsetenv("GST_PLUGIN_PATH_1_0");
  unsetenv("GST_PLUGIN_PATH");
  gst_init(nullptr, nullptr);

  // Taking the type name of the second element first makes its registration fail.
  GTypeInfo info = {};
  info.class_size = sizeof(GObjectClass);
  info.instance_size = sizeof(GObject);
  ASSERT_NE(G_TYPE_INVALID, g_type_register_static(G_TYPE_OBJECT, "VekH264SimulcastDecBin", &info, GTypeFlags(0)));

  GError* error = nullptr;
  GstPlugin* plugin = gst_plugin_load_file(SPROCALL_GST_PLUGIN_DIR "/libveksimulcast.so", &error);
  EXPECT_EQ(nullptr, plugin) << "the load must fail";
  EXPECT_NE(nullptr, error);
  if (plugin) gst_object_unref(plugin);
  if (error) g_error_free(error);

  EXPECT_TRUE(hasFactory(kOrder[0])) << kOrder[0] << " comes before the failure";
  for (int i = 1; i < 4; ++i) EXPECT_FALSE(hasFactory(kOrder[i])) << kOrder[i] << " must not be registered";

  g_unlink(registry.c_str());
  g_rmdir(dir);
  g_free(dir);
}
