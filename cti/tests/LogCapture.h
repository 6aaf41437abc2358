#pragma once
// Captures what reaches the program log while a test runs, and sets the level of the CTI
// logger "nuv.ecc" for the test (restored afterwards).

#include <string>
#include <vector>

#include "cti/protocolelement/DecodeReport.h"
#include "platform/logging/NUVLog.h"

namespace ctitest {

class LogCapture {
 public:
  explicit LogCapture(int level = NUVLogLevel_Info) {
    nuvlog::setLevel("nuv.ecc", level);
    resetDecodeWarningLimitForTesting();
    nuvlog::setObserver([this](const nuvlog::Record& r) { records.push_back(r); });
  }
  ~LogCapture() {
    nuvlog::setObserver({});
    nuvlog::setLevel("nuv.ecc", NUVLogLevel_Info);
  }

  /// Messages of the records whose message contains `part`.
  std::vector<std::string> containing(const std::string& part) const {
    std::vector<std::string> out;
    for (const nuvlog::Record& r : records)
      if (r.message.find(part) != std::string::npos) out.push_back(r.message);
    return out;
  }

  std::vector<nuvlog::Record> records;
};

}  // namespace ctitest
