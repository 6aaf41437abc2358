/*
 * Records the buffers that flow through the element without changing them. Setting a path property
 * opens the matching file at once, and the streaming thread then writes to whichever files are
 * open as each buffer passes. Paths, files, mode flag and counter are shared between the two sides
 * under the GStreamer object lock. A file stays open until its property is set again or the
 * element is finalized.
 */
#include "plugins/audio/src/audio/vekdetect.h"

#include <gst/rtp/gstrtpbuffer.h>

#include <cstdio>

GST_DEBUG_CATEGORY_STATIC(vek_detect_debug);
#define GST_CAT_DEFAULT vek_detect_debug

enum { PROP_0, PROP_RTPMONITORING, PROP_LOGFILE, PROP_DATAFILE };

struct _VekDetect {
  // Must stay the first member: GObject casts between the instance and its parent by address.
  GstBaseTransform parent;
  gchar* log_path;
  gchar* data_path;
  gboolean rtp_monitoring;
  FILE* log_file;
  FILE* data_file;
  gint counter;
};

static GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);
static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);

G_DEFINE_TYPE(VekDetect, vek_detect, GST_TYPE_BASE_TRANSFORM)

// Closes the open file of that kind; a NULL or empty path leaves none open.
static void reopen(VekDetect* self, gchar*& path, FILE*& file, const gchar* value, const char* mode) {
  // Both modes in use truncate, so setting the same path again empties that file. If the open
  // fails, the path is kept and can still be read back, but the file stays null and the streaming
  // thread skips it.
  if (file) std::fclose(file);
  file = nullptr;
  g_free(path);
  path = g_strdup(value);
  if (path && *path) {
    file = std::fopen(path, mode);
    if (!file) GST_WARNING_OBJECT(self, "could not open %s", path);
  }
}

static void vek_detect_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  VekDetect* self = VEK_DETECT(object);
  GST_OBJECT_LOCK(self);
  switch (id) {
    case PROP_RTPMONITORING:
      // Selects the RTP line format and shares path and file with the logfile property, so
      // whichever of the two is set later replaces the other's file.
      self->rtp_monitoring = TRUE;
      reopen(self, self->log_path, self->log_file, g_value_get_string(value), "w");
      break;
    case PROP_LOGFILE: reopen(self, self->log_path, self->log_file, g_value_get_string(value), "w"); break;
    case PROP_DATAFILE: reopen(self, self->data_path, self->data_file, g_value_get_string(value), "wb"); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
  GST_OBJECT_UNLOCK(self);
}

static void vek_detect_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  VekDetect* self = VEK_DETECT(object);
  GST_OBJECT_LOCK(self);
  switch (id) {
    case PROP_RTPMONITORING:
    // g_value_set_string copies the path while the lock is held, so the caller never holds a
    // string that reopen may free.
    case PROP_LOGFILE: g_value_set_string(value, self->log_path); break;
    case PROP_DATAFILE: g_value_set_string(value, self->data_path); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
  GST_OBJECT_UNLOCK(self);
}

static GstFlowReturn vek_detect_transform_ip(GstBaseTransform* trans, GstBuffer* buffer) {
  VekDetect* self = VEK_DETECT(trans);
  GstClockTime running = 0;
  // The clock and base time are fetched before the object lock is taken, because both getters take
  // that same non-recursive lock and would deadlock inside it. Without a clock the running time is
  // logged as 0.
  if (GstClock* clock = gst_element_get_clock(GST_ELEMENT(self))) {
    running = gst_clock_get_time(clock) - gst_element_get_base_time(GST_ELEMENT(self));
    gst_object_unref(clock);
  }
  GST_OBJECT_LOCK(self);
  if (self->log_file) {
    if (self->rtp_monitoring) {
      GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
      // A buffer that does not parse as RTP gets no log line, but it still reaches the data file
      // and the counter.
      if (gst_rtp_buffer_map(buffer, GST_MAP_READ, &rtp)) {
        std::fprintf(self->log_file, "%d\t%d\t%llu\t%llu\n", int(gst_rtp_buffer_get_seq(&rtp)),
                     int(gst_rtp_buffer_get_payload_len(&rtp)), (unsigned long long)(running / 1000000),
                     (unsigned long long)gst_rtp_buffer_get_timestamp(&rtp));
        gst_rtp_buffer_unmap(&rtp);
      }
    } else {
      // Times are in nanoseconds, so 1234567890 is printed as 1234 ms. An unset offset has all 64
      // bits set, and the cast to gint32 prints it as -1.
      std::fprintf(self->log_file, "%d\t%d\t%llu\t%llu\n", self->counter, gint32(GST_BUFFER_OFFSET(buffer)),
                   (unsigned long long)(running / 1000000), (unsigned long long)(GST_BUFFER_PTS(buffer) / 1000000));
    }
    // Flushing after each buffer lets the log be followed while the pipeline runs and keeps the
    // lines written so far if the process dies.
    std::fflush(self->log_file);
  }
  if (self->data_file) {
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      std::fwrite(map.data, 1, map.size, self->data_file);
      std::fflush(self->data_file);
      gst_buffer_unmap(buffer, &map);
    }
  }
  // Counts even when no file is open, so a log opened after 100 buffers begins with number 100.
  ++self->counter;
  GST_OBJECT_UNLOCK(self);
  return GST_FLOW_OK;
}

static void vek_detect_finalize(GObject* object) {
  VekDetect* self = VEK_DETECT(object);
  // No lock is taken here, since finalize runs once the last reference is gone.
  if (self->log_file) std::fclose(self->log_file);
  if (self->data_file) std::fclose(self->data_file);
  g_free(self->log_path);
  g_free(self->data_path);
  G_OBJECT_CLASS(vek_detect_parent_class)->finalize(object);
}

static void vek_detect_class_init(VekDetectClass* klass) {
  GST_DEBUG_CATEGORY_INIT(vek_detect_debug, "vekdetect", 0, "MORLUND TELECOM Detector");
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  gobject_class->set_property = vek_detect_set_property;
  gobject_class->get_property = vek_detect_get_property;
  gobject_class->finalize = vek_detect_finalize;
  const auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  g_object_class_install_property(
      gobject_class, PROP_RTPMONITORING,
      g_param_spec_string("rtpmonitoring", "RTPmonitoring",
                          "Enable/disable monitoring of RTP header values (give filename)", nullptr, rw));
  g_object_class_install_property(
      gobject_class, PROP_LOGFILE,
      g_param_spec_string("logfile", "Logfilename", "The name of the logfile to log buffer timestamps etc. to", nullptr, rw));
  g_object_class_install_property(
      gobject_class, PROP_DATAFILE,
      g_param_spec_string("datafile", "Datafilename", "The name of the datafile to log bufferdata to", nullptr, rw));
  gst_element_class_set_static_metadata(element_class, "MORLUND TELECOM  Detector", "Probing / ", "Detector",
                                        "Sprocall audio team");
  gst_element_class_add_static_pad_template(element_class, &sink_template);
  gst_element_class_add_static_pad_template(element_class, &src_template);
  GST_BASE_TRANSFORM_CLASS(klass)->transform_ip = GST_DEBUG_FUNCPTR(vek_detect_transform_ip);
  GST_BASE_TRANSFORM_CLASS(klass)->passthrough_on_same_caps = FALSE;
}

// GObject hands over zero-filled memory, so the paths, files, flag and counter already start as
// null, FALSE and 0.
static void vek_detect_init(VekDetect* self) { gst_base_transform_set_in_place(GST_BASE_TRANSFORM(self), TRUE); }
