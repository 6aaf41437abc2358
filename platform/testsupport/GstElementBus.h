#pragma once
// A bus of an element's own, for tests that read what the element posts while it is not in a
// pipeline (header only: tests that use it link GStreamer themselves).

#include <gst/gst.h>

#include <string>
#include <vector>

namespace peers {

class GstElementBus {
 public:
  explicit GstElementBus(GstElement* element) : bus_(gst_bus_new()) { gst_element_set_bus(element, bus_); }
  // Drops what the bus holds: a message kept would keep its element alive.
  ~GstElementBus() {
    gst_bus_set_flushing(bus_, TRUE);
    gst_object_unref(bus_);
  }
  GstElementBus(const GstElementBus&) = delete;
  GstElementBus& operator=(const GstElementBus&) = delete;

  /// The texts of the waiting warnings (GST_MESSAGE_WARNING) or errors (GST_MESSAGE_ERROR),
  /// taken off the bus; messages of other types stay.
  std::vector<std::string> take(GstMessageType type) {
    std::vector<std::string> texts;
    while (GstMessage* m = gst_bus_pop_filtered(bus_, type)) {
      GError* error = nullptr;
      if (type == GST_MESSAGE_ERROR)
        gst_message_parse_error(m, &error, nullptr);
      else
        gst_message_parse_warning(m, &error, nullptr);
      texts.push_back(error ? error->message : "");
      if (error) g_error_free(error);
      gst_message_unref(m);
    }
    return texts;
  }

 private:
  GstBus* bus_;
};

}  // namespace peers
