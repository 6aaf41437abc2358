#pragma once
// A host's secure storage kept in memory, recording what the retriever stores.

#include <functional>
#include <string>
#include <utility>

#include "callcontrol/src/callcontrol/StorageHelper.h"

namespace nuv {
namespace ecc {

class FakeStorageHelper : public StorageHelper {
 public:
  std::string loadCTL(const std::string& device) override {
    ++ctlLoads;
    lastDevice = device;
    return ctl;
  }
  void storeCTL(const std::string& device, const std::string& data) override {
    ++ctlStores;
    lastDevice = device;
    ctl = data;
  }
  std::pair<std::string, std::string> loadLSC(const std::string& device) override {
    lastDevice = device;
    return lsc;
  }
  bool storeLSC(const std::string& device, const std::pair<std::string, std::string>& certificateAndKey) override {
    ++lscStores;
    lastDevice = device;
    if (storeResult) lsc = certificateAndKey;
    if (onStoreLSC) onStoreLSC();
    return storeResult;
  }

  std::string ctl;
  std::pair<std::string, std::string> lsc;
  bool storeResult = true;
  int ctlLoads = 0, ctlStores = 0, lscStores = 0;
  std::string lastDevice;
  std::function<void()> onStoreLSC;
};

}  // namespace ecc
}  // namespace nuv
