/*
 * Makes the source elements for capture: an appsrc that the application feeds with video buffers,
 * or a device source that falls back to a test element. The application grabber remembers the
 * appsrc it made last and drops it when stopped, so pushes reach a pipeline only between those two
 * points. A mutex guards that pointer and the push counter; listener calls and the push itself run
 * outside it.
 */
#include "platform/mediaengine/Grabber.h"

#include <gst/app/gstappsrc.h>

#include "platform/mediaengine/Logger.h"

namespace Zel {

AppVideoGrabber::AppVideoGrabber(GrabberFactoryType type, std::string name,
                                 RefPtr<AppGrabberListener> listener)
    : type_(type), name_(std::move(name)), listener_(listener) {}

AppVideoGrabber::~AppVideoGrabber() {
  if (appsrc_) gst_object_unref(appsrc_);
}

GstElement* AppVideoGrabber::make_element() {
  GstElement* src = gst_element_factory_make("appsrc", name_.c_str());
  g_object_set(src, "is-live", TRUE, "do-timestamp", TRUE, "format", GST_FORMAT_TIME,
               "max-bytes", static_cast<guint64>(32 * 1024 * 1024), nullptr);
  std::lock_guard<std::mutex> lock(mutex_);
  if (appsrc_) gst_object_unref(appsrc_);
  // The grabber holds its own reference beside the one returned to the caller, so the appsrc
  // outlives its pipeline if need be.
  appsrc_ = GST_ELEMENT(gst_object_ref(src));
  return src;
}

void AppVideoGrabber::on_started() {
  if (listener_) listener_->on_grabber_start(RefPtr<AppVideoGrabber>(this));
}

void AppVideoGrabber::on_stopped() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (appsrc_) gst_object_unref(appsrc_);
    appsrc_ = nullptr;
  }
  // Called after the lock is released, so a listener may call back into methods that take the
  // mutex.
  if (listener_) listener_->on_grabber_stop(RefPtr<AppVideoGrabber>(this));
}

RefPtr<Buffer> AppVideoGrabber::alloc_buffer(unsigned size, const std::string& caps) {
  GstCaps* c = gst_caps_from_string(caps.c_str());
  if (!c) return RefPtr<Buffer>();
  GstBuffer* b = gst_buffer_new_allocate(nullptr, size, nullptr);
  if (!b) {
    gst_caps_unref(c);
    return RefPtr<Buffer>();
  }
  RefPtr<Buffer> buffer(new Buffer(b, c, true, true));
  gst_caps_unref(c);
  if (!buffer->get_data()) return RefPtr<Buffer>();
  return buffer;
}

void AppVideoGrabber::push_buffer(RefPtr<Buffer> buffer) {
  if (!buffer) return;
  GstElement* src = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A reference of this call's own keeps the element alive if on_stopped() drops the member on
    // another thread meanwhile.
    if (appsrc_) src = GST_ELEMENT(gst_object_ref(appsrc_));
    // Counts pushes without an element too, though their buffers are discarded.
    ++pushed_;
  }
  if (!src) return;
  GstCaps* caps = buffer->gst_caps() ? gst_caps_ref(buffer->gst_caps()) : nullptr;
  GstBuffer* b = buffer->take();
  if (caps) {
    GstCaps* current = gst_app_src_get_caps(GST_APP_SRC(src));
    // Caps are set before the push so that they apply to this buffer, and only when they differ,
    // as when the frame size changes.
    if (!current || !gst_caps_is_equal(current, caps)) gst_app_src_set_caps(GST_APP_SRC(src), caps);
    if (current) gst_caps_unref(current);
    gst_caps_unref(caps);
  }
  // The appsrc takes ownership of the buffer, so it is not released here.
  if (b) gst_app_src_push_buffer(GST_APP_SRC(src), b);
  gst_object_unref(src);
}

unsigned AppVideoGrabber::pushed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pushed_;
}

namespace {
class DeviceGrabber : public Grabber {
 public:
  DeviceGrabber(GrabberFactoryType type, bool useDevices) : type_(type), useDevices_(useDevices) {}
  GrabberFactoryType get_type() const override { return type_; }
  GstElement* make_element() override {
    DeviceClass cls = type_ == GRABBER_TYPE_AUDIO ? DeviceClass::AudioSource : DeviceClass::VideoSource;
    GstElement* e = useDevices_ ? devices::create_element(cls, DeviceSelection::the().get(cls)) : nullptr;
    // Also reached when the lookup finds nothing, for example when the selected camera is no
    // longer listed.
    if (!e) e = devices::create_test_element(cls);
    return e;
  }

 private:
  GrabberFactoryType type_;
  bool useDevices_;
};
}  // namespace

RefPtr<Grabber> DefaultGrabberFactory::create(GrabberFactoryType type) {
  if (type != GRABBER_TYPE_AUDIO && type != GRABBER_TYPE_VIDEO) return RefPtr<Grabber>();
  return RefPtr<Grabber>(new DeviceGrabber(type, useDevices_));
}

}  // namespace Zel
