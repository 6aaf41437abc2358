#pragma once
// Points the per-user preferences of this test process at a fresh temporary folder (through
// XDG_CONFIG_HOME), once per process, so that tests never read or write the user's own
// whitelist. The folder is removed when the process ends.

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace rivez {
namespace testing {

inline const std::string& useTemporaryPreferences() {
  struct Folder {
    std::string path;
    Folder() {
      char pattern[] = "/tmp/sprocall-host-prefs-XXXXXX";
      if (::mkdtemp(pattern)) path = pattern;
      ::setenv("XDG_CONFIG_HOME", path.c_str(), 1);
    }
    ~Folder() {
      if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
    }
  };
  static Folder folder;
  return folder.path;
}

}  // namespace testing
}  // namespace rivez
