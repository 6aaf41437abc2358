#pragma once
// VekSpatialContainer: one resolution of the simulcast decoder bin. It owns, inside the
// bin, a temporal funnel (merging that resolution's layer streams) and an H.264 decoder,
// whose output feeds one sink pad of the bin's input-selector. Temporal containers ask it
// for funnel sink pads to add their stream as one more layer. Activating a container makes
// its decoder's output the bin's output.
//
// Plain GObject, used by the bin from its application thread under the bin's lock; the
// decoder's "error-state-changed" is relayed as "on-decoder-state-change" from whatever
// thread the decoder reports in.
#include <gst/gst.h>

G_BEGIN_DECLS

#define VEK_TYPE_SPATIAL_CONTAINER (vek_spatial_container_get_type())
G_DECLARE_FINAL_TYPE(VekSpatialContainer, vek_spatial_container, VEK, SPATIAL_CONTAINER, GObject)

VekSpatialContainer* vek_spatial_container_new(const gchar* funnel_name, const gchar* decoder_name);

/// Creates the funnel and the decoder in `bin`, named "<factory>_<spatial id>", links them
/// and feeds the decoder into a new pad of `selector`. When a factory is missing or a link
/// fails, nothing stays in the bin, a message on the bin's bus says why (a missing-element
/// message for a missing factory) and the result is FALSE.
gboolean vek_spatial_container_setup_elements(VekSpatialContainer* self, guint spatial_id, GstBin* bin,
                                              GstElement* selector);

/// A new funnel sink pad for one more layer stream (the caller owns the reference).
GstPad* vek_spatial_container_request_sink_pad(VekSpatialContainer* self);
void vek_spatial_container_release_sink_pad(VekSpatialContainer* self, GstPad* pad);
guint vek_spatial_container_get_sink_pad_count(VekSpatialContainer* self);

/// Takes the funnel and the decoder out of the bin and gives back the selector pad. The
/// bin does this when it drops the container, whoever still holds a reference to it.
void vek_spatial_container_teardown(VekSpatialContainer* self);

/// Selects this container's decoder output on the bin's input-selector.
gboolean vek_spatial_container_activate(VekSpatialContainer* self);
void vek_spatial_container_deactivate(VekSpatialContainer* self);

G_END_DECLS
