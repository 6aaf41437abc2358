/*
 * Turns observer callbacks into text lines that a test can compare, and builds a
 * nuv::ecc::MavoEngine adapter over fakes. SetUp hands the fake engine and the fake connection
 * factory the same call log, then gives the adapter one callback that supplies the engine and one
 * that logs its destruction. The two recorders lock a mutex around their event lists, so one
 * thread may report while another takes copies. VideoFixture runs this SetUp before it creates its
 * provider on the adapter.
 */
#pragma once
// The providers' common test set-up: a fake engine behind an engine adapter, a fake connection
// factory, one call log, a recording MediaTerminationObserver and a capture of the providers'
// loggers.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "callcontrol/tests/fakes/LogCapture.h"
#include "media/src/media/contract/MediaProviderObserver.h"
#include "media/src/media/contract/MediaTerminationObserver.h"
#include "media/src/media/providers/MavoEngine.h"
#include "media/tests/providers/fakes/FakeEngine.h"

namespace fakes {

/// Every termination event as one line, e.g. "tx 7/1 MediaState::ALLOCATED MediaError::NONE".
class RecordingTerminationObserver : public nuv::ecc::MediaTerminationObserver {
 public:
  void onTxState(int g, int s, nuv::ecc::MediaState::MediaStateType state, nuv::ecc::MediaError::MediaErrorCode e) override {
    add("tx " + std::to_string(g) + "/" + std::to_string(s) + " " + nuv::ecc::MediaState::toString(state) + " " +
        nuv::ecc::MediaError::toString(e));
  }
  void onRxState(int g, int s, nuv::ecc::MediaState::MediaStateType state, nuv::ecc::MediaError::MediaErrorCode e) override {
    add("rx " + std::to_string(g) + "/" + std::to_string(s) + " " + nuv::ecc::MediaState::toString(state) + " " +
        nuv::ecc::MediaError::toString(e));
  }
  // The reason is written as its integer value: group 7, 512 kbps and reason 0 give "txbw 7 512
  // 0".
  void onTxBandwidthChange(int g, int kbps, nuv::ecc::BandwidthReasonEnum::BandwidthReason reason) override {
    add("txbw " + std::to_string(g) + " " + std::to_string(kbps) + " " + std::to_string(static_cast<int>(reason)));
  }
  void onRxBandwidthChange(int g, int kbps) override { add("rxbw " + std::to_string(g) + " " + std::to_string(kbps)); }
  // Locks here instead of calling add(), because the line and its record must go in under one
  // lock, and a std::mutex must not be locked again by the thread that holds it.
  void onMediaStatisticsUpdated(int g, int s, nuv::ecc::CC_CallStreamStatistics statistics) override {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back("stats " + std::to_string(g) + "/" + std::to_string(s));
    records.push_back(statistics);
  }
  std::vector<std::string> events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
    records.clear();
  }
  /// The latest statistics record; all zero before the first.
  nuv::ecc::CC_CallStreamStatistics lastRecord() {
    std::lock_guard<std::mutex> lock(mutex_);
    return records.empty() ? nuv::ecc::CC_CallStreamStatistics() : records.back();
  }
  std::vector<nuv::ecc::CC_CallStreamStatistics> records;  // read once the reporting thread is done

 private:
  void add(const std::string& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(e);
  }
  // Guards events_ and, inside the methods above, records too; a direct read of the public vector
  // bypasses it.
  std::mutex mutex_;
  std::vector<std::string> events_;
};

/// Every MediaProviderObserver event as one line.
class RecordingProviderObserver : public nuv::ecc::MediaProviderObserver {
 public:
  void onKeyFrameRequested(int g, int s) override { add("keyframe " + std::to_string(g) + "/" + std::to_string(s)); }
  void onCameraAvailableChange(bool available) override { add(std::string("camera ") + (available ? "1" : "0")); }
  void onRemoteResolutionChange(int g, int s, unsigned w, unsigned h) override {
    add("remote " + std::to_string(g) + "/" + std::to_string(s) + " " + std::to_string(w) + "x" + std::to_string(h));
  }
  void onLocalResolutionChange(unsigned w, unsigned h) override {
    add("local " + std::to_string(w) + "x" + std::to_string(h));
  }
  std::vector<std::string> events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
  }

 private:
  void add(const std::string& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(e);
  }
  std::mutex mutex_;
  std::vector<std::string> events_;
};

class ProviderFixture : public ::testing::Test {
 public:  // table cases prepare the fixture through it
  ProviderFixture()
      : log({"nuv.ecc", "nuv.ecc.api", "nuv.ecc.media.term", "nuv.ecc.media.term.audio", "nuv.ecc.media.term.video",
             "nuv.ecc.media.ringer"}) {}

  void SetUp() override {
    engine = SharedPtr<FakeEngine>(new FakeEngine(&calls));
    factory = SharedPtr<FakeConnectionFactory>(new FakeConnectionFactory(&calls));
    // The start callback keeps its own reference, so it goes on supplying this engine even if a
    // test reassigns the member.
    SharedPtr<FakeEngine> e = engine;
    adapter = nuv::ecc::MavoEngine::create([this, e] {
      // Counts attempts, including those where startFails makes the callback return an empty
      // pointer. Both members are read when the callback runs, so a test can set startFails after
      // SetUp.
      ++engineStarts;
      return startFails ? SharedPtr<Engine>() : SharedPtr<Engine>(e);
    }, [this] { calls.add("engine.destroy()"); }, SharedPtr<ConnectionFactory>(factory));
  }

  SharedPtr<FakeSessionGroup> group(size_t number = 1) { return engine->group(number); }

  // Declared first and so destroyed last: the fakes are given its address, and the adapter's
  // destroy callback writes to it.
  CallLog calls;
  LogCapture log;
  SharedPtr<FakeEngine> engine;
  SharedPtr<FakeConnectionFactory> factory;
  std::shared_ptr<nuv::ecc::MavoEngine> adapter;
  int engineStarts = 0;
  bool startFails = false;
};

}  // namespace fakes
