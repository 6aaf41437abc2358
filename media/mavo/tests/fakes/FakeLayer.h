/*
 * Replaces the layer factory's makers with ones that build scripted objects and leave a reference
 * to each in the FakeLayer singleton. The engine works with the object through its base type while
 * the test reaches the same one through the singleton to set answers and read records. Each slot
 * holds only the newest object, so a test must fetch it after the engine has created it. Install
 * has to come before that creation, and uninstall drops the references again.
 */
#pragma once
// Scripted per-call objects of the media layer: session managers without pipelines (their media
// sessions are records that follow the descriptors; what they answer can be scripted and what
// they are told is recorded), a resilience control with a chosen Flux overhead and FEC modes,
// adaptation engines that answer from a queue. Install with FakeLayer::install(); remove with
// uninstall().

#include <atomic>
#include <deque>
#include <map>
#include <mutex>

#include "platform/mediaengine/LayerFactory.h"

namespace fakes {

class ScriptedResilience : public Zel::MediaResilienceControl {
 public:
  int get_flux_signaling_bitrate_overhead() override { return fluxOverhead; }
  // A media type missing from the map answers -1. The lookup uses find so that asking doesn't add
  // an entry.
  int get_fec_mode_for_media_type(const std::string& mediaType) override {
    auto it = fecModes.find(mediaType);
    return it == fecModes.end() ? -1 : it->second;
  }
  int fluxOverhead = 0;
  std::map<std::string, int> fecModes;  // by media type: "audio", "video"
};

class ScriptedSessionManager : public Zel::MediaSessionManager {
 public:
  using Zel::MediaSessionManager::MediaSessionManager;
  void send_dtmf(int digit, bool start) override {
    {
      // The record is made in its own scope so that the mutex is free again before the base class
      // runs; it isn't recursive, and the base may come back into an override that locks it.
      std::lock_guard<std::mutex> lock(mutex);
      dtmf.push_back({digit, start});
    }
    Zel::MediaSessionManager::send_dtmf(digit, start);
  }
  void set_speaker_level(int level) override {
    {
      std::lock_guard<std::mutex> lock(mutex);
      speakerLevels.push_back(level);
    }
    Zel::MediaSessionManager::set_speaker_level(level);
  }
  void intra_requested() override {
    ++intraRequests;
    Zel::MediaSessionManager::intra_requested();
  }
  int get_receiving_pn_for_media_type(const std::string& mediaType, const std::string& label) override {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = receivingPt.find(mediaType + "/" + label);
    // A scripted entry wins even when it is -1; only a type and label without any entry fall back
    // to the base class.
    return it != receivingPt.end() ? it->second : Zel::MediaSessionManager::get_receiving_pn_for_media_type(mediaType, label);
  }
  std::vector<Zel::FormatSpec> get_receiving_video_format_list(const std::string& label) override {
    std::lock_guard<std::mutex> lock(mutex);
    return receivingFormats;
  }
  bool get_transmitting_video_format(const std::string& label, unsigned& width, unsigned& height) override {
    std::lock_guard<std::mutex> lock(mutex);
    // On false the width and height are left untouched, so the caller must not read them. The
    // label is ignored: all sessions see the same format.
    if (!transmittingFormat) return false;
    width = transmittingWidth;
    height = transmittingHeight;
    return true;
  }
  float get_receiving_video_frame_rate(const std::string&) override { return receivingFps; }
  float get_transmitting_video_frame_rate(const std::string&) override { return transmittingFps; }
  RefPtr<Zel::AccumulatedStatsList> provide_local_stats_list() override {
    std::lock_guard<std::mutex> lock(mutex);
    // An unset script gives an empty list, not null, so callers can iterate without a check.
    if (!statsList) return RefPtr<Zel::AccumulatedStatsList>(new Zel::AccumulatedStatsList());
    // Each call gets a new list, so a caller that adds to or clears its result doesn't change what
    // the next statistics pass sees.
    RefPtr<Zel::AccumulatedStatsList> copy(new Zel::AccumulatedStatsList());
    for (int i = 0; i < statsList->size(); ++i) copy->append(statsList->get_at(i));
    return copy;
  }

  // Guards the recordings and scripted values except the atomics below. Tests hold it while
  // changing them, since the media threads may be reading.
  std::mutex mutex;
  std::vector<std::pair<int, bool>> dtmf;
  std::vector<int> speakerLevels;
  std::map<std::string, int> receivingPt;  // "video/main" -> payload type
  std::vector<Zel::FormatSpec> receivingFormats;
  bool transmittingFormat = false;
  unsigned transmittingWidth = 0, transmittingHeight = 0;
  std::atomic<float> receivingFps{0}, transmittingFps{0};
  std::atomic<int> intraRequests{0};
  RefPtr<Zel::AccumulatedStatsList> statsList;
};

class ScriptedSender : public Wub::SenderSideBitrateAdaption {
 public:
  explicit ScriptedSender(bool rapid) : rapid(rapid) {}
  // Uses up one answer per call and then returns -1: with 300000 and 200000 queued, the third call
  // gives -1. The rates are recorded before that check, so calls without an answer are counted
  // too.
  int on_remote_stats(RefPtr<Zel::AccumulatedSendStats>, RefPtr<Zel::MediaSessionType>, int current, int signaled,
                      long) override {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back({current, signaled});
    if (answers.empty()) return -1;
    int r = answers.front();
    answers.pop_front();
    return r;
  }
  bool rapid;
  std::mutex mutex;
  std::deque<int> answers;
  std::vector<std::pair<int, int>> calls;
};

class ScriptedReceiver : public Wub::ReceiverSideBitrateAdaption {
 public:
  // Repeats the same answer until the test changes it, unlike the sender's queue, and keeps only
  // the last signaled rate.
  int on_local_stats(RefPtr<Zel::AccumulatedStatsList>, int signaled, long) override {
    lastSignaled = signaled;
    ++calls;
    return answer;
  }
  int answer = -1;
  int lastSignaled = -1;
  int calls = 0;
};

struct FakeLayer {
  static FakeLayer& the() {
    // Created on first use and alive until the program exits, so the makers may hold a plain
    // reference to it.
    static FakeLayer layer;
    return layer;
  }
  RefPtr<ScriptedResilience> resilience;
  RefPtr<ScriptedSender> sender;
  RefPtr<ScriptedReceiver> receiver;
  RefPtr<ScriptedSessionManager> manager;

  static void install() {
    FakeLayer& f = the();
    Zel::LayerMakers m;
    // The pipeline passed in is ignored and the manager gets null in its place.
    m.sessionManager = [&f](RefPtr<Zel::MainPipeline>, RefPtr<Zel::ConferenceInterfaceTodo> c,
                            RefPtr<Zel::MainContextWrapper> x, RefPtr<Zel::ConnectionManager> cm,
                            RefPtr<Zel::MediaFlowListener> fl) {
      // No pipeline: media sessions exist as records only.
      f.manager = RefPtr<ScriptedSessionManager>(new ScriptedSessionManager(nullptr, c, x, cm, fl));
      // Wraps the raw pointer a second time, which relies on the reference count living in the
      // object. The engine and the test then share one manager.
      return RefPtr<Zel::MediaSessionManager>(f.manager.get());
    };
    m.resilience = [&f](RefPtr<Zel::ConferenceInterfaceTodo>, RefPtr<Zel::MainPipeline>) {
      f.resilience = RefPtr<ScriptedResilience>(new ScriptedResilience());
      return RefPtr<Zel::MediaResilienceControl>(f.resilience.get());
    };
    m.senderAdaptation = [&f](bool rapid) {
      // Keeps the requested variant in the object, so a test can check which one the engine asked
      // for.
      f.sender = RefPtr<ScriptedSender>(new ScriptedSender(rapid));
      return RefPtr<Wub::SenderSideBitrateAdaption>(f.sender.get());
    };
    m.receiverAdaptation = [&f] {
      f.receiver = RefPtr<ScriptedReceiver>(new ScriptedReceiver());
      return RefPtr<Wub::ReceiverSideBitrateAdaption>(f.receiver.get());
    };
    Zel::LayerFactory::set(m);
  }
  static void uninstall() {
    // The factory is reset first, so no maker can refill the slots while they are being cleared.
    // An object the engine still references lives on until it is released there.
    Zel::LayerFactory::reset();
    FakeLayer& f = the();
    f.resilience.reset();
    f.sender.reset();
    f.receiver.reset();
    f.manager.reset();
  }
};

}  // namespace fakes
