#pragma once
// What the SRTP encoder and decoder elements share: the crypto-settings string and its
// parser, parameter helpers, the displayable method text and the RTCP sender SSRC.
//
// Crypto settings: "method|flags|MKI:size:value|keysalt", for example
//   "AES_CM_128_HMAC_SHA1_80|UNENCRYPTED_SRTCP|MKI:0:0|<32 hex key><28 hex salt>"
// method: AES_CM_128_HMAC_SHA1_32, AES_CM_128_HMAC_SHA1_80, AES_CM_256_HMAC_SHA1_80,
// F8_128_HMAC_SHA1_80; flags: ":"-separated UNENCRYPTED_SRTCP, UNENCRYPTED_SRTP,
// UNAUTHENTICATED_SRTP; MKI size and value in hex; key then salt as hex digit pairs.
#include <gst/gst.h>

#include <string>

#include "plugins/rtp/functional/protocols/srtp/srtpsession.h"

void vek_srtp_crypt_params_init(SRTPParams* params);
/// TRUE when the string is valid and `params` now holds it; FALSE (params unchanged) for a
/// null, empty or malformed string, including any non-hex character in key or salt and an
/// MKI length above 128 bytes.
gboolean vek_srtp_crypt_params_init_from_string(SRTPParams* params, const gchar* settings, guint packetType);
/// The same, telling in `why` (when not null) which field is wrong and how, on failure. The
/// reason never quotes the key field, only positions and counts.
gboolean vek_srtp_crypt_params_parse(SRTPParams* params, const gchar* settings, guint packetType, std::string* why);
gboolean vek_srtp_crypt_params_is_equal(const SRTPParams* a, const SRTPParams* b);
gboolean vek_srtp_crypt_params_has_same_method(const SRTPParams* a, const SRTPParams* b);
const gchar* vek_srtp_crypto_method_string(const SRTPParams* params);
/// Bytes 4..7 of an RTCP packet of at least 8 bytes (the first packet's sender SSRC).
guint32 vek_srtp_rtcp_buffer_get_first_ssrc(const guint8* data);
/// The settings string with its key field replaced, fit for a log line.
std::string vek_srtp_masked_settings(const gchar* settings);
/// Answers the "packet-payload-overhead" custom query; FALSE for every other query.
gboolean vek_srtp_answer_overhead_query(GstQuery* query, guint overhead);
/// Applies a written "crypto-settings" value: starts, re-keys or (on an invalid or empty
/// string while enabled) ends the session. Call under the element's lock. FALSE when a
/// non-empty string did not parse (protection is then off), with the reason in `why`.
gboolean vek_srtp_apply_settings(SRTPSession* session, SRTPParams* params, gboolean* cryptoEnabled,
                                 const gchar* settings, guint packetType, SRTPPrintFunc print, gpointer printData,
                                 std::string* why);
/// Logs at WARNING and posts an element warning that the settings were not applied and
/// protection is off, naming the wrong field. Call without the element's lock.
void vek_srtp_report_bad_settings(GstElement* element, GstDebugCategory* category, const std::string& why);
/// Records the outcome of a "crypto-settings" write: the reason in `*refused` when the string
/// was refused, null once settings were applied. Call under the element's lock.
void vek_srtp_note_refusal(gchar** refused, gboolean applied, const std::string& why);
/// When the element starts (READY to PAUSED): says the refusal again while protection is still
/// off because of it. A string set before the element was in a pipeline posted its warning
/// with no bus to carry it, so without this nobody would hear that media goes out in the clear.
/// Takes `lock` itself.
void vek_srtp_repeat_refusal(GstElement* element, GstDebugCategory* category, GMutex* lock,
                             const gboolean* cryptoEnabled, gchar* const* refused);
/// Posts the element error of protection switched on with no keys to protect with.
void vek_srtp_report_no_keys(GstElement* element, GstDebugCategory* category);

/// Property ids under which an SRTP element carries the settings both elements share.
struct VekSrtpPropertyIds {
  guint cryptoSettings;
  guint packetType;
  guint ssrc;
  guint cryptoEnabled;
  guint cryptoMethod;
  guint compatibleUnencryptedSrtcp;
};
/// Installs "crypto-settings", "packet-type", "ssrc", "crypto-enabled", "crypto-method" and
/// "vek-compatible-unencrypted-srtcp" under the given ids.
void vek_srtp_install_common_properties(GObjectClass* klass, const VekSrtpPropertyIds& ids);
