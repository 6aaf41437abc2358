// An element whose concealer cannot be created refuses to leave NULL, with an element error.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include "plugins/packetloss/concealer/packetloss.h"
#include "plugins/packetloss/src/packetloss/vekpacketloss.h"

TEST(VekPacketLossFailure, ConcealerThatCannotBeCreatedFailsNullToReady) {
  gst_init(nullptr, nullptr);
  // Every allocation of the concealer fails: at instance initialisation and again on the way
  // to READY.
  packetloss_set_allocation_budget(0);
  GstElement* element = GST_ELEMENT(g_object_new(VEK_TYPE_PACKETLOSS, nullptr));
  gst_object_ref_sink(element);
  EXPECT_EQ(nullptr, vek_packetloss_get_concealer(VEK_PACKETLOSS(element)));
  GstBus* bus = gst_bus_new();
  gst_element_set_bus(element, bus);
  EXPECT_EQ(GST_STATE_CHANGE_FAILURE, gst_element_set_state(element, GST_STATE_READY));
  GstMessage* error = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
  ASSERT_NE(nullptr, error);
  GError* e = nullptr;
  gst_message_parse_error(error, &e, nullptr);
  EXPECT_STREQ("Could not create the packet-loss concealer", e->message);
  g_error_free(e);
  gst_message_unref(error);

  // Once memory is there again, the next attempt succeeds.
  packetloss_set_allocation_budget(-1);
  EXPECT_EQ(GST_STATE_CHANGE_SUCCESS, gst_element_set_state(element, GST_STATE_READY));
  EXPECT_NE(nullptr, vek_packetloss_get_concealer(VEK_PACKETLOSS(element)));
  gst_element_set_state(element, GST_STATE_NULL);
  gst_element_set_bus(element, nullptr);
  gst_object_unref(bus);
  gst_object_unref(element);
}
