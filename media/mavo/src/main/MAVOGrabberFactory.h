#pragma once
// The capture adapter: MAVOGrabberFactory gives the media layer an application grabber for
// presentation video (type 3) and the layer's own grabbers otherwise; MAVOAppGrabberListener
// turns the application grabber's start and stop into capture sinks for the engine's
// observers; MAVOCaptureSink and CaptureBufferImpl let the client fill frames the pipeline
// takes without a copy.
//
// Caps of a capture buffer: "video/x-raw,format=RGB|BGR,width=W,height=H,framerate=N/D"; rows
// are padded to 4 bytes (GStreamer's stride for RGB and BGR).
//
// Threading: the listener's call-backs come from the media layer; a capture sink's operations
// must not overlap (one capture thread per sink).

#include "media/mavo/src/main/MAVOError.h"
#include "media/mavo/src/main/MediaTypes.h"
#include "media/mavo/src/main/SharedPtr.h"
#include "platform/mediaengine/Grabber.h"

namespace NUV {
namespace media {
namespace rtp {

class CaptureBuffer : public RefCounted {
 public:
  ~CaptureBuffer() override = default;
  virtual void* getDataPtr() = 0;
  virtual unsigned int getDataSize() = 0;
};

class CaptureSink : public RefCounted {
 public:
  ~CaptureSink() override = default;
  virtual bool setFrameRate(unsigned int numerator, unsigned int denominator, MAVOError* error) = 0;
  virtual SharedPtr<CaptureBuffer> allocBuffer(MediaFormat* format, MAVOError* error) = 0;
  virtual bool pushCapture(SharedPtr<CaptureBuffer> buffer, MAVOError* error) = 0;
};

class MAVOGrabberFactoryObserver {
 public:
  virtual void onCaptureSinkCreate(SharedPtr<CaptureSink> sink) = 0;
  virtual void onCaptureSinkDestroy(SharedPtr<CaptureSink> sink) = 0;
  /// Whether a presentation session transmits (a stop then keeps the sink).
  virtual bool isPresentationSessionOn() = 0;
};

class CaptureBufferImpl : public CaptureBuffer {
 public:
  explicit CaptureBufferImpl(RefPtr<Zel::Buffer> buffer) : buffer_(buffer) {}
  void* getDataPtr() override;
  unsigned int getDataSize() override;
  /// Hands the library buffer out once; null afterwards.
  RefPtr<Zel::Buffer> unwrap();

 private:
  RefPtr<Zel::Buffer> buffer_;
};

class MAVOCaptureSink : public CaptureSink {
 public:
  explicit MAVOCaptureSink(RefPtr<Zel::AppVideoGrabber> grabber) : grabber_(grabber) {}
  bool setFrameRate(unsigned int numerator, unsigned int denominator, MAVOError* error) override;
  SharedPtr<CaptureBuffer> allocBuffer(MediaFormat* format, MAVOError* error) override;
  bool pushCapture(SharedPtr<CaptureBuffer> buffer, MAVOError* error) override;
  bool hasSameGrabber(RefPtr<Zel::AppVideoGrabber> grabber) const { return grabber_ == grabber; }
  /// Size in bytes of one frame: rows of width x 3 padded to 4 bytes, computed in 64 bits.
  static uint64_t frameSize(unsigned width, unsigned height);
  /// The caps text of a frame.
  std::string capsFor(unsigned layout, unsigned width, unsigned height) const;

 private:
  RefPtr<Zel::AppVideoGrabber> grabber_;
  unsigned int frameRateNumerator_ = 30;
  unsigned int frameRateDenominator_ = 1;
};

class MAVOAppGrabberListener : public Zel::AppGrabberListenerBase {
 public:
  explicit MAVOAppGrabberListener(MAVOGrabberFactoryObserver* observer) : observer_(observer) {}
  void on_grabber_start(RefPtr<Zel::AppVideoGrabber> grabber) override;
  void on_grabber_stop(RefPtr<Zel::AppVideoGrabber> grabber) override;

 private:
  SharedPtr<MAVOCaptureSink> currentSink_;
  MAVOGrabberFactoryObserver* observer_;
};

class MAVOGrabberMessage : public Zel::GrabberMessageBase {
 public:
  void grabber_not_found(Zel::GrabberFactoryType type) override;
  void grabber_play(Zel::GrabberFactoryType type) override;
  void grabber_busy(Zel::GrabberFactoryType type) override;
  void grabber_lost(Zel::GrabberFactoryType type) override;
};

class MAVOGrabberFactory : public Zel::GrabberFactoryBase {
 public:
  MAVOGrabberFactory();
  void setObserver(MAVOGrabberFactoryObserver* observer) { observer_ = observer; }
  RefPtr<Zel::Grabber> create(Zel::GrabberFactoryType type) override;
  void setUseDevices(bool useDevices);
  bool getUseDevices();
  void setTestCameraCaps(const std::string& caps);

 private:
  RefPtr<Zel::DefaultGrabberFactory> defaultFactory_;
  MAVOGrabberFactoryObserver* observer_ = nullptr;
};

}  // namespace rtp
}  // namespace media
}  // namespace NUV
