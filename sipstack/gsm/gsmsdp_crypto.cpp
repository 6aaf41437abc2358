// SRTP over SDES (RFC 4568): the transport of each media line, the local a=crypto, the choice
// of the peer's a=crypto in an offer and its check in an answer, the transmit and receive keys
// with their change flags, and the key material (a cache of random bytes made while idle).
// Keys never reach a log; every copy this module owns is wiped when it is let go.

#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "sipstack/gsm/gsm_sip_services.h"
#include "sipstack/gsm/gsmsdp_private.h"
#include "sipstack/gsm/lsm.h"

namespace {

// The contexts this side offers: one, AES_CM_128_HMAC_SHA1_32 with tag 1 (a fresh key for
// every offer).
struct CryptoContext {
  // The tag goes out in a=crypto and has to come back unchanged: check_answer_crypto compares the
  // answer's tag with the copy kept in media->local_crypto.
  int32_t tag;
  vcm_crypto_algorithmID algorithm;
  // Held as 0 or 1, because check_answer_crypto compares it with the peer's flag in that form.
  // With a nonzero value here select_offer_crypto would pass over every line of an offer.
  uint8_t unencrypted_srtcp;
};
// Both the offer in gsmsdp_update_local_sdp_media_transport and the choice in select_offer_crypto
// read entry 0 alone. A second entry has no effect unless those two functions are changed to walk
// the table.
constexpr CryptoContext gsmsdp_crypto_contexts[] = {{1, VCM_AES_CM_128_HMAC_SHA1_32, 0}};

// Key and salt lie next to each other in one run of random bytes, key first. gsmsdp_generate_key
// cuts the run at VCM_SRTP_MAX_KEY_SIZE.
constexpr int kKeyBytes = VCM_SRTP_MAX_KEY_SIZE + VCM_SRTP_MAX_SALT_SIZE;  // 30
constexpr int kPoolSize = 300;                                              // ten keys
constexpr int kHostChunk = 256;
// Used from the low end up and refilled at the low end. After one key is taken from a full pool,
// bytes 0 to 29 are spent and zeroed, and bytes 30 to 299 are still unused.
uint8_t rand_pool[kPoolSize];
int rand_pool_bytes = 0;  // the unused bytes are the last rand_pool_bytes of the pool

// Indexed by the numeric value of the suite, so the order has to follow the suite enum.
// gsmsdp_crypto_suite_name does the range check.
const char* const suite_names[] = {"SDP_SRTP_UNKNOWN_CRYPTO_SUITE", "SDP_SRTP_AES_CM_128_HMAC_SHA1_32",
                                   "SDP_SRTP_AES_CM_128_HMAC_SHA1_80", "SDP_SRTP_F8_128_HMAC_SHA1_80"};

// The F8 suite is one the SDP library can name but this module does not use. It falls to
// VCM_INVALID_ALGORITHM together with unknown values, so it matches neither suite that is accepted
// from a peer.
vcm_crypto_algorithmID algorithm_of(int suite) {
  switch (suite) {
    case SDP_SRTP_AES_CM_128_HMAC_SHA1_32: return VCM_AES_CM_128_HMAC_SHA1_32;
    case SDP_SRTP_AES_CM_128_HMAC_SHA1_80: return VCM_AES_CM_128_HMAC_SHA1_80;
    default: return VCM_INVALID_ALGORITHM;
  }
}

// Inverse of algorithm_of for the two usable suites. Any other algorithm, VCM_NO_ENCRYPTION
// included, gives the unknown suite.
sdp_crypto_suite_e suite_of(vcm_crypto_algorithmID algorithm) {
  switch (algorithm) {
    case VCM_AES_CM_128_HMAC_SHA1_32: return SDP_SRTP_AES_CM_128_HMAC_SHA1_32;
    case VCM_AES_CM_128_HMAC_SHA1_80: return SDP_SRTP_AES_CM_128_HMAC_SHA1_80;
    default: return SDP_SRTP_UNKNOWN_CRYPTO_SUITE;
  }
}

// Bytes from the system's CSPRNG (getrandom blocks only until the pool is first seeded).
void system_random(uint8_t* out, int length) {
  // getrandom may deliver fewer bytes than asked, or stop with EINTR when a signal arrives. The
  // loop therefore goes on from the first unfilled byte until the whole length is there.
  int done = 0;
  while (done < length) {
    const ssize_t got = getrandom(out + done, static_cast<size_t>(length - done), 0);
    if (got > 0) {
      done += static_cast<int>(got);
    } else if (got < 0 && errno != EINTR) {
      // getrandom only fails for bad arguments; never hand out key bytes that were not filled.
      err_msg("GSM : %s : getrandom failed, errno = %d\n", "gsmsdp_generate_key", errno);
      explicit_bzero(out + done, static_cast<size_t>(length - done));
      return;
    }
  }
}

// Bytes from the host's crypto source, in requests of at most 256, and from the system's
// CSPRNG for whatever the host does not deliver.
void host_random(uint8_t* out, int length) {
  int done = 0;
  while (done < length) {
    int wanted = length - done < kHostChunk ? length - done : kHostChunk;
    // In and out value: it carries the wanted size into the host call and the delivered size back.
    // It has to be set again on each round. A request for 300 bytes runs as 256 and then 44.
    int delivered = wanted;
    // A refusal, an empty delivery or a count above the request ends the use of the host source.
    // `done` is not advanced in that case, so system_random overwrites whatever the last call put
    // there.
    if (!platGenerateCryptoRand(out + done, &delivered) || delivered <= 0 || delivered > wanted) break;
    done += delivered;
  }
  if (done < length) system_random(out + done, length - done);
}

// Compares the whole key and salt arrays, not just the first key_len and salt_len bytes. Bytes
// beyond the lengths therefore count too, and a key built on the stack has to start out zeroed.
bool same_key(const vcm_crypto_key_t& a, const vcm_crypto_key_t& b) {
  return a.key_len == b.key_len && a.salt_len == b.salt_len && memcmp(a.key, b.key, sizeof(a.key)) == 0 &&
         memcmp(a.salt, b.salt, sizeof(a.salt)) == 0;
}

bool is_bfcp(const fsmdef_media_t* media) {
  return media->type == SDP_MEDIA_APPLICATION && media->cap_index == CC_APPLICATION_BFCP;
}

// Without a call record there is no line to look up, so fallback counts as off and an unusable
// secure line is refused.
bool fallback_enabled(const fsmdef_dcb_rec_t* dcb) {
  return dcb && sip_regmgr_srtp_fallback_enabled(dcb->line) != 0;
}

// A "WSH=" session parameter (RFC 4568 section 6.3.7): any decimal window size of at least 64.
bool acceptable_wsh(const char* token, size_t length) {
  // The token is not terminated at `length`, so every access is bounded by it. A bare "WSH=" has
  // length 4 and fails here for want of a digit.
  if (length <= 4 || strncmp(token, "WSH=", 4) != 0) return false;
  uint64_t value = 0;
  for (size_t i = 4; i < length; ++i) {
    if (token[i] < '0' || token[i] > '9') return false;
    // Accumulation stops once the value reaches a million, so a very long digit string cannot
    // overflow, while the remaining characters are still checked. "WSH=12345678901" stops at
    // 1234567 and passes; "WSH=63" gives 63 and fails.
    if (value < 1000000) value = value * 10 + static_cast<uint64_t>(token[i] - '0');
  }
  return value >= 64;
}

// Collects the crypto attribute instances of a line in attribute order; sets `inactive` when an
// a=inactive comes first among them and stops there. False when the attributes cannot be listed.
bool crypto_instances(sdp_description_t* sdp, uint16_t level, uint16_t* found, int capacity, int* count,
                      bool* inactive) {
  *count = 0;
  *inactive = false;
  uint16_t total = 0;
  if (sdp_get_total_attrs(sdp, level, 0, &total) != SDP_SUCCESS) return false;
  // Attribute positions and instance numbers in the SDP library count from 1, so an instance of 0
  // can stand for "none" in the callers.
  for (uint16_t i = 1; i <= total; ++i) {
    sdp_attr_e type = SDP_ATTR_INVALID;
    uint16_t inst = 0;
    if (sdp_get_attr_type(sdp, level, 0, i, &type, &inst) != SDP_SUCCESS) return false;
    if (type == SDP_ATTR_INACTIVE) {
      *inactive = true;
      return true;
    }
    if (type == SDP_ATTR_SDESCRIPTIONS) {
      // Instances beyond the capacity are counted but not stored. The caller can then still tell
      // one crypto line from too many without the array being overrun.
      if (*count < capacity) found[*count] = inst;
      ++*count;
    }
  }
  return true;
}

}  // namespace

// Takes any integer, since the suite may come straight from a peer's SDP. Values outside 0 to 3
// give the name of the unknown suite, so the result can go into a log format unchecked.
const char* gsmsdp_crypto_suite_name(int suite) {
  return suite >= 0 && suite <= 3 ? suite_names[suite] : suite_names[0];
}

// explicit_bzero is used instead of memset because the compiler may drop a memset on memory that
// is not read again. Null or zero length does nothing, so callers need no test of their own.
void gsmsdp_wipe(void* data, size_t length) {
  if (data && length) explicit_bzero(data, length);
}

int gsmsdp_key_cache_bytes() { return rand_pool_bytes; }

// Takes 30 bytes from the pool, tops up from host_random if the pool runs short, and splits the
// result into key and salt. The pool is shared state without a lock here, so calls to this and
// gsmsdp_cache_crypto_keys must not overlap.
void gsmsdp_generate_key(vcm_crypto_key_t* key) {
  if (!key) return;
  uint8_t bytes[kKeyBytes];
  int have = 0;
  if (rand_pool_bytes > 0) {
    const int take = rand_pool_bytes < kKeyBytes ? rand_pool_bytes : kKeyBytes;
    // The unused bytes sit at the end of the pool, so the first of them is at kPoolSize minus the
    // count. With 270 left that is index 30, and after this key the count is 240 and the next
    // start is index 60.
    uint8_t* oldest = &rand_pool[kPoolSize - rand_pool_bytes];
    memcpy(bytes, oldest, static_cast<size_t>(take));
    // Spent bytes are cleared at once, so the pool does not keep a copy of a key that is in use.
    // Lowering the count afterwards is what keeps two calls from getting the same bytes.
    explicit_bzero(oldest, static_cast<size_t>(take));
    rand_pool_bytes -= take;
    have = take;
  }
  // An empty pool is not an error: all 30 bytes are then fetched here, at the cost of a call to
  // the host while a line is being set up.
  if (have < kKeyBytes) host_random(bytes + have, kKeyBytes - have);
  key->key_len = VCM_SRTP_MAX_KEY_SIZE;
  memcpy(key->key, bytes, VCM_SRTP_MAX_KEY_SIZE);
  key->salt_len = VCM_SRTP_MAX_SALT_SIZE;
  memcpy(key->salt, bytes + VCM_SRTP_MAX_KEY_SIZE, VCM_SRTP_MAX_SALT_SIZE);
  explicit_bzero(bytes, sizeof(bytes));
}

void gsmsdp_cache_crypto_keys() {
  // A full pool needs nothing, and a phone that is not idle is left alone, since
  // gsmsdp_generate_key can do without the pool.
  if (rand_pool_bytes >= kPoolSize || !lsm_is_phone_idle()) return;
  // Fills just the spent front part and leaves the unused tail as it is. With 240 bytes unused,
  // the first 60 are replaced and the count goes back to 300.
  host_random(rand_pool, kPoolSize - rand_pool_bytes);
  rand_pool_bytes = kPoolSize;
}

void gsmsdp_init_sdp_media_transport(fsmdef_dcb_rec_t*, sdp_description_t*, fsmdef_media_t* media) {
  if (!media) return;
  // Clearing both records also sets key_len to 0, which gsmsdp_is_crypto_ready reads as "no key
  // yet". Tag and algorithm then get their explicit "none" values, and later code tests the tag to
  // see whether anything was offered or agreed.
  gsmsdp_wipe(&media->negotiated_crypto, sizeof(media->negotiated_crypto));
  gsmsdp_wipe(&media->local_crypto, sizeof(media->local_crypto));
  media->negotiated_crypto.tag = GSMSDP_NO_TAG;
  media->negotiated_crypto.algorithm = VCM_NO_ENCRYPTION;
  media->local_crypto.tag = GSMSDP_NO_TAG;
  media->local_crypto.algorithm = VCM_NO_ENCRYPTION;
  switch (media->type) {
    case SDP_MEDIA_APPLICATION:
      media->transport = is_bfcp(media) ? SDP_TRANSPORT_UDPBFCP : SDP_TRANSPORT_INVALID;
      break;
    case SDP_MEDIA_AUDIO:
    case SDP_MEDIA_VIDEO:
      // Secure transport needs both security level 2 for the phone and the support flag on this
      // line. The flag must be set before this call, as gsmsdp_add_media_line does.
      media->transport = sip_regmgr_get_sec_level() == 2 && (media->flags & FSM_MEDIA_F_SUPPORT_SECURITY)
                             ? SDP_TRANSPORT_RTPSAVP
                             : SDP_TRANSPORT_RTPAVP;
      break;
    default:
      media->transport = SDP_TRANSPORT_INVALID;
      break;
  }
}

void gsmsdp_reset_sdp_media_transport(fsmdef_dcb_rec_t* dcb, sdp_description_t* sdp, fsmdef_media_t* media,
                                      boolean hold) {
  const int mode = sip_regmgr_get_cc_mode();
  // A hold, or any other call-control mode, keeps the transport and the keys already negotiated.
  // In the two modes tested here the line starts again from nothing, so its next offer carries a
  // new key.
  if (hold || (mode != CC_MODE_BRIXA && mode != CC_MODE_BOCQ)) return;
  gsmsdp_init_sdp_media_transport(dcb, sdp, media);
}

int gsmsdp_add_single_crypto_attr(uint16_t level, sdp_description_t* sdp, int32_t tag, sdp_crypto_suite_e suite,
                                  const vcm_crypto_key_t* key, uint8_t unencrypted_srtcp) {
  // A key of length 0 means none was ever generated, and it must not be written out as an a=crypto
  // line.
  if (!key || key->key_len == 0) return SDP_INVALID_PARAMETER;
  uint16_t inst = 0;
  sdp_result_code_e status = sdp_add_new_attr(sdp, level, 0, SDP_ATTR_SDESCRIPTIONS, &inst);
  if (status != SDP_SUCCESS) return status;
  // The setters run in order and the chain stops at the first failure, leaving that setter's code
  // in `status` for the caller.
  if ((status = sdp_attr_set_sdescriptions_tag(sdp, level, 0, inst, static_cast<uint32_t>(tag))) != SDP_SUCCESS ||
      (status = sdp_attr_set_sdescriptions_crypto_suite(sdp, level, 0, inst, suite)) != SDP_SUCCESS ||
      (status = sdp_attr_set_sdescriptions_key(sdp, level, 0, inst, key->key)) != SDP_SUCCESS ||
      (status = sdp_attr_set_sdescriptions_key_size(sdp, level, 0, inst, key->key_len)) != SDP_SUCCESS ||
      (status = sdp_attr_set_sdescriptions_salt(sdp, level, 0, inst, key->salt)) != SDP_SUCCESS ||
      (status = sdp_attr_set_sdescriptions_salt_size(sdp, level, 0, inst, key->salt_len)) != SDP_SUCCESS ||
      (status = sdp_attr_set_sdescriptions_unencrypted_srtcp(sdp, level, 0, inst, unencrypted_srtcp != 0)) !=
          SDP_SUCCESS) {
    return status;
  }
  return SDP_SUCCESS;
}

int gsmsdp_update_local_sdp_media_transport(fsmdef_dcb_rec_t* dcb, sdp_description_t* sdp, fsmdef_media_t* media,
                                            int32_t transport, boolean) {
  static const char fname[] = "gsmsdp_update_local_sdp_media_transport";
  if (!sdp || !media) return SDP_INVALID_PARAMETER;
  // SDP_TRANSPORT_INVALID from the caller means "use the transport the line already has".
  // gsmsdp_reset_local_sdp_media relies on this after it has reset the entry.
  if (transport == SDP_TRANSPORT_INVALID) transport = media->transport;
  const uint16_t level = media->level;
  // A transport already written on the line is left alone. The crypto decision below follows the
  // `transport` value, not the word on the line.
  if (sdp_get_media_transport(sdp, level) == SDP_TRANSPORT_INVALID) {
    sdp_set_media_transport(sdp, level, static_cast<sdp_transport_e>(transport));
  }
  if (transport != SDP_TRANSPORT_RTPSAVP) return SDP_SUCCESS;
  int status;
  // No tag agreed yet means this is a first offer: a new key is made and everything offered is
  // remembered in local_crypto. check_answer_crypto later compares the answer with it, and
  // gsmsdp_update_crypto_transmit_key turns its key into the transmit key.
  if (media->negotiated_crypto.tag == GSMSDP_NO_TAG) {
    const CryptoContext& context = gsmsdp_crypto_contexts[0];
    media->local_crypto.tag = context.tag;
    media->local_crypto.algorithm = context.algorithm;
    media->local_crypto.unencrypted_srtcp = context.unencrypted_srtcp;
    gsmsdp_generate_key(&media->local_crypto.key);
    status = gsmsdp_add_single_crypto_attr(level, sdp, context.tag, suite_of(context.algorithm),
                                           &media->local_crypto.key, context.unencrypted_srtcp);
    if (status != SDP_SUCCESS) {
      GSM_ERR_MSG(dcb, fname, "Failed to add crypto attributes, tag: %d, suite: %d, unecnryted_srtcp: %d", context.tag,
                  suite_of(context.algorithm), context.unencrypted_srtcp);
    }
    return status;
  }
  // Once crypto is agreed, the line repeats the agreed tag and suite with the transmit key in use.
  // Rebuilding the SDP therefore does not change the key under a running stream.
  const gsmsdp_negotiated_crypto_t& agreed = media->negotiated_crypto;
  status = gsmsdp_add_single_crypto_attr(level, sdp, agreed.tag, suite_of(agreed.algorithm), &agreed.tx_key,
                                         agreed.unencrypted_srtcp);
  if (status != SDP_SUCCESS) GSM_ERR_MSG(dcb, fname, "Failed to add crypto attributes");
  return status;
}

void gsmsdp_set_media_transport_for_option(sdp_description_t* sdp, uint16_t level) {
  static const char fname[] = "gsmsdp_set_media_transport_for_option";
  if (!sdp) return;
  if (sip_regmgr_get_sec_level() != 2) {
    sdp_set_media_transport(sdp, level, SDP_TRANSPORT_RTPAVP);
    return;
  }
  sdp_set_media_transport(sdp, level, SDP_TRANSPORT_RTPSAVP);
  // An OPTIONS answer describes abilities and opens no stream, so this key is not stored in any
  // media entry. It fills the a=crypto line and the stack copy is wiped below.
  vcm_crypto_key_t key;
  gsmsdp_generate_key(&key);
  if (gsmsdp_add_single_crypto_attr(level, sdp, 1, SDP_SRTP_AES_CM_128_HMAC_SHA1_32, &key, 0) != SDP_SUCCESS) {
    err_msg("GSM : %s : Failed to add crypto attributes\n", fname);
  }
  gsmsdp_wipe(&key, sizeof(key));
}

// Checks suite, key size, key, salt size and salt before anything is copied, so on FALSE the
// caller's key is untouched. The messages give sizes and levels, not key bytes.
boolean gsmsdp_get_key_from_sdp(sdp_description_t* sdp, fsmdef_dcb_rec_t* dcb, uint16_t level, uint16_t inst,
                                vcm_crypto_key_t* key) {
  static const char fname[] = "gsmsdp_get_key_from_sdp";
  const int suite = sdp_attr_get_sdescriptions_crypto_suite(sdp, level, 0, inst);
  const uint8_t key_size = sdp_attr_get_sdescriptions_key_size(sdp, level, 0, inst);
  if ((suite != SDP_SRTP_AES_CM_128_HMAC_SHA1_32 && suite != SDP_SRTP_AES_CM_128_HMAC_SHA1_80) ||
      key_size != VCM_SRTP_MAX_KEY_SIZE) {
    GSM_ERR_MSG(dcb, fname, "SDP has invalid key size %d at media level %d", key_size, level);
    return FALSE;
  }
  const unsigned char* key_bytes = sdp_attr_get_sdescriptions_key(sdp, level, 0, inst);
  if (!key_bytes) {
    GSM_ERR_MSG(dcb, fname, "SDP has no key at media level %d", level);
    return FALSE;
  }
  const uint8_t salt_size = sdp_attr_get_sdescriptions_salt_size(sdp, level, 0, inst);
  if (salt_size != VCM_SRTP_MAX_SALT_SIZE) {
    GSM_ERR_MSG(dcb, fname, "SDP has invalid salt size %d at media level %d", salt_size, level);
    return FALSE;
  }
  const unsigned char* salt_bytes = sdp_attr_get_sdescriptions_salt(sdp, level, 0, inst);
  if (!salt_bytes) {
    GSM_ERR_MSG(dcb, fname, "SDP has no salt at media level %d", level);
    return FALSE;
  }
  // With a null `key` the function is a pure check, which is how gsmsdp_check_common_crypto_param
  // uses it.
  if (key) {
    key->key_len = key_size;
    memcpy(key->key, key_bytes, key_size);
    key->salt_len = salt_size;
    memcpy(key->salt, salt_bytes, salt_size);
  }
  return TRUE;
}

// Checks that apply to offers and answers alike; `offer` merely picks the word used in the
// messages. Tag, suite preference and the SRTCP flag are matched by the callers.
boolean gsmsdp_check_common_crypto_param(sdp_description_t* sdp, fsmdef_dcb_rec_t* dcb, uint16_t level,
                                         uint16_t inst, boolean offer) {
  static const char fname[] = "gsmsdp_check_common_crypto_param";
  const char* side = offer ? "Offer" : "Answer";
  if (!gsmsdp_get_key_from_sdp(sdp, dcb, level, inst, nullptr)) {
    GSM_ERR_MSG(dcb, fname, "%s SDP has invalid key at media level %d", side, level);
    return FALSE;
  }
  const char* mki = nullptr;
  uint16_t mki_length = 0;
  if (sdp_attr_get_sdescriptions_mki(sdp, level, 0, inst, &mki, &mki_length) != SDP_SUCCESS) {
    GSM_ERR_MSG(dcb, fname, "Fail to obtain MKI from %s SDP at media level %d", side, level);
    return FALSE;
  }
  const char* params = sdp_attr_get_sdescriptions_session_params(sdp, level, 0, inst);
  // Session parameters are optional, so a line without them passes.
  if (!params) return TRUE;
  const char* p = params;
  while (*p) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    const size_t length = static_cast<size_t>(p - start);
    // One unknown token fails the whole crypto line. "WSH=128 UNENCRYPTED_SRTCP" splits into
    // tokens of 7 and 17 characters and passes, while "KDR=1" is refused.
    const bool known = (length == 17 && strncmp(start, "UNENCRYPTED_SRTCP", 17) == 0) || acceptable_wsh(start, length);
    if (!known) {
      GSM_ERR_MSG(dcb, fname, "%s SDP has unsupported session param at media level %d", side, level);
      return FALSE;
    }
  }
  return TRUE;
}

// The peer's crypto in an offer: the first usable line of the suite this side offers
// (AES_CM_128_HMAC_SHA1_32), else the first usable line of AES_CM_128_HMAC_SHA1_80, the suite
// standard peers offer alone (RFC 4568 makes it the default).
static bool select_offer_crypto(fsmdef_dcb_rec_t* dcb, sdp_description_t* remote, uint16_t level, uint16_t* chosen) {
  static const char fname[] = "gsmsdp_select_offer_crypto";
  uint16_t instances[32];
  int count = 0;
  bool inactive = false;
  uint16_t total = 0;
  if (sdp_get_total_attrs(remote, level, 0, &total) != SDP_SUCCESS) {
    GSM_ERR_MSG(dcb, fname, "Failed finding attributes for media level %d", level);
    return false;
  }
  // Stops after 32 crypto lines, the size of the array; later ones are not considered. Attributes
  // whose type cannot be read are passed over.
  for (uint16_t i = 1; i <= total && count < 32; ++i) {
    sdp_attr_e type = SDP_ATTR_INVALID;
    uint16_t inst = 0;
    if (sdp_get_attr_type(remote, level, 0, i, &type, &inst) == SDP_SUCCESS && type == SDP_ATTR_SDESCRIPTIONS) {
      instances[count++] = inst;
    }
  }
  (void)inactive;
  const CryptoContext& context = gsmsdp_crypto_contexts[0];
  // The suite is the outer loop, so preference goes before the peer's order. If the peer lists
  // SHA1_80 first and SHA1_32 second, the second line is chosen; with two SHA1_32 lines the
  // earlier usable one wins.
  for (vcm_crypto_algorithmID wanted : {context.algorithm, VCM_AES_CM_128_HMAC_SHA1_80}) {
    for (int i = 0; i < count; ++i) {
      const uint16_t inst = instances[i];
      const int suite = sdp_attr_get_sdescriptions_crypto_suite(remote, level, 0, inst);
      if (suite != SDP_SRTP_AES_CM_128_HMAC_SHA1_32 && suite != SDP_SRTP_AES_CM_128_HMAC_SHA1_80) continue;
      if (sdp_attr_get_sdescriptions_tag(remote, level, 0, inst) == GSMSDP_NO_TAG) continue;
      if (algorithm_of(suite) != wanted || context.unencrypted_srtcp) continue;
      // A line with a bad key or parameter is skipped, not fatal, so a later line can still be
      // chosen.
      if (!gsmsdp_check_common_crypto_param(remote, dcb, level, inst, TRUE)) continue;
      *chosen = inst;
      return true;
    }
  }
  GSM_ERR_MSG(dcb, fname, "Failed finding supported crypto attribute for media level %d", level);
  return false;
}

// The peer's crypto in an answer: one line, with the tag, suite and SRTCP flag this side offered.
static int32_t check_answer_crypto(fsmdef_dcb_rec_t* dcb, sdp_src_dest_pair_t* sdp, fsmdef_media_t* media,
                                   uint16_t* crypto_inst, uint16_t level) {
  static const char fname[] = "gsmsdp_check_answer_crypto";
  sdp_description_t* remote = sdp->dest_sdp;
  const int32_t remote_transport = sdp_get_media_transport(remote, level);
  // The peer's line is read at `level` and the local one at media->level, each in its own
  // description.
  const int32_t local_transport = sdp_get_media_transport(sdp->src_sdp, media->level);
  if (GSMDebug) {
    buginf("GSM : %s : remote transport %d\n", fname, remote_transport);
    buginf("GSM : %s : local transport %d\n", fname, local_transport);
  }
  // A plain answer to a plain offer is fine. A plain answer to a secure offer would drop
  // encryption, so it is accepted only where fallback is enabled for the line.
  if (remote_transport == SDP_TRANSPORT_RTPAVP) {
    if (local_transport != SDP_TRANSPORT_RTPSAVP) return SDP_TRANSPORT_RTPAVP;
    return fallback_enabled(dcb) ? SDP_TRANSPORT_RTPAVP : SDP_TRANSPORT_INVALID;
  }
  if (remote_transport == SDP_TRANSPORT_UDPBFCP) return is_bfcp(media) ? SDP_TRANSPORT_UDPBFCP : SDP_TRANSPORT_INVALID;
  if (remote_transport != SDP_TRANSPORT_RTPSAVP) return SDP_TRANSPORT_INVALID;
  if (GSMDebug) buginf("GSM : %s : remote SAVP case\n", fname);
  if (local_transport != SDP_TRANSPORT_RTPSAVP) return SDP_TRANSPORT_INVALID;
  if (GSMDebug) buginf("GSM : %s : local SAVP case\n", fname);
  uint16_t instances[32];
  int count = 0;
  bool inactive = false;
  if (!crypto_instances(remote, level, instances, 32, &count, &inactive)) {
    if (GSMDebug) buginf("GSM : %s : Failed finding attributes for media level %d\n", fname, level);
    return SDP_TRANSPORT_INVALID;
  }
  uint16_t inst = 0;
  if (inactive) {
    // An inactive answer still carries the key of a stream that resumes later: its first
    // a=crypto is checked like any other.
    uint16_t crypto_count = 0;
    sdp_attr_num_instances(remote, level, 0, SDP_ATTR_SDESCRIPTIONS, &crypto_count);
    if (crypto_count == 0) {
      GSM_ERR_MSG(dcb, fname, "Answer SDP contains invalid number of crypto attributes %d for media level %d", 0, level);
      return SDP_TRANSPORT_INVALID;
    }
    // Instance 1 is the first a=crypto of the line, whether it stands before or after the
    // a=inactive that ended the scan.
    inst = 1;
  } else {
    // An answer picks one of the offered lines, so none or several leaves it unclear which key the
    // peer sends with.
    if (count != 1) {
      GSM_ERR_MSG(dcb, fname, "Answer SDP contains invalid number of crypto attributes %d for media level %d", count,
                  level);
      return SDP_TRANSPORT_INVALID;
    }
    inst = instances[0];
  }
  // local_crypto holds the expected values while a first offer is waiting. When its tag has been
  // cleared, the offer repeated the agreed crypto, so the answer is measured against
  // negotiated_crypto.
  const bool offered = media->local_crypto.tag != GSMSDP_NO_TAG;
  const int32_t expected_tag = offered ? media->local_crypto.tag : media->negotiated_crypto.tag;
  const vcm_crypto_algorithmID expected_algorithm =
      offered ? media->local_crypto.algorithm : media->negotiated_crypto.algorithm;
  const uint8_t expected_srtcp = offered ? media->local_crypto.unencrypted_srtcp : media->negotiated_crypto.unencrypted_srtcp;
  const int32_t tag = sdp_attr_get_sdescriptions_tag(remote, level, 0, inst);
  if (tag != expected_tag) {
    GSM_ERR_MSG(dcb, fname, "Answer SDP contains wrong tag %d vs %d for the media level %d", tag, expected_tag, level);
    return SDP_TRANSPORT_INVALID;
  }
  const int suite = sdp_attr_get_sdescriptions_crypto_suite(remote, level, 0, inst);
  if (algorithm_of(suite) != expected_algorithm) {
    GSM_ERR_MSG(dcb, fname, "Answer SDP mismatch crypto suite %s at media level %d", gsmsdp_crypto_suite_name(suite),
                level);
    return SDP_TRANSPORT_INVALID;
  }
  const bool srtcp = sdp_attr_get_sdescriptions_unencrypted_srtcp(remote, level, 0, inst);
  if ((srtcp ? 1 : 0) != expected_srtcp) {
    GSM_ERR_MSG(dcb, fname, "Answer SDP mismatch unencrypted rtcp %d at media level %d", srtcp ? 1 : 0, level);
    return SDP_TRANSPORT_INVALID;
  }
  if (!gsmsdp_check_common_crypto_param(remote, dcb, level, inst, FALSE)) return SDP_TRANSPORT_INVALID;
  if (GSMDebug) buginf("GSM : %s : crypto params verified\n", fname);
  *crypto_inst = inst;
  return SDP_TRANSPORT_RTPSAVP;
}

// Decides the transport and the crypto instance without changing the media entry.
// gsmsdp_update_negotiated_transport then stores the result, and gsmsdp_update_crypto_transmit_key
// has to come after that because it tests the stored transport.
int32_t gsmsdp_negotiate_media_transport(fsmdef_dcb_rec_t* dcb, sdp_src_dest_pair_t* sdp, boolean offer,
                                         fsmdef_media_t* media, uint16_t* crypto_inst, uint16_t level) {
  static const char fname[] = "gsmsdp_negotiate_media_transport";
  if (!sdp || !sdp->dest_sdp || !media || !crypto_inst) return SDP_TRANSPORT_INVALID;
  *crypto_inst = 0;
  // Transports not named below, in an offer, keep this value and so lead to a refusal.
  int32_t result = SDP_TRANSPORT_INVALID;
  if (!offer) {
    result = check_answer_crypto(dcb, sdp, media, crypto_inst, level);
  } else {
    sdp_description_t* remote = sdp->dest_sdp;
    const int32_t remote_transport = sdp_get_media_transport(remote, level);
    if (remote_transport == SDP_TRANSPORT_RTPAVP) {
      result = SDP_TRANSPORT_RTPAVP;
    } else if (remote_transport == SDP_TRANSPORT_UDPBFCP) {
      result = is_bfcp(media) ? SDP_TRANSPORT_UDPBFCP : SDP_TRANSPORT_INVALID;
    } else if (remote_transport == SDP_TRANSPORT_RTPSAVP) {
      uint16_t chosen = 0;
      // `chosen` is copied out only on success, so crypto_inst stays 0 on every path that does not
      // end in RTPSAVP.
      if (sip_regmgr_get_sec_level() == 2 && (media->flags & FSM_MEDIA_F_SUPPORT_SECURITY) &&
          select_offer_crypto(dcb, remote, level, &chosen)) {
        *crypto_inst = chosen;
        result = SDP_TRANSPORT_RTPSAVP;
      } else {
        result = fallback_enabled(dcb) ? SDP_TRANSPORT_RTPAVP : SDP_TRANSPORT_INVALID;
      }
    }
  }
  if (GSMDebug) buginf("GSM : %s : negotiated transport %d\n", fname, result);
  return result;
}

void gsmsdp_update_negotiated_transport(fsmdef_dcb_rec_t* dcb, sdp_src_dest_pair_t* sdp, fsmdef_media_t* media,
                                        uint16_t crypto_inst, int32_t transport, uint16_t level) {
  static const char fname[] = "gsmsdp_update_negotiated_transport";
  if (!media) return;
  gsmsdp_negotiated_crypto_t& agreed = media->negotiated_crypto;
  // The flags describe this negotiation alone, so what the previous one left is dropped before any
  // new comparison.
  agreed.changes = 0;
  if (media->transport != SDP_TRANSPORT_INVALID && media->transport != transport) {
    agreed.changes = GSMSDP_TX_KEY_CHANGED | GSMSDP_RX_KEY_CHANGED;
    GSM_DEBUG(dcb, fname, "SDP media transport changed to %d", transport);
  }
  media->transport = transport;
  if (transport != SDP_TRANSPORT_RTPSAVP || !sdp || !sdp->dest_sdp) {
    GSM_DEBUG(dcb, fname, "SDP media transport is not RTPSAVP");
    return;
  }
  GSM_DEBUG(dcb, fname, "SDP media transport is SRTP");
  sdp_description_t* remote = sdp->dest_sdp;
  const vcm_crypto_algorithmID algorithm =
      algorithm_of(sdp_attr_get_sdescriptions_crypto_suite(remote, level, 0, crypto_inst));
  // gsmsdp_init_sdp_media_transport leaves VCM_NO_ENCRYPTION here, so the first secure negotiation
  // differs and flags both directions even though the transport itself did not change.
  if (algorithm != agreed.algorithm) {
    agreed.changes = GSMSDP_TX_KEY_CHANGED | GSMSDP_RX_KEY_CHANGED;
    GSM_DEBUG(dcb, fname, "SDP algorithm ID change to %d", algorithm);
  }
  agreed.algorithm = algorithm;
  agreed.tag = sdp_attr_get_sdescriptions_tag(remote, level, 0, crypto_inst);
  // Zeroed first because same_key compares full arrays, so leftover stack bytes could look like a
  // key change.
  vcm_crypto_key_t key = {};
  gsmsdp_get_key_from_sdp(remote, dcb, level, crypto_inst, &key);
  // The comparison has to precede the assignment below. A peer that repeats its key in a later SDP
  // then leaves the receive side unflagged.
  if (!same_key(key, agreed.rx_key)) {
    agreed.changes |= GSMSDP_RX_KEY_CHANGED;
    GSM_DEBUG(dcb, fname, "SDP rx key changes");
  }
  agreed.rx_key = key;
  gsmsdp_wipe(&key, sizeof(key));
  agreed.unencrypted_srtcp = sdp_attr_get_sdescriptions_unencrypted_srtcp(remote, level, 0, crypto_inst) ? 1 : 0;
}

void gsmsdp_update_crypto_transmit_key(fsmdef_dcb_rec_t* dcb, fsmdef_media_t* media, boolean offer,
                                       boolean new_entry, int32_t new_direction) {
  static const char fname[] = "gsmsdp_update_crypto_transmit_key";
  // Relies on the transport stored by gsmsdp_update_negotiated_transport; called earlier it would
  // see the old one.
  if (!media || media->transport != SDP_TRANSPORT_RTPSAVP) return;
  gsmsdp_negotiated_crypto_t& agreed = media->negotiated_crypto;
  gsmsdp_local_crypto_t& local = media->local_crypto;
  const bool offered = local.tag != GSMSDP_NO_TAG;
  auto fresh_key = [&]() {
    gsmsdp_generate_key(&agreed.tx_key);
    // The copy keeps local.key equal to the key in use. A later offer repeats tx_key without
    // touching local.key, and the answer branch below copies local.key back, so an old value there
    // would replace the right key.
    local.key = agreed.tx_key;
    agreed.changes |= GSMSDP_TX_KEY_CHANGED;
    GSM_DEBUG(dcb, fname, "Generate tx key");
  };
  auto offered_key = [&]() { agreed.tx_key = local.key; };
  if (offer) {
    // A line seen for the first time gets a new key in every case, even if a local offer is
    // pending.
    if (new_entry) {
      fresh_key();
    } else if (!util_compare_ip(&media->previous_sdp.dest_addr, &media->dest_addr) &&
               util_check_if_ip_valid(&media->dest_addr)) {
      GSM_DEBUG(dcb, fname, "Received offer with dest. address changes");
      if (!offered) {
        fresh_key();
      } else {
        GSM_DEBUG(dcb, fname, "Local offered SDP has been sent, use offered key");
        offered_key();
      }
    } else if (media->direction == CC_SDP_DIRECTION_INACTIVE && new_direction != CC_SDP_DIRECTION_INACTIVE) {
      if (!offered) {
        GSM_DEBUG(dcb, fname, "Received direction changes from inactive");
        fresh_key();
      }
    } else if (agreed.tx_key.key_len != 0) {
      // keep the key in use
    } else if (!offered) {
      GSM_DEBUG(dcb, fname, "Received offer but no tx key, generate new key");
      fresh_key();
    } else {
      offered_key();
    }
  } else {
    // Compared before the copy below, since afterwards the two are equal and a change could not be
    // seen.
    if (!same_key(agreed.tx_key, local.key)) {
      agreed.changes |= GSMSDP_TX_KEY_CHANGED;
      GSM_DEBUG(dcb, fname, "tx key changes in answered SDP");
    }
    agreed.tx_key = local.key;
  }
  // The pending offer is settled. From now on check_answer_crypto takes its expected values from
  // negotiated_crypto.
  local.tag = GSMSDP_NO_TAG;
}

boolean gsmsdp_is_crypto_ready(const fsmdef_media_t* media, boolean receive) {
  if (!media) return FALSE;
  // BFCP and plain RTP have no key to wait for, so they are ready at once. Other transports need a
  // nonzero key length in the direction asked for.
  if (media->cap_index == CC_APPLICATION_BFCP || media->transport == SDP_TRANSPORT_RTPAVP) return TRUE;
  const vcm_crypto_key_t& key = receive ? media->negotiated_crypto.rx_key : media->negotiated_crypto.tx_key;
  return key.key_len != 0 ? TRUE : FALSE;
}

// Reads a flag without clearing it. The flags stay until gsmsdp_crypto_reset_params_change or the
// next gsmsdp_update_negotiated_transport.
boolean gsmsdp_crypto_params_change(boolean receive, const fsmdef_media_t* media) {
  if (!media) return FALSE;
  const uint8_t bit = receive ? GSMSDP_RX_KEY_CHANGED : GSMSDP_TX_KEY_CHANGED;
  return (media->negotiated_crypto.changes & bit) ? TRUE : FALSE;
}

void gsmsdp_crypto_reset_params_change(fsmdef_media_t* media) {
  if (media) media->negotiated_crypto.changes = 0;
}
