// Validity times come with every certificate a peer presents.
#include <openssl/asn1.h>

#include <cstddef>
#include <cstdint>

#include "fuzz/security/FuzzSecurity.h"
#include "security/sec_cert_info.h"

// Treats each input as one time string: the low bit of the first byte picks GeneralizedTime or
// UTCTime, and the remaining 0 to 63 bytes become its content, unchecked, for getTimeFromASN1.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  startSecurityLibraryForFuzzing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 64) return 0;
  ASN1_STRING* time = ASN1_STRING_type_new(data[0] & 1 ? V_ASN1_GENERALIZEDTIME : V_ASN1_UTCTIME);
  ASN1_STRING_set(time, data + 1, static_cast<int>(size - 1));
  getTimeFromASN1(time);
  ASN1_STRING_free(time);
  return 0;
}
