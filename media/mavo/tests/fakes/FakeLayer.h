#pragma once
// Scripted per-call objects of the media layer: session managers without pipelines, a
// resilience control with a chosen Flux overhead and FEC modes, adaptation engines that answer
// from a queue. Install with FakeLayer::install(); remove with uninstall().

#include <deque>
#include <map>
#include <mutex>

#include "platform/mediaengine/LayerFactory.h"

namespace fakes {

class ScriptedResilience : public Zel::MediaResilienceControl {
 public:
  int get_flux_signaling_bitrate_overhead() override { return fluxOverhead; }
  int get_fec_mode(const std::string& mediaType, const std::string& label) override {
    auto it = fecModes.find(mediaType + "/" + label);
    return it == fecModes.end() ? -1 : it->second;
  }
  int fluxOverhead = 0;
  std::map<std::string, int> fecModes;
};

class ScriptedSender : public Wub::SenderSideBitrateAdaption {
 public:
  explicit ScriptedSender(bool rapid) : rapid(rapid) {}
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
    static FakeLayer layer;
    return layer;
  }
  RefPtr<ScriptedResilience> resilience;
  RefPtr<ScriptedSender> sender;
  RefPtr<ScriptedReceiver> receiver;
  RefPtr<Zel::MediaSessionManager> manager;

  static void install() {
    FakeLayer& f = the();
    Zel::LayerMakers m;
    m.sessionManager = [&f](RefPtr<Zel::MainPipeline>, RefPtr<Zel::ConferenceInterfaceTodo> c,
                            RefPtr<Zel::MainContextWrapper> x, RefPtr<Zel::ConnectionManager> cm,
                            RefPtr<Zel::MediaFlowListener> fl) {
      // No pipeline: media sessions exist as records only.
      f.manager = RefPtr<Zel::MediaSessionManager>(new Zel::MediaSessionManager(nullptr, c, x, cm, fl));
      return f.manager;
    };
    m.resilience = [&f](RefPtr<Zel::ConferenceInterfaceTodo>, RefPtr<Zel::MainPipeline>) {
      f.resilience = RefPtr<ScriptedResilience>(new ScriptedResilience());
      return RefPtr<Zel::MediaResilienceControl>(f.resilience.get());
    };
    m.senderAdaptation = [&f](bool rapid) {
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
    Zel::LayerFactory::reset();
    FakeLayer& f = the();
    f.resilience.reset();
    f.sender.reset();
    f.receiver.reset();
    f.manager.reset();
  }
};

}  // namespace fakes
