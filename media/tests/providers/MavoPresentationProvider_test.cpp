// Presentation capture: the engine's begin and end reach the presentation control's observers
// through call control's event queue, from the snapshot taken when the engine reported.
#include <gtest/gtest.h>

#include "media/src/media/contract/CaptureSink.h"
#include "media/src/media/providers/MavoPresentationProvider.h"
#include "media/tests/providers/fakes/ProviderFixture.h"

namespace {

using namespace nuv::ecc;
using namespace fakes;

// Follows a screen capture from the engine to the observers of the presentation control. A raised
// begin or end does not call observers directly: it becomes a work item on the event queue and is
// delivered when pump runs it. The list of observers is fixed when the engine raises the event, so
// whoever registers between the raise and the pump misses that event. The sink here refuses
// everything, which also exercises the refused frame rate.
class NoCaptureSink : public NUV::media::rtp::CaptureSink {
 public:
  bool setFrameRate(unsigned, unsigned, MAVOError* error) override {
    if (error) *error = MAVOError(MAVO_INVALID_INPUT_PARAMETER, "no rate");
    return false;
  }
  SharedPtr<NUV::media::rtp::CaptureBuffer> allocBuffer(MediaFormat*, MAVOError*) override {
    return SharedPtr<NUV::media::rtp::CaptureBuffer>();
  }
  bool pushCapture(SharedPtr<NUV::media::rtp::CaptureBuffer>, MAVOError*) override { return false; }
};

struct Capture : PresentationControlObserver {
  // Each event adds to both lists, so sinks[i] belongs to seen[i].
  void onCaptureBegin(std::shared_ptr<nuv::ecc::CaptureSink> s) override { seen.push_back("begin"), sinks.push_back(s); }
  void onCaptureEnd(std::shared_ptr<nuv::ecc::CaptureSink> s) override { seen.push_back("end"), sinks.push_back(s); }
  std::vector<std::string> seen;
  std::vector<std::shared_ptr<nuv::ecc::CaptureSink>> sinks;
};

class MavoPresentationProviderTest : public ProviderFixture {
 public:
  // Runs the queued items on the test's own thread until dequeue gives null and returns how many
  // ran, including items queued by those it runs.
  int pump() {
    int n = 0;
    for (std::shared_ptr<WorkItem> item = queue->dequeue(); item; item = queue->dequeue(), ++n) item->run();
    return n;
  }
  std::shared_ptr<EventQueue> queue = std::make_shared<EventQueue>(nullptr);
};

TEST_F(MavoPresentationProviderTest, BeginAndEndComeThroughTheQueueOnceEach) {
  auto provider = MavoPresentationProvider::create(adapter, queue);
  Capture early, late;
  provider->addPresentationControlObserver(&early);
  // Starts the engine, which registers the adapter for its events; a capture raised earlier would
  // reach nobody.
  adapter->getEngine();
  SharedPtr<NUV::media::rtp::CaptureSink> sink(new NoCaptureSink());
  engine->raiseCapture(true, sink);
  engine->raiseCapture(true, sink);
  // The engine's default rate stays when it refuses three a second.
  EXPECT_TRUE(log.contains("Error setting capture sink framerate, default will be used - ", NUVLogLevel_Error));
  // The begin is queued but not yet run, so nothing has been seen.
  EXPECT_TRUE(early.seen.empty());
  provider->addPresentationControlObserver(&late);  // after the begin: does not get it
  // Two raises for one sink leave a single item, because the repeated begin is dropped before it
  // reaches the queue.
  EXPECT_EQ(1, pump());
  EXPECT_EQ((std::vector<std::string>{"begin"}), early.seen);
  EXPECT_TRUE(late.seen.empty());
  engine->raiseCapture(false, sink);
  EXPECT_EQ(1, pump());
  EXPECT_EQ((std::vector<std::string>{"begin", "end"}), early.seen);
  // Registered by the time of the end, so it gets an end without a begin; an observer has to cope
  // with that.
  EXPECT_EQ((std::vector<std::string>{"end"}), late.seen);
  // The same sink object comes with both events, so they can be paired.
  EXPECT_EQ(early.sinks[0], early.sinks[1]);
  provider->removePresentationControlObserver(&early);
  provider->removePresentationControlObserver(&late);
  provider->addPresentationControlObserver(nullptr);
  EXPECT_TRUE(log.contains("Add of NULL PresentationControlObserver observer", NUVLogLevel_Warning));
}

TEST_F(MavoPresentationProviderTest, WithoutAQueueNothingIsDelivered) {
  // With no queue there is no way to deliver, and the provider drops the event instead of calling
  // observers on the engine's thread.
  auto provider = MavoPresentationProvider::create(adapter, nullptr);
  Capture capture;
  provider->addPresentationControlObserver(&capture);
  adapter->getEngine();
  engine->raiseCapture(true, SharedPtr<NUV::media::rtp::CaptureSink>(new NoCaptureSink()));
  EXPECT_TRUE(capture.seen.empty());
  provider->removePresentationControlObserver(&capture);
  // Gone: the adapter no longer tells it.
  provider.reset();
  // There is nothing to compare afterwards: the raise only has to return without touching the
  // destroyed provider.
  engine->raiseCapture(true, SharedPtr<NUV::media::rtp::CaptureSink>(new NoCaptureSink()));
}

}  // namespace
