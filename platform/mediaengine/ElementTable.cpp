/*
 * Maps a codec id to its GStreamer element names and rates through one constant table. Lookups
 * return pointers into that table, valid for the life of the process and never to be freed.
 * Whether the named elements are installed is asked of the registry at each call.
 */
#include "platform/mediaengine/ElementTable.h"

#include <gst/gst.h>

namespace Zel {
namespace {

// G.722's RTP clock is 8000 although it samples at 16 kHz (RFC 3551, section 4.5.2).
constexpr CodecElements kTable[] = {
    {CODEC_ID_PCMU, "audio", "PCMU", 8000, 8000, 0, 64000, "mulawenc", "mulawdec", "rtppcmupay",
     "rtppcmudepay"},
    {CODEC_ID_PCMA, "audio", "PCMA", 8000, 8000, 8, 64000, "alawenc", "alawdec", "rtppcmapay",
     "rtppcmadepay"},
    {CODEC_ID_G722, "audio", "G722", 8000, 16000, 9, 64000, "avenc_g722", "avdec_g722",
     "rtpg722pay", "rtpg722depay"},
    {CODEC_ID_G7221, "audio", "G7221", 16000, 16000, 105, 24000, nullptr, nullptr, "rtpg7221pay",
     "rtpg7221depay"},
    {CODEC_ID_G729A, "audio", "G729", 8000, 8000, 18, 8000, "vekg729aenc", "avdec_g729", "rtpg729pay",
     "rtpg729depay"},
    {CODEC_ID_H264, "video", "H264", 90000, 0, 96, 0, "vekenc_h264bs", "vekdec_h264b", "rtph264pay",
     "rtph264depay"},
};

bool exists(const char* name) {
  // A null name counts as missing, so the G7221 row, which has no encoder or decoder, is never
  // available.
  if (!name) return false;
  GstElementFactory* f = gst_element_factory_find(name);
  if (!f) return false;
  // The find returns a reference; only its existence matters here, so it is dropped at once.
  gst_object_unref(f);
  return true;
}

}  // namespace

const CodecElements* codec_elements(CodecId id) {
  for (const CodecElements& row : kTable)
    if (row.id == id) return &row;
  return nullptr;
}

const CodecElements* codec_element_table(size_t* count) {
  *count = sizeof kTable / sizeof kTable[0];
  return kTable;
}

bool codec_elements_available(const CodecElements& row) {
  return exists(row.encoder) && exists(row.decoder) && exists(row.payloader) &&
         exists(row.depayloader);
}

}  // namespace Zel
