/*
 * Lists the .sdp files of the corpus and reads one whole, byte for byte. The list holds bare
 * names, sorted because directory order is unspecified; callers prepend the directory. A missing
 * directory gives an empty list, an unreadable file an empty string.
 */
#pragma once
// The corpus of real descriptions under tests/corpus.
#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::string sdp_corpus_dir() { return std::string(SPROCALL_SOURCE_DIR) + "/sipstack/sdp/tests/corpus"; }

inline std::vector<std::string> sdp_corpus_files() {
  std::vector<std::string> files;
  if (DIR* d = opendir(sdp_corpus_dir().c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 4 && n.substr(n.size() - 4) == ".sdp") files.push_back(n);
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  return files;
}

inline std::string sdp_read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
