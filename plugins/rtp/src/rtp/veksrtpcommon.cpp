// Crypto-settings parsing and helpers shared by the SRTP elements.
#include "plugins/rtp/src/rtp/veksrtpcommon.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <cstring>

namespace {

// Turns a settings string of the form method|flags|MKI:length:value|key into SRTPParams and
// applies the result to an SRTP session. Parsing works on a scratch copy, so a rejected string
// leaves the caller's parameters as they were. vek_srtp_apply_settings sits on top and starts,
// updates or resets the session. A refusal travels as a text reason that the reporting helpers
// log, post on the bus or keep for repeating later. The remaining helpers serve display, queries
// and property installation.
struct Suite {
  const char* name;
  guint32 cipher;
  guint16 rtpTag;
  guint16 rtcpTag;
  guint32 keySize;
};

// Tag lengths are in bytes and key sizes in bits. The suite with the 32-bit tag uses it for RTP
// only; its RTCP tag stays at 10 bytes.
const Suite kSuites[] = {
    {"AES_CM_128_HMAC_SHA1_32", SRTP_CIPHER_AES_CM, 4, 10, 128},
    {"AES_CM_128_HMAC_SHA1_80", SRTP_CIPHER_AES_CM, 10, 10, 128},
    {"AES_CM_256_HMAC_SHA1_80", SRTP_CIPHER_AES_CM, 10, 10, 256},
    {"F8_128_HMAC_SHA1_80", SRTP_CIPHER_AES_F8, 10, 10, 128},
};

struct Flag {
  const char* name;
  guint32 bit;
};

const Flag kFlags[] = {
    {"UNENCRYPTED_SRTCP", SRTP_FLAG_UNENCRYPTED_SRTCP},
    {"UNENCRYPTED_SRTP", SRTP_FLAG_UNENCRYPTED_SRTP},
    {"UNAUTHENTICATED_SRTP", SRTP_FLAG_UNAUTHENTICATED_SRTP},
};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `count` bytes of hex pairs; FALSE on a short field or a non-hex character, with
// the reason (positions and counts only: the field is key material).
bool readHex(const char*& p, const char* field, guint8* out, size_t count, std::string* why) {
  for (size_t i = 0; i < count; ++i) {
    for (int half = 0; half < 2; ++half) {
      // The halves are tested in order, so a terminator in the first one returns before the byte
      // behind it is read.
      if (!p[half]) {
        if (why) *why = "the key field holds " + std::to_string(strlen(field)) + " characters where key and salt need " +
                        std::to_string(2 * (size_t(p - field) / 2 + count - i)) + " hex digits";
        return false;
      }
      if (hexValue(p[half]) < 0) {
        if (why) *why = "character " + std::to_string(size_t(p - field) + half + 1) + " of the key field is not a hex digit";
        return false;
      }
    }
    // The pair "3f" gives 3 * 16 + 15 = 63.
    out[i] = guint8(hexValue(p[0]) * 16 + hexValue(p[1]));
    // p is the caller's pointer, so a second call goes on where the first one stopped; that is how
    // the salt is read straight after the key.
    p += 2;
  }
  return true;
}

// The method name for a log line: it is not secret, but it came from outside.
std::string shownMethod(const char* method) {
  std::string shown;
  for (const char* c = method; *c && shown.size() < 40; ++c) shown += g_ascii_isprint(*c) ? *c : '?';
  return shown;
}

constexpr guint64 kMaxMkiSize = 128;

// Both numbers are hexadecimal: "MKI:4:1" gives size 4 and value 1, "MKI:10:ff" gives 16 and 255.
// The outputs are written only on success.
bool readMki(const char* field, guint32* size, guint32* value) {
  if (strncmp(field, "MKI:", 4) != 0) return false;
  char* end = nullptr;
  const char* p = field + 4;
  // g_ascii_strtoull would accept leading blanks or a sign and return 0 for no digits, so a hex
  // digit is demanded first, here and after the second colon.
  if (!g_ascii_isxdigit(*p)) return false;
  guint64 s = g_ascii_strtoull(p, &end, 16);
  if (*end != ':' || !g_ascii_isxdigit(end[1])) return false;
  // On overflow the conversion returns the largest 64-bit value, which the range check below
  // rejects.
  guint64 v = g_ascii_strtoull(end + 1, &end, 16);
  // The length comes from the peer's SDP and sizes every protected packet: SDES allows 1 to
  // 128 bytes (RFC 4568), and 0 means no MKI.
  if (s > kMaxMkiSize || v > 0xFFFFFFFFull) return false;
  *size = guint32(s);
  *value = guint32(v);
  return true;
}

}  // namespace

void vek_srtp_crypt_params_init(SRTPParams* params) {
  // Clearing the whole struct also zeroes any padding, which the byte-wise comparison in
  // vek_srtp_crypt_params_is_equal relies on.
  memset(params, 0, sizeof *params);
  params->iCipher = SRTP_CIPHER_NULL;
  params->iAuth = SRTP_AUTH_NONE;
  params->iAuthLen = 10;
  params->iMkiIdx = 0;
  params->iMkiSize = 0;
}

// packetType 0 selects SRTP and 1 selects SRTCP. On failure params stays unchanged and why, if
// given, receives a reason without key digits.
gboolean vek_srtp_crypt_params_parse(SRTPParams* params, const gchar* settings, guint packetType, std::string* why) {
  if (!settings || !*settings) {
    if (why) *why = "the string is empty";
    return FALSE;
  }
  SRTPParams scratch;
  vek_srtp_crypt_params_init(&scratch);
  scratch.iType = packetType == 0 ? SRTP_TYPE_SRTP : SRTP_TYPE_SRTCP;
  // The limit of 4 keeps any further bar inside the last field instead of producing a fifth one.
  gchar** fields = g_strsplit(settings, "|", 4);
  guint count = g_strv_length(fields);
  gboolean ok = count == 4;
  if (!ok && why)
    *why = "the string has " + std::to_string(count) + " of its 4 fields (method|flags|MKI:length:value|key)";
  if (ok) {
    const Suite* suite = nullptr;
    for (const Suite& s : kSuites)
      if (strcmp(fields[0], s.name) == 0) suite = &s;
    ok = suite != nullptr;
    if (ok) {
      scratch.iCipher = suite->cipher;
      scratch.iAuth = SRTP_AUTH_HMAC_SHA1;
      // AES_CM_128_HMAC_SHA1_32 gives a tag of 4 bytes for RTP but 10 for RTCP.
      scratch.iAuthLen = packetType == 1 ? suite->rtcpTag : suite->rtpTag;
      scratch.iKeySize = suite->keySize;
    } else if (why) {
      *why = "the method field names no known suite: \"" + shownMethod(fields[0]) + "\"";
    }
  }
  if (ok) {
    // An empty field sets no flag, and names missing from kFlags are skipped without failing the
    // parse.
    gchar** flags = g_strsplit(fields[1], ":", 10);
    for (gchar** f = flags; *f; ++f)
      for (const Flag& flag : kFlags)
        if (strcmp(*f, flag.name) == 0) scratch.iFlags |= flag.bit;
    g_strfreev(flags);
    ok = readMki(fields[2], &scratch.iMkiSize, &scratch.iMkiIdx);
    if (!ok && why)
      *why = "the MKI field is not MKI:<length>:<value> in hex with a length of at most " + std::to_string(kMaxMkiSize) +
             " bytes";
  }
  if (ok) {
    const char* p = fields[3];
    // The key comes first, then 14 bytes of salt: a 128-bit suite needs 32 + 28 = 60 hex digits, a
    // 256-bit one 64 + 28 = 92. If the key fails, the salt is not attempted, so why keeps the
    // first reason.
    ok = readHex(p, fields[3], scratch.masterKey, scratch.iKeySize / 8, why) &&
         readHex(p, fields[3], scratch.masterSalt, 14, why);
  }
  g_strfreev(fields);
  if (ok) memcpy(params, &scratch, sizeof scratch);
  // The scratch copy holds key material on every path. A plain memset of a local about to die
  // could be optimised away; OPENSSL_cleanse is not.
  OPENSSL_cleanse(&scratch, sizeof scratch);
  return ok;
}

gboolean vek_srtp_crypt_params_init_from_string(SRTPParams* params, const gchar* settings, guint packetType) {
  return vek_srtp_crypt_params_parse(params, settings, packetType, nullptr);
}

gboolean vek_srtp_crypt_params_is_equal(const SRTPParams* a, const SRTPParams* b) {
  // Covers type, flags, MKI, key and salt as well as the method, so any difference in them counts
  // as a change.
  return memcmp(a, b, sizeof *a) == 0;
}

gboolean vek_srtp_crypt_params_has_same_method(const SRTPParams* a, const SRTPParams* b) {
  // Key size and tag length are not compared: the 128-bit and 256-bit AES_CM suites count as the
  // same method here.
  return a->iCipher == b->iCipher && a->iAuth == b->iAuth;
}

const gchar* vek_srtp_crypto_method_string(const SRTPParams* p) {
  guint32 keyBytes = p->iKeySize / 8;
  // Tested before the authentication, so freshly initialised parameters show as "Unencrypted".
  if (p->iCipher != SRTP_CIPHER_AES_CM && p->iCipher != SRTP_CIPHER_AES_F8) return "Unencrypted";
  if (p->iAuth == SRTP_AUTH_HMAC_SHA1) {
    if (p->iCipher == SRTP_CIPHER_AES_CM && keyBytes == 16 && p->iAuthLen == 4) return "AES CM 128-Bit SHA1 32-bit HMAC";
    if (p->iCipher == SRTP_CIPHER_AES_CM && keyBytes == 16 && p->iAuthLen == 10) return "AES CM 128-Bit SHA1 80-bit HMAC";
    if (p->iCipher == SRTP_CIPHER_AES_CM && keyBytes == 32 && p->iAuthLen == 10) return "AES CM 256-Bit SHA1 80-bit HMAC";
    if (p->iCipher == SRTP_CIPHER_AES_F8 && keyBytes == 16 && p->iAuthLen == 10) return "AES F8 128-Bit SHA1 80-bit HMAC";
  }
  return "Unknown method!!!";
}

guint32 vek_srtp_rtcp_buffer_get_first_ssrc(const guint8* d) {
  // Reads the big-endian SSRC behind the 4-byte header of the first RTCP packet; the caller must
  // supply at least 8 bytes.
  return (guint32(d[4]) << 24) | (guint32(d[5]) << 16) | (guint32(d[6]) << 8) | d[7];
}

// Keeps everything up to the third bar, so "A|B|C|D" becomes "A|B|C|<key hidden>". With fewer bars
// the place of the key is unknown, and the whole text is replaced unless it is empty.
std::string vek_srtp_masked_settings(const gchar* settings) {
  if (!settings) return "(null)";
  std::string s(settings);
  size_t bar = std::string::npos, from = 0;
  for (int i = 0; i < 3; ++i) {
    bar = s.find('|', from);
    if (bar == std::string::npos) return s.empty() ? s : "<malformed settings>";
    from = bar + 1;
  }
  return s.substr(0, bar + 1) + "<key hidden>";
}

gboolean vek_srtp_answer_overhead_query(GstQuery* query, guint overhead) {
  // FALSE tells the caller that the query was not answered here and still needs its usual
  // handling.
  if (GST_QUERY_TYPE(query) != GST_QUERY_CUSTOM) return FALSE;
  GstStructure* s = gst_query_writable_structure(query);
  if (!s) return FALSE;
  const gchar* id = gst_structure_get_string(s, "custom-query-id");
  if (!id || strcmp(id, "packet-payload-overhead") != 0) return FALSE;
  gst_structure_set(s, "packet-payload-overhead", G_TYPE_UINT, overhead, NULL);
  return TRUE;
}

// Returns FALSE only for a non-empty string that fails to parse; an empty one is a valid way to
// ask for no protection, though why is still filled in.
gboolean vek_srtp_apply_settings(SRTPSession* session, SRTPParams* params, gboolean* cryptoEnabled,
                                 const gchar* settings, guint packetType, SRTPPrintFunc print, gpointer printData,
                                 std::string* why) {
  const bool empty = !settings || !*settings;
  // With a session already running, the new settings are parsed aside first, since the current
  // ones are needed for the comparison.
  if (*cryptoEnabled && session->ctxList) {
    SRTPParams scratch;
    gboolean ok = vek_srtp_crypt_params_parse(&scratch, settings, packetType, why);
    if (ok) {
      // Setting the same string again makes no session call, so the running session is not
      // disturbed.
      if (!vek_srtp_crypt_params_is_equal(&scratch, params)) {
        SRTPSession_updateSession(session, &scratch);
        memcpy(params, &scratch, sizeof scratch);
      }
    } else {
      // Unusable settings, the empty string included, end protection rather than leaving the old
      // keys in force.
      SRTPSession_resetSession(session);
      *cryptoEnabled = FALSE;
    }
    OPENSSL_cleanse(&scratch, sizeof scratch);
    return ok || empty;
  }
  // Without a running session the parse can write to params directly, because it touches them only
  // on success.
  if (vek_srtp_crypt_params_parse(params, settings, packetType, why)) {
    SRTPSession_initSession(session, 10, params);
    SRTPSession_setPrintFunc(session, printData, print);
    *cryptoEnabled = TRUE;
    return TRUE;
  }
  return empty;
}

// The element macros log through GST_CAT_DEFAULT: here, the calling element's category.
#define GST_CAT_DEFAULT category

void vek_srtp_report_bad_settings(GstElement* element, GstDebugCategory* category, const std::string& why) {
  GST_WARNING_OBJECT(element, "crypto-settings not applied, SRTP protection is off: %s", why.c_str());
  // Posts a warning on the bus, which does not stop the pipeline, whereas the line above reaches
  // only the debug log.
  GST_ELEMENT_WARNING(element, RESOURCE, SETTINGS, ("Invalid SRTP crypto settings: %s", why.c_str()),
                      ("SRTP protection is off until valid crypto-settings are set"));
}

// Replaces the stored reason, or clears it once settings were accepted. The string is owned
// through *refused; vek_srtp_repeat_refusal reads it under a lock, so callers should hold that
// lock here.
void vek_srtp_note_refusal(gchar** refused, gboolean applied, const std::string& why) {
  g_free(*refused);
  *refused = applied ? nullptr : g_strdup(why.c_str());
}

void vek_srtp_repeat_refusal(GstElement* element, GstDebugCategory* category, GMutex* lock,
                             const gboolean* cryptoEnabled, gchar* const* refused) {
  g_mutex_lock(lock);
  // Copied under the lock and reported after unlocking: a synchronous bus handler may run inside
  // the report and call back into the element, which would deadlock on a held lock.
  gchar* why = !*cryptoEnabled && *refused ? g_strdup(*refused) : nullptr;
  g_mutex_unlock(lock);
  if (!why) return;
  vek_srtp_report_bad_settings(element, category, why);
  g_free(why);
}

void vek_srtp_report_no_keys(GstElement* element, GstDebugCategory* category) {
  // Unlike the warning for bad settings this posts an error; returning a matching flow result is
  // left to the caller.
  GST_ELEMENT_ERROR(element, RESOURCE, SETTINGS,
                    ("SRTP protection is enabled but no SRTP keys are set: set crypto-settings first"), (NULL));
}

#undef GST_CAT_DEFAULT

// The ids come from the calling class, so each element can number its properties in its own way
// and still offer the same names, ranges and defaults.
void vek_srtp_install_common_properties(GObjectClass* klass, const VekSrtpPropertyIds& ids) {
  const GParamFlags rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  g_object_class_install_property(klass, ids.cryptoSettings,
      g_param_spec_string("crypto-settings", "SRTP crypto settings", "SRTP encryption/decryption crypto settings", "", rw));
  // The range limits the value to 0 for RTP and 1 for RTCP, the two cases the settings parser
  // distinguishes.
  g_object_class_install_property(klass, ids.packetType,
      g_param_spec_uint("packet-type", "Packet Type", "Defines whether to operate on RTP or RTCP packets", 0, 1, 0, rw));
  g_object_class_install_property(klass, ids.ssrc,
      g_param_spec_uint("ssrc", "Syncronization Source", "The SSRC (Syncronization Source) of the partner system", 0,
                        G_MAXUINT, 0, rw));
  g_object_class_install_property(klass, ids.cryptoEnabled,
      g_param_spec_boolean("crypto-enabled", "Enables or disable crypto",
                           "Enables (TRUE) or Disables (FALSE) the use ofencryption", FALSE, rw));
  g_object_class_install_property(klass, ids.cryptoMethod,
      g_param_spec_string("crypto-method", "Crypto method as text", "Crypto method in a displayable form for status text",
                          "", GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
  g_object_class_install_property(klass, ids.compatibleUnencryptedSrtcp,
      g_param_spec_boolean("vek-compatible-unencrypted-srtcp",
                           "Enables or disable compatibility support for vek's misuse of UNENCRYPTED_SRTCP", "", FALSE,
                           rw));
}
