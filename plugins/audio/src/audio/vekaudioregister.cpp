/*
 * Sends the messages of two outside libraries to one GStreamer debug category and registers the
 * plug-in's factories. Registration runs the logging set-up first, and a once flag keeps that
 * set-up to a single run per process however often it is called. Afterwards the audio engine and
 * the rate converter call back into the two small adapters here, whose only shared state is the
 * category.
 */
#include <cstdlib>
#include <mutex>

#include "plugins/audio/external/audio-kz30/src/rateconv/rateconv_print.h"
#include "plugins/audio/platform/audio/code/audioio/audiolog.h"
#include "plugins/audio/src/audio/duplexaudio/duplexaudiodeviceprovider.h"
#include "plugins/audio/src/audio/duplexaudio/gstduplexaudiosink.h"
#include "plugins/audio/src/audio/duplexaudio/gstduplexaudiosrc.h"
#include "plugins/audio/src/audio/g729/vekg729aenc.h"
#include "plugins/audio/src/audio/vad/mavovad.h"
#include "plugins/audio/src/audio/vekaudioconvert.h"
#include "plugins/audio/src/audio/vekaudioplugin.h"
#include "plugins/audio/src/audio/vekdetect.h"
#include "plugins/audio/src/audio/vekdtmfadd.h"
#include "plugins/audio/src/audio/vekhexumvad.h"

GST_DEBUG_CATEGORY_STATIC(vekaudio_log_debug);

namespace {

// Picks the first bound that is not below the engine's level, so 250 becomes WARNING and 600
// becomes LOG. The text goes through "%s", so a percent sign in it is printed as it stands.
void audioLog(int level, const char* text, int) {
  const GstDebugLevel gst = level <= 200 ? GST_LEVEL_ERROR : level <= 300 ? GST_LEVEL_WARNING
                            : level <= 400 ? GST_LEVEL_INFO : level <= 500 ? GST_LEVEL_DEBUG : GST_LEVEL_LOG;
  GST_CAT_LEVEL_LOG(vekaudio_log_debug, gst, nullptr, "%s", text);
}

void rateconvLog(rateconv_stream, const char* text, void*) { GST_CAT_WARNING(vekaudio_log_debug, "%s", text); }

}  // namespace

void vekaudio_install_logging(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    // The category must exist before its threshold is read and before either callback logs to it.
    GST_DEBUG_CATEGORY_INIT(vekaudio_log_debug, "vekaudio_engine", 0, "vekaudio audio engine log");
    // The engine formats a message only when its level is in force: follow the category's
    // threshold (error 200 ... debug 500). Dump files (600) only with a dump folder named.
    const GstDebugLevel threshold = gst_debug_category_get_threshold(vekaudio_log_debug);
    int level = threshold >= GST_LEVEL_DEBUG ? 500 : threshold >= GST_LEVEL_INFO ? 400
              : threshold >= GST_LEVEL_WARNING ? 300 : threshold >= GST_LEVEL_ERROR ? 200 : 0;
    if (const char* dump = std::getenv("VEKAUDIO_DUMP_DIR")) {
      if (*dump) {
        AudioSetDumpDirPath(dump);
        level = 600;
      }
    }
    AudioRegisterLogFunction(audioLog, 0);
    AudioNotifyLogLevel(level);
    // A print hook already set by the host stays in place.
    if (!rateconv_get_print_hook()) rateconv_set_print_hook(rateconvLog, nullptr);
  });
}

gboolean vekaudio_register_elements(GstPlugin* plugin) {
  vekaudio_install_logging();
  // Rank NONE keeps the elements out of autoplugging, so they are created by name. The provider
  // needs a higher rank because device monitors pass over providers ranked NONE.
  return gst_element_register(plugin, "duplexaudiosink", GST_RANK_NONE, GST_TYPE_DUPLEX_AUDIO_SINK) &&
         gst_element_register(plugin, "duplexaudiosrc", GST_RANK_NONE, GST_TYPE_DUPLEX_AUDIO_SRC) &&
         gst_element_register(plugin, "vekdetect", GST_RANK_NONE, VEK_TYPE_DETECT) &&
         gst_element_register(plugin, "vekaudioconvert", GST_RANK_NONE, VEK_TYPE_AUDIOCONVERT) &&
         gst_element_register(plugin, "vekdtmfadd", GST_RANK_NONE, VEK_TYPE_DTMFADD) &&
         gst_element_register(plugin, "vekhexumvad", GST_RANK_NONE, VEK_TYPE_HEXUM_VAD) &&
         gst_element_register(plugin, "mavovad", GST_RANK_NONE, MAVO_TYPE_VAD) &&
         gst_element_register(plugin, "vekg729aenc", GST_RANK_NONE, VEK_TYPE_G729A_ENC) &&
         gst_device_provider_register(plugin, "duplexaudiodeviceprovider", GST_RANK_SECONDARY,
                                      DUPLEX_TYPE_AUDIO_DEVICE_PROVIDER);
}
