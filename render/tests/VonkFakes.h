/*
 * Plays the surroundings of the video stack: FakeStatus answers its questions, RecordingCommands
 * writes down what it asks for, and ManualClock supplies its ticks. A test sets flags or moves the
 * clock, drives the stack and then compares the recorded texts. Commands do not feed back into the
 * status, so a test that needs a changed state sets it itself.
 */
#pragma once
// A scriptable status source and a recording command sink for the video stack's tests, and a
// tick source the test moves by hand.

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "render/IMediaCommandSink.h"
#include "render/IMediaStatusSource.h"
#include "render/VonkRender/src/TickClock.h"

namespace vonktest {

struct FakeStatus : IMediaStatusSource {
  std::atomic<bool> audioMuted{false}, videoMuted{false}, callSelected{false}, onHook{true},
      pip{true}, selfViewOnTop{false}, alwaysOnTop{true};
  bool IsAudioMuted() override { return audioMuted; }
  bool IsVideoMuted() override { return videoMuted; }
  bool IsCallSelected() override { return callSelected; }
  bool IsOnHook() override { return onHook; }
  bool IsSelfViewPipEnabled() override { return pip; }
  bool IsSelfViewOnTop() override { return selfViewOnTop; }
  bool IsAlwaysOnTop() override { return alwaysOnTop; }
  std::string GetWindowTitle() override { return "Window 1"; }
};

struct RecordingCommands : IMediaCommandSink {
  void MuteAudio(bool mute) override { add(std::string("MuteAudio(") + (mute ? "1)" : "0)")); }
  void MuteVideo(bool mute) override { add(std::string("MuteVideo(") + (mute ? "1)" : "0)")); }
  void Disconnect() override { add("Disconnect"); }
  void SendDTMFDigit(const char* digit) override { add(std::string("SendDTMFDigit(") + digit + ")"); }
  // Only the plain pointer is kept; it is valid no longer than the stack that owns the sink.
  void InitLocalRenderSink(nuv::ecc::RenderSink* sink) override { local = sink; add("InitLocalRenderSink"); }
  void InitRemoteRenderSink(nuv::ecc::RenderSink* sink) override { remote = sink; add("InitRemoteRenderSink"); }
  void HideWindow() override { add("HideWindow"); }
  void UpdateWindowShowingStatus(bool) override { add("UpdateWindowShowingStatus"); }

  void add(std::string call) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(std::move(call));
  }
  std::vector<std::string> taken() {
    // Copying and clearing under one lock means that a command added by another thread lands
    // either in this result or in the next, and is not lost.
    std::lock_guard<std::mutex> lock(mutex);
    auto out = calls;
    calls.clear();
    return out;
  }
  std::mutex mutex;
  std::vector<std::string> calls;
  nuv::ecc::RenderSink* local = nullptr;
  nuv::ecc::RenderSink* remote = nullptr;
};

/// Ticks that only move when the test says so.
struct ManualClock {
  // The source holds this, so the destructor has to take it out again before now is gone.
  ManualClock() { SetTickSourceForTesting([this] { return now.load(); }); }
  ~ManualClock() { SetTickSourceForTesting({}); }
  void advance(uint32_t ms) { now += ms; }
  // Starts above 0 because the stack's stall detector treats a last tick of 0 as not yet set.
  std::atomic<uint32_t> now{100000};
};

}  // namespace vonktest
