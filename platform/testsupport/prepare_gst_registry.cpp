// Writes the GStreamer registry that every test of a build tree reads (the GstRegistry.Prepare
// fixture), from exactly our plug-ins and the stock plug-ins the tests name:
//
//   sprocall_gst_registry --system-dir <stock plug-in folder> --stock <name>... --ours <file>...
//
// It takes the test environment: GST_REGISTRY (the file to write), GST_PLUGIN_PATH (our
// plug-in folder) and GST_PLUGIN_SYSTEM_PATH (a folder of its own, which it fills with links to
// the named stock plug-ins, libgst<name>.so). The scan runs in this process, built with the
// tree's sanitizer like the tests, and fails on any plug-in that does not load, on any
// plug-in it did not ask for, and on any it asked for and did not get.
#include <gst/gst.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool fail(const std::string& text) {
  std::fprintf(stderr, "GStreamer test registry: %s\n", text.c_str());
  return false;
}

// Empties the stand-in system folder and links the named stock plug-ins into it.
bool linkStockPlugins(const fs::path& systemDir, const fs::path& linkDir, const std::vector<std::string>& names,
                      std::set<std::string>& expected) {
  std::error_code error;
  fs::remove_all(linkDir, error);
  fs::create_directories(linkDir, error);
  if (error) return fail("cannot create " + linkDir.string() + ": " + error.message());
  bool ok = true;
  for (const std::string& name : names) {
    const fs::path file = systemDir / ("libgst" + name + ".so");
    if (!fs::exists(file)) {
      ok = fail("stock plug-in \"" + name + "\" (" + file.string() +
                ") is not installed; scripts/install-deps installs the GStreamer plug-in packages");
      continue;
    }
    const fs::path link = linkDir / file.filename();
    fs::create_symlink(file, link, error);
    if (error) ok = fail("cannot link " + link.string() + ": " + error.message());
    expected.insert(link.string());
  }
  return ok;
}

bool checkRegistry(const std::set<std::string>& expected, const fs::path& linkDir, const fs::path& ourDir) {
  bool ok = true;
  std::set<std::string> found;
  GList* plugins = gst_registry_get_plugin_list(gst_registry_get());
  for (GList* item = plugins; item; item = item->next) {
    GstPlugin* plugin = GST_PLUGIN(item->data);
    const gchar* filename = gst_plugin_get_filename(plugin);
    if (!filename) continue;  // linked into GStreamer itself
    const fs::path file(filename);
    const std::string name = gst_plugin_get_name(plugin);
    if (file.parent_path() != linkDir && file.parent_path() != ourDir)
      ok = fail("plug-in \"" + name + "\" from " + file.string() + " does not belong in the test registry");
    if (GST_OBJECT_FLAG_IS_SET(plugin, GST_PLUGIN_FLAG_BLACKLISTED))
      ok = fail("plug-in " + file.string() + " did not load (run GST_DEBUG=GST_PLUGIN_LOADING:4 for the reason)");
    found.insert(file.string());
  }
  gst_plugin_list_free(plugins);
  for (const std::string& file : expected)
    if (!found.count(file)) ok = fail("plug-in " + file + " is missing from the registry");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path systemDir;
  std::vector<std::string> stock, ours;
  std::vector<std::string>* list = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--system-dir" && i + 1 < argc) {
      systemDir = argv[++i];
      list = nullptr;
    } else if (arg == "--stock") {
      list = &stock;
    } else if (arg == "--ours") {
      list = &ours;
    } else if (list) {
      list->push_back(arg);
    } else {
      fail("unexpected argument " + arg);
      return 2;
    }
  }
  const fs::path registry = env("GST_REGISTRY"), linkDir = env("GST_PLUGIN_SYSTEM_PATH"),
                 ourDir = env("GST_PLUGIN_PATH");
  if (registry.empty() || linkDir.empty() || ourDir.empty() || systemDir.empty()) {
    fail("needs GST_REGISTRY, GST_PLUGIN_SYSTEM_PATH, GST_PLUGIN_PATH and --system-dir");
    return 2;
  }

  std::set<std::string> expected;
  bool ok = linkStockPlugins(systemDir, linkDir, stock, expected);
  for (const std::string& file : ours) {
    if (!fs::exists(file)) ok = fail("our plug-in " + file + " is not built");
    expected.insert(fs::path(file).lexically_normal().string());
  }
  if (!ok) return 1;

  // A fresh scan: the old file goes, and this process (unlike the tests) may scan.
  std::error_code error;
  fs::remove(registry, error);
  setenv("GST_REGISTRY_UPDATE", "yes", 1);
  setenv("GST_REGISTRY_FORK", "no", 1);
  GError* initError = nullptr;
  if (!gst_init_check(&argc, &argv, &initError)) {
    fail(std::string("gst_init failed: ") + (initError ? initError->message : "?"));
    if (initError) g_error_free(initError);
    return 1;
  }
  ok = checkRegistry(expected, linkDir, ourDir);
  if (!fs::exists(registry)) ok = fail(registry.string() + " was not written");
  if (ok)
    std::printf("GStreamer test registry %s: %zu plug-ins\n", registry.c_str(), expected.size());
  gst_deinit();
  return ok ? 0 : 1;
}
