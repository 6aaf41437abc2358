/*
 * Acts as a video termination that accepts the four start and stop calls and writes each down as a
 * line of text under a mutex. A test reads the lines as a copy, or clears them between phases. The
 * other overrides return fixed answers and leave no trace, so they never disturb an expected call
 * list. There is no condition to wait on here, so a test that expects a call from another thread
 * has to poll calls().
 */
#pragma once
// A video termination that records the presentation media calls the BFCP manager makes
// ("txStart 7 11 10.0.0.2:6000", "txStop 7 11", "rxStart 7 12", "rxStop 7 12"), in order,
// from any thread. Everything else answers as an idle termination.

#include <mutex>
#include <string>
#include <vector>

#include "media/src/media/contract/H264VideoParameters.h"
#include "media/src/media/contract/VideoTermination.h"

namespace bfcptest {

using namespace nuv::ecc;

class RecordingVideoTermination : public VideoTermination {
 public:
  // Returns a copy made under the lock, so the caller can compare it while other threads go on
  // recording.
  std::vector<std::string> calls() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return calls_;
  }
  void clear() {
    std::lock_guard<std::mutex> hold(mutex_);
    calls_.clear();
  }

  // The media and encryption parameters are ignored, so a test cannot tell from the record which
  // codec or keys were passed. Returning true lets the caller carry on as if media had started.
  bool txStart(int callId, int streamId, const std::string& address, int port,
               std::shared_ptr<MediaParameters>, std::shared_ptr<EncryptionParameters>) override {
    record("txStart " + ids(callId, streamId) + " " + address + ":" + std::to_string(port));
    return true;
  }
  bool txStop(int callId, int streamId) override {
    record("txStop " + ids(callId, streamId));
    return true;
  }
  bool rxStart(int callId, int streamId, std::shared_ptr<MediaParameters>,
               std::shared_ptr<EncryptionParameters>) override {
    record("rxStart " + ids(callId, streamId));
    return true;
  }
  bool rxStop(int callId, int streamId) override {
    record("rxStop " + ids(callId, streamId));
    return true;
  }

  // None of the overrides from here on calls record(), so adding one to the list would change what
  // existing tests see in calls().
  void setPortRange(int, int) override {}
  void setTxMaxBandwidth(int, int) override {}
  void setRxMaxBandwidth(int, int) override {}
  bool release(int, int) override { return true; }
  // Answers false and leaves the reference argument unwritten, so a caller must not use its port
  // value. The alloc override below does the same.
  bool getPort(int, int, int&) override { return false; }
  bool setTxAddress(int, int, const std::string&, int) override { return true; }
  bool setMute(int, int, bool) override { return true; }
  bool isMuted(int, int) override { return false; }
  std::vector<MediaCodec::MediaCodecType> getCodecList() override { return {}; }
  bool setStartingTxBandwidth(int, int) override { return true; }
  bool setStartingRxBandwidth(int, int) override { return true; }
  bool setFastNetworkAdaptationPolicy(int, bool, int) override { return true; }
  bool isRemoteEndPointMavoBased(int) override { return false; }
  void addMediaTerminationObserver(MediaTerminationObserver*) override {}
  void removeMediaTerminationObserver(MediaTerminationObserver*) override {}
  bool alloc(int, int, int, int, const std::string&, int, int&,
             VideoStreamTypeEnum::VideoStreamType) override {
    return false;
  }
  bool addRemoteWindow(int, int, void*, VideoRenderObserver*) override { return true; }
  bool removeRemoteWindow(int, int, void*) override { return true; }
  bool addLocalWindow(void*, VideoRenderObserver*) override { return true; }
  bool removeLocalWindow(void*) override { return true; }
  bool sendIFrame(int, int) override { return true; }
  // Both capability getters return a null pointer, meaning a caller has no H.264 limits to read
  // here.
  std::shared_ptr<H264VideoParameters> getTxMaxH264Capabilities(
      VideoStreamTypeEnum::VideoStreamType) override {
    return nullptr;
  }
  std::shared_ptr<H264VideoParameters> getRxMaxH264Capabilities(
      VideoStreamTypeEnum::VideoStreamType) override {
    return nullptr;
  }
  bool isCameraAvailable() override { return false; }

 private:
  // The call id comes first, then the stream id: call 7 with stream 11 gives "7 11".
  static std::string ids(int callId, int streamId) {
    return std::to_string(callId) + " " + std::to_string(streamId);
  }
  void record(const std::string& call) {
    std::lock_guard<std::mutex> hold(mutex_);
    calls_.push_back(call);
  }
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

}  // namespace bfcptest
