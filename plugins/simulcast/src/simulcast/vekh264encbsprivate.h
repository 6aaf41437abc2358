#pragma once
// What the encoder bin shares with its pads. Everything here is touched in the bin's
// streaming thread during its chain (one picture is encoded by every pad in turn inside
// one chain call), except the fields under `stateLock`, which queries and property reads
// reach from other threads.
#include <gst/gst.h>
#include <gst/video/video.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "plugins/simulcast/src/simulcast/framerateestimate.h"
#include "plugins/simulcast/src/simulcast/gstvekh264encbs.h"
#include "plugins/simulcast/src/simulcast/pictureinput.h"

GST_DEBUG_CATEGORY_EXTERN(vek_h264encbs_debug);

/// Bytes of the NAL output buffer every pad's encoder writes into: the largest packet plus
/// the one macroblock of slack the encoder asks for.
constexpr guint kVekEncMaxBytesPerPacket = 1344;
constexpr gsize kVekEncNalBufferSize = kVekEncMaxBytesPerPacket + 384;

struct VekEncBinState {
  int width = 0, height = 0;  // input size from the sink caps
  int fpsN = -1, fpsD = -1;
  vek_simulcast::FramerateEstimate framerate;
  GstSegment segment;         // the last segment from upstream
  guint32 segmentSeqnum = 0;
  gboolean haveSegment = FALSE;
  gchar* upstreamStreamId = nullptr;
  guint groupId = 0;
  gboolean haveGroupId = FALSE;
};

struct _VekH264EncBS {
  GstElement parent;
  GstPad* sinkpad;

  std::mutex padsLock;         // guards srcpads and nextPadIndex
  std::vector<GstPad*> srcpads;  // request pads in order of creation (one reference each)
  int nextPadIndex;

  std::mutex stateLock;        // guards state
  VekEncBinState state;
  std::atomic<guint> maxBytesPerPacket;

  // Streaming thread only.
  GstVideoInfo info;
  gboolean haveInfo;
  int refusedWidth;              // the width last refused on the bus (0: none), said once
  vek_simulcast::PictureInput input;
  guint8* nalBuffer;             // kVekEncNalBufferSize bytes, shared by every pad's encoder
  GstBuffer* currentBuffer;      // the picture being encoded
  gboolean pushedThisPicture;    // a unit of the current picture went out (DISCONT/GAP once)
  GstFlowReturn lastFlow;
};

/// Input size, frame-rate fraction and rounded estimate, read together.
struct VekEncInputFormat {
  int width, height, fpsN, fpsD;
  guint framerate;
};
VekEncInputFormat vek_h264encbs_input_format(VekH264EncBS* bin);

/// Pushes an upstream event out of the bin's sink pad.
gboolean vek_h264encbs_push_upstream(VekH264EncBS* bin, GstEvent* event);

/// The stream-start of a pad's own stream, derived from upstream's, and the current
/// segment (a default TIME segment before upstream has sent one).
GstEvent* vek_h264encbs_new_stream_start(VekH264EncBS* bin, GstPad* pad);
GstEvent* vek_h264encbs_new_segment(VekH264EncBS* bin);
