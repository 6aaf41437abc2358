#pragma once
// VekTemporalContainer: one incoming RTP stream of the simulcast decoder bin (one sink pad,
// usually one temporal layer of one resolution). Behind the bin's ghost sink pad an
// output-selector routes the stream either to a funnel sink pad of a spatial container or,
// while the stream is linked to none, into a fakesink. A "stop-simulcast-stream" custom
// downstream event on a linked stream unlinks it in-band at the end of the picture it is in:
// the funnel stops waiting for it.
//
// Plain GObject; linking and unlinking come from the bin's application thread (bin lock
// held) and from the stream's own thread (the stop event), serialised by the container's
// lock.
#include <gst/gst.h>

#include "plugins/simulcast/src/simulcast/vekspatialcontainer.h"

G_BEGIN_DECLS

#define VEK_TYPE_TEMPORAL_CONTAINER (vek_temporal_container_get_type())
G_DECLARE_FINAL_TYPE(VekTemporalContainer, vek_temporal_container, VEK, TEMPORAL_CONTAINER, GObject)

VekTemporalContainer* vek_temporal_container_new(void);

/// Creates the output-selector and the fakesink in `bin` and returns the new ghost sink pad
/// named `ghost_name`, already added to the bin (null when set up before or on failure).
GstPad* vek_temporal_container_setup_elements(VekTemporalContainer* self, GstBin* bin, const gchar* ghost_name);

/// Moves the stream to `spatial` (null: into the fakesink). FALSE when it is already linked
/// to exactly that container; TRUE otherwise, also when a link could not be made (the
/// stream then stays in the fakesink and the bin's bus says why).
gboolean vek_temporal_container_link_spatial_container(VekTemporalContainer* self, VekSpatialContainer* spatial);
void vek_temporal_container_unlink_spatial_container(VekTemporalContainer* self);

/// The linked spatial container with a new reference, or null.
VekSpatialContainer* vek_temporal_container_get_spatial_container(VekTemporalContainer* self);
gboolean vek_temporal_container_is_sink_pad(VekTemporalContainer* self, GstPad* pad);

G_END_DECLS
