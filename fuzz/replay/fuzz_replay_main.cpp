// Replays fuzz inputs without libFuzzer: feeds every file of the given folders (and every file
// given by name) to the target's LLVMFuzzerTestOneInput, in name order, each in a buffer of
// exactly its size. A crash, a sanitizer report or an abort of the target fails the run; the
// file being replayed is named on standard error first.
//
//   <target>_replay [-dict=<file>] <folder or file>...
//
// -dict checks that the dictionary parses as libFuzzer reads it (a broken one would only show
// when a fuzzing run starts). An empty corpus fails: every target has seeds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One dictionary line as libFuzzer reads it: optional name=, then a quoted value whose only
// escapes are \\, \" and \xHH. Empty lines and # comments are skipped. Empty text when valid.
std::string dictionaryLineError(std::string line) {
  const auto first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos || line[first] == '#') return {};
  line = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
  const auto open = line.find('"');
  if (open == std::string::npos || line.size() < open + 2 || line.back() != '"')
    return "a value must be enclosed in double quotes";
  if (open > 0 && line[open - 1] != '=') return "text before the value must be a name and '='";
  size_t length = 0;
  for (size_t i = open + 1; i + 1 < line.size(); ++i, ++length) {
    if (line[i] != '\\') continue;
    const char next = i + 2 < line.size() ? line[i + 1] : '\0';
    if (next == '\\' || next == '"') {
      ++i;
    } else if (next == 'x' && i + 3 < line.size() - 1 && hexValue(line[i + 2]) >= 0 &&
               hexValue(line[i + 3]) >= 0) {
      i += 3;
    } else {
      return "unknown escape (only \\\\, \\\" and \\xHH)";
    }
  }
  if (length == 0) return "empty value";
  return {};
}

bool checkDictionary(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "cannot read dictionary %s\n", path.c_str());
    return false;
  }
  std::string line;
  bool ok = true;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string error = dictionaryLineError(line);
    if (!error.empty()) {
      std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), number, error.c_str());
      ok = false;
    }
  }
  return ok;
}

bool collect(const std::string& path, std::vector<fs::path>& inputs) {
  std::error_code error;
  if (fs::is_directory(path, error)) {
    for (const auto& entry : fs::recursive_directory_iterator(path, error))
      if (entry.is_regular_file()) inputs.push_back(entry.path());
  } else if (fs::is_regular_file(path, error)) {
    inputs.push_back(path);
  } else {
    std::fprintf(stderr, "no corpus folder or file %s\n", path.c_str());
    return false;
  }
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  std::vector<fs::path> inputs;
  bool ok = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("-dict=", 0) == 0)
      ok = checkDictionary(arg.substr(6)) && ok;
    else
      ok = collect(arg, inputs) && ok;
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "no corpus files to replay: every fuzz target needs seed inputs\n");
    return 1;
  }
  std::sort(inputs.begin(), inputs.end());
  for (const auto& input : inputs) {
    std::ifstream in(input, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) {
      std::fprintf(stderr, "cannot read %s\n", input.c_str());
      ok = false;
      continue;
    }
    std::fprintf(stderr, "Running: %s (%zu bytes)\n", input.c_str(), bytes.size());
    // A heap copy of exactly the input's size, so that a read past its end is caught.
    std::unique_ptr<uint8_t[]> data(new uint8_t[bytes.empty() ? 1 : bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), data.get());
    LLVMFuzzerTestOneInput(data.get(), bytes.size());
  }
  std::fprintf(stderr, "Replayed %zu inputs\n", inputs.size());
  return ok ? 0 : 1;
}
