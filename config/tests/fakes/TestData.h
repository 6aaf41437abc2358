#pragma once
// The configuration files under config/tests/data.

#include <fstream>
#include <sstream>
#include <string>

inline std::string testData(const std::string& name) {
  std::ifstream file(std::string(SPROCALL_SOURCE_DIR) + "/config/tests/data/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}
