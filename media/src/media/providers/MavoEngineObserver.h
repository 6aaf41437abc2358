#pragma once
// Told by the engine adapter, on the media engine's thread, when the engine begins and ends
// capturing for presentation sharing; each sink begins and ends at most once.

#include <memory>

namespace nuv {
namespace ecc {

class CaptureSink;
class MavoEngine;

class MavoEngineObserver {
 public:
  virtual ~MavoEngineObserver() {}
  virtual void onCaptureBegin(std::shared_ptr<MavoEngine> engine, std::shared_ptr<CaptureSink> sink) = 0;
  virtual void onCaptureEnd(std::shared_ptr<MavoEngine> engine, std::shared_ptr<CaptureSink> sink) = 0;
};

}  // namespace ecc
}  // namespace nuv
