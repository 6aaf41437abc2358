#pragma once
// Grabbers of the media layer: where a transmitting pipeline's raw media comes from. The layer
// asks the program's grabber factory for one per transmitting session; type 3 (application
// video) is a grabber whose frames the program pushes (presentation), the others open the
// selected capture device through the default factory.
//
// Threading: factories are called from the threads that build pipelines; AppVideoGrabber's
// alloc_buffer and push_buffer from the program's capture thread.

#include <gst/gst.h>

#include <atomic>
#include <mutex>
#include <string>

#include "platform/mediaengine/Buffer.h"
#include "platform/mediaengine/Devices.h"

namespace Zel {

enum GrabberFactoryType {
  GRABBER_TYPE_NONE = 0,
  GRABBER_TYPE_AUDIO = 1,
  GRABBER_TYPE_VIDEO = 2,
  GRABBER_TYPE_APP_VIDEO = 3,
};

class Grabber : public virtual vry::ObjectBase {
 public:
  virtual GrabberFactoryType get_type() const = 0;
  /// A new source element (floating reference).
  virtual GstElement* make_element() = 0;
  /// The pipeline using the element started or stopped.
  virtual void on_started() {}
  virtual void on_stopped() {}
};

class AppVideoGrabber;

class AppGrabberListener : public virtual vry::ObjectBase {
 public:
  virtual void on_grabber_start(RefPtr<AppVideoGrabber> grabber) = 0;
  virtual void on_grabber_stop(RefPtr<AppVideoGrabber> grabber) = 0;
};
class AppGrabberListenerBase : public AppGrabberListener {};

class AppVideoGrabber : public Grabber {
 public:
  AppVideoGrabber(GrabberFactoryType type, std::string name, RefPtr<AppGrabberListener> listener);
  ~AppVideoGrabber() override;
  GrabberFactoryType get_type() const override { return type_; }
  GstElement* make_element() override;
  void on_started() override;
  void on_stopped() override;

  /// A writable buffer of `size` bytes described by `caps`; null when it cannot be had.
  RefPtr<Buffer> alloc_buffer(unsigned size, const std::string& caps);
  /// Queues a filled buffer into the pipeline (dropped when no pipeline runs).
  void push_buffer(RefPtr<Buffer> buffer);
  /// Frames pushed so far (tests).
  unsigned pushed() const;

 private:
  GrabberFactoryType type_;
  std::string name_;
  RefPtr<AppGrabberListener> listener_;
  mutable std::mutex mutex_;
  GstElement* appsrc_ = nullptr;
  unsigned pushed_ = 0;
};

class GrabberMessage : public virtual vry::ObjectBase {
 public:
  virtual void grabber_not_found(GrabberFactoryType type) = 0;
  virtual void grabber_play(GrabberFactoryType type) = 0;
  virtual void grabber_busy(GrabberFactoryType type) = 0;
  virtual void grabber_lost(GrabberFactoryType type) = 0;
};
class GrabberMessageBase : public GrabberMessage {};

class GrabberFactory : public virtual vry::ObjectBase {
 public:
  virtual RefPtr<Grabber> create(GrabberFactoryType type) = 0;
};
class GrabberFactoryBase : public GrabberFactory {};

/// The layer's own grabbers: the selected microphone or camera, or the test devices when real
/// devices are switched off.
class DefaultGrabberFactory : public GrabberFactoryBase {
 public:
  RefPtr<Grabber> create(GrabberFactoryType type) override;
  void set_use_devices(bool on) { useDevices_ = on; }
  bool get_use_devices() const { return useDevices_; }
  void set_test_camera_caps(const std::string& caps) { TestDevices::setCameraCaps(caps); }
  std::string get_test_camera_caps() const { return TestDevices::cameraCaps(); }

 private:
  std::atomic<bool> useDevices_{true};
};

}  // namespace Zel
