/*
 * Flattens an X.509 certificate into a plain record of names, serial number, validity times and
 * MD5 fingerprint, and decides whether a certificate is accepted for a role. Validation fills such
 * a record, uses its subject, issuer and serial number as the key for a trust list lookup, then
 * compares the certificate itself with what the entry found holds. When the list does not accept
 * it, the QUIL service may still do so, if it is enabled and the role allows it. The validators
 * return 0 for accepted and 1 for rejected, so a result must not be read as a boolean.
 */
#include "security/sec_cert_info.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "security/sec_init.h"
#include "security/sec_log.h"
#include "security/sec_ossl.h"
#include "security/sec_trust_list.h"

namespace {

void logHex(const char* format, const uint8_t* bytes, int length) {
  if (!NUVLog_isDebugEnabled(secTallowLog())) return;
  // Room for 21 bytes at three characters each plus the terminator, one byte more than the longest
  // serial number the callers pass.
  char text[3 * 21 + 1];
  if (copyBytesToHexString(bytes, static_cast<unsigned>(length), text, sizeof(text))) SEC_DEBUG(format, text);
}

// Writes the serial number in signed big-endian form, at most 20 bytes. The early returns leave
// the record's serial fields as they were and report nothing to the caller, so the record should
// be zeroed beforehand.
void storeSerial(X509* certificate, SecX509CertificateInfo* info) {
  const ASN1_INTEGER* serial = X509_get0_serialNumber(certificate);
  if (serial == nullptr) {
    SEC_ERR("failed to get Serial number in cert");
    return;
  }
  const int n = ASN1_STRING_length(serial);
  const uint8_t* bytes = ASN1_STRING_get0_data(serial);
  SEC_DEBUG("OpenSSL returned a serial number with length = %d", n);
  if (n >= 21 || n < 0) {
    SEC_ERR("Serial number is too big; length = %d", n);
    return;
  }
  logHex("OpenSSL returned Serial Number = \"%s\"", bytes, n);
  uint8_t out[20] = {0};
  int length = n;
  // OpenSSL keeps the sign in the type and only the magnitude in the bytes, so a negative number
  // has to be negated here. Trailing zero bytes stay zero, the last nonzero byte is subtracted
  // from 256, and the bytes before it are inverted: magnitude 01 00 becomes FF 00, which is -256.
  if (ASN1_STRING_type(serial) == V_ASN1_NEG_INTEGER) {
    SEC_DEBUG("OpenSSL indicated that serial number is negative value. Converting to 2's complement.");
    std::memcpy(out, bytes, static_cast<size_t>(n));
    int i = n - 1;
    while (i >= 0 && out[i] == 0) --i;
    if (i >= 0) {
      out[i] = static_cast<uint8_t>(256 - out[i]);
      for (int j = 0; j < i; ++j) out[j] = static_cast<uint8_t>(~out[j]);
    }
  } else if (n > 0 && (bytes[0] & 0x80)) {
    // The extra leading zero needs a byte of its own, so a 20-byte magnitude with its top bit set
    // no longer fits. A shorter one such as C3 10 is stored as 00 C3 10 with length 3.
    if (n + 1 > 20) {
      SEC_ERR("Serial number is too big; length = %d", n);
      return;
    }
    SEC_DEBUG("OpenSSL indicated that serial number is non-negative, but leading byte has MSB set (0x%02X). Adding leading byte value 0x00.",
              bytes[0]);
    out[0] = 0;
    std::memcpy(out + 1, bytes, static_cast<size_t>(n));
    length = n + 1;
  } else {
    std::memcpy(out, bytes, static_cast<size_t>(n));
  }
  logHex("Serial Number = \"%s\"", out, length);
  std::memcpy(info->serialNumber, out, 20);
  info->serialNumberLength = length;
}

// The field must hold 256 bytes, because the whole zero-padded scratch buffer is copied. The
// stored length counts the terminator, and a null name leaves both outputs untouched.
void storeName(const X509_NAME* name, char* field, int* fieldLength) {
  if (name == nullptr) return;
  char scratch[256] = {0};
  printName(scratch, sizeof(scratch), name, ";");
  scratch[255] = '\0';
  std::memcpy(field, scratch, sizeof(scratch));
  *fieldLength = static_cast<int>(std::strlen(scratch)) + 1;
}

// Digits of a fixed width, or -1.
int digits(const char* p, int count) {
  int value = 0;
  for (int i = 0; i < count; ++i) {
    // Signs and spaces are refused too, so -1 cannot be confused with a parsed value. The caller
    // makes sure that count bytes are readable.
    if (p[i] < '0' || p[i] > '9') return -1;
    value = value * 10 + (p[i] - '0');
  }
  return value;
}

}  // namespace

// Joins the entries as "C=US;CN=x", with the separator only between them. The result is the space
// left, terminator included; it is zero or negative when the text was cut, for instance -1 when 11
// characters were wanted in a buffer of 10.
int printName(char* text, int size, const X509_NAME* name, const char* separator) {
  if (text == nullptr || size <= 0 || name == nullptr) return size;
  text[0] = '\0';
  int wanted = 0;
  const int count = X509_NAME_entry_count(name);
  for (int i = 0; i < count; ++i) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
    const char* shortName = OBJ_nid2sn(OBJ_obj2nid(X509_NAME_ENTRY_get_object(entry)));
    const ASN1_STRING* value = X509_NAME_ENTRY_get_data(entry);
    // Copied into a string because "%s" needs a terminator, which ASN.1 string data does not
    // promise.
    std::string data(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)),
                     static_cast<size_t>(ASN1_STRING_length(value)));
    const int left = size - wanted;
    const int piece = std::snprintf(left > 0 ? text + wanted : nullptr, left > 0 ? static_cast<size_t>(left) : 0,
                                    "%s=%s%s", shortName ? shortName : "UNDEF", data.c_str(),
                                    i + 1 < count ? (separator ? separator : "") : "");
    if (piece < 0) break;
    wanted += piece;
    // snprintf returns the length it wanted, not what it wrote, so reaching the size already means
    // truncation. Stopping here keeps the next write position inside the buffer.
    if (wanted >= size) {
      SEC_WARN("%s: Ran out of space when loading X509 name (wanted %d, have %d bytes)", "Print Cert Name", wanted,
               size);
      break;
    }
  }
  return size - wanted;
}

// Reads both ASN.1 time forms into UTC seconds. Zero stands for a missing or malformed time, and
// the validity check treats it as no bound.
time_t getTimeFromASN1(const ASN1_TIME* time) {
  if (time == nullptr) return 0;
  const char* text = reinterpret_cast<const char*>(ASN1_STRING_get0_data(time));
  const int length = ASN1_STRING_length(time);
  struct tm tm;
  std::memset(&tm, 0, sizeof(tm));
  const char* p = text;
  int year;
  if (ASN1_STRING_type(time) == V_ASN1_UTCTIME) {
    if (length < 11 || length > 17) return 0;
    year = digits(p, 2);
    if (year < 0) return 0;
    // Two-digit years pivot at 50: 49 becomes 2049 and 50 becomes 1950.
    year += year >= 50 ? 1900 : 2000;
    p += 2;
  } else {
    if (length < 13) return 0;
    year = digits(p, 4);
    if (year < 0) return 0;
    p += 4;
  }
  const char* end = text + length;
  if (end - p < 8) return 0;
  const int month = digits(p, 2), day = digits(p + 2, 2), hour = digits(p + 4, 2), minute = digits(p + 6, 2);
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59) return 0;
  p += 8;
  int second = 0;
  // Seconds are optional, so a zone mark directly after the minutes leaves them at 0. A fraction
  // is accepted only after seconds and is discarded.
  if (p < end && *p != 'Z' && *p != '+' && *p != '-') {
    if (end - p < 2) return 0;
    second = digits(p, 2);
    if (second < 0 || second > 60) return 0;
    p += 2;
    if (p < end && *p == '.') {
      ++p;
      while (p < end && *p >= '0' && *p <= '9') ++p;
    }
  }
  long offset = 0;
  // A time without a zone is rejected, since it could not be placed in UTC.
  if (p >= end) return 0;
  if (*p == 'Z') {
    offset = 0;
  } else if (*p == '+' || *p == '-') {
    if (end - p < 5) return 0;
    const int hh = digits(p + 1, 2), mm = digits(p + 3, 2);
    if (hh < 0 || mm < 0) return 0;
    // Seconds east of UTC, subtracted at the end: +0530 gives 19800, so 12:00 local becomes 06:30
    // UTC.
    offset = (hh * 60L + mm) * 60L * (*p == '-' ? -1 : 1);
  } else {
    return 0;
  }
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // timegm reads the fields as UTC; mktime would shift the result by the machine's own time zone.
  const time_t utc = timegm(&tm);
  if (utc == static_cast<time_t>(-1)) return 0;
  return utc - offset;
}

// Returns -1 only for null arguments. A failed fingerprint, name, serial number or date is not
// reported through the result, so 0 does not mean that every field was filled.
int secGetX509CertificateInfo(X509* certificate, SecX509CertificateInfo* info) {
  if (certificate == nullptr || info == nullptr) {
    SEC_ERR("[%s] Invalid parameter", "X509 Certificate Info");
    return -1;
  }
  uint8_t md[EVP_MAX_MD_SIZE];
  unsigned mdLength = 0;
  if (X509_digest(certificate, EVP_md5(), md, &mdLength) == 1 && mdLength >= 16) {
    std::memset(info->fingerprint, 0, sizeof(info->fingerprint));
    // An MD5 digest has 16 bytes, so the last four of the 20-byte field stay zero.
    std::memcpy(info->fingerprint, md, mdLength < 20 ? mdLength : 20);
    info->fingerprintLength = static_cast<int>(mdLength);
  } else {
    SEC_ERR("[%s] Cert fingerprint failed", "X509 Certificate Info");
  }
  storeName(X509_get_subject_name(certificate), info->subject, &info->subjectLength);
  storeName(X509_get_issuer_name(certificate), info->issuer, &info->issuerLength);
  storeSerial(certificate, info);
  info->validFrom = getTimeFromASN1(X509_get0_notBefore(certificate));
  info->validUntil = getTimeFromASN1(X509_get0_notAfter(certificate));
  return 0;
}

int secGetCertificateInfo(const SecBuffer* certificate, SecX509CertificateInfo* info) {
  if (certificate == nullptr || info == nullptr) {
    SEC_ERR("[%s] Invalid Parameter - NULL Pointer", "Certificate Info");
    return -1;
  }
  if (certificate->data == nullptr || certificate->length == 0) {
    SEC_ERR("[%s] Invalid certificate passed", "Certificate Info");
    return -1;
  }
  secossl::X509Ptr x509 = secossl::parseCertificate(certificate->data, certificate->length);
  if (!x509) {
    SEC_ERR("[%s]Failed to create  cert struct", "Certificate Info");
    return -1;
  }
  // The record receives copies, so it remains usable after the parsed certificate is released on
  // return.
  return secGetX509CertificateInfo(x509.get(), info);
}

int secValidateCertificateUsingTL(int role, X509* certificate) {
  SecX509CertificateInfo info;
  // Zeroing matters because fields that cannot be read are skipped, and the lookup key below is
  // built from them.
  std::memset(&info, 0, sizeof(info));
  if (secGetX509CertificateInfo(certificate, &info) != 0) {
    SEC_ERR("Unable to load the certificate to be validated");
    return 1;
  }
  SecTrustListEntry key;
  std::memset(&key, 0, sizeof(key));
  key.role = static_cast<uint32_t>(role);
  // The key borrows its pointers from the local record, so it is valid only within this call. Its
  // name lengths come from strlen and leave out the terminator that the record's own lengths
  // count.
  key.subjectName = reinterpret_cast<uint8_t*>(info.subject);
  key.subjectNameLength = static_cast<uint16_t>(std::strlen(info.subject));
  key.issuerName = reinterpret_cast<uint8_t*>(info.issuer);
  key.issuerNameLength = static_cast<uint16_t>(std::strlen(info.issuer));
  key.serialNumber = info.serialNumber;
  key.serialNumberLength = static_cast<uint16_t>(info.serialNumberLength);
  const SecTrustListEntry* entry = secFindTrustListItem(&key, secSignerCmp);
  if (entry == nullptr) {
    SEC_ERR("No match found in trust list against the item");
    return 1;
  }
  // Trust comes from the list entry alone; validity dates are not a condition, but a
  // certificate outside them is worth a line in the log.
  const time_t now = time(nullptr);
  if ((info.validFrom != 0 && now < info.validFrom) || (info.validUntil != 0 && now > info.validUntil))
    SEC_WARN("VALIDATE_CERT - certificate outside its validity period (dates are not checked): %s", info.subject);
  // The key match only selects an entry; the certificate must still match its content. Kind 1
  // holds a 20-byte SHA-1 digest of the certificate, kind 0 the complete DER encoding, and other
  // kinds are rejected.
  if (entry->certificateKind == 1) {
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    if (X509_digest(certificate, EVP_sha1(), digest, &length) != 1) {
      SEC_ERR("VALIDATE_CERT - Bad certificate");
      return 1;
    }
    if (length >= 20 && entry->certificateLength == 20 && std::memcmp(digest, entry->certificate, 20) == 0) return 0;
    SEC_ERR("VALIDATE_CERT - Certificate doesn't match");
    return 1;
  }
  if (entry->certificateKind == 0 && entry->certificate != nullptr) {
    unsigned char* der = nullptr;
    // With a null output pointer i2d_X509 allocates the buffer itself, so it has to be released
    // with OPENSSL_free before either return below.
    const int length = i2d_X509(certificate, &der);
    if (length <= 0) {
      SEC_ERR("Failed to convert X509 cert to DER fomat");
      return 1;
    }
    // Lengths are compared first so that memcmp never reads past the shorter encoding.
    const bool same = length == entry->certificateLength && std::memcmp(der, entry->certificate, length) == 0;
    OPENSSL_free(der);
    if (same) return 0;
    SEC_ERR("VALIDATE_CERT - Certificate doesn't match");
    return 1;
  }
  SEC_ERR("VALIDATE_CERT - Bad certificate");
  return 1;
}

int secValidateCertificate(X509* certificate, int role) {
  // A trust list match settles the matter, and the service is not called.
  if (secValidateCertificateUsingTL(role, certificate) == 0) return 0;
  if (secIsServerSecure(SEC_SERVER_QUIL) != 1) {
    SEC_INFO("Not using QUIL - QUIL not in Trust list");
    return 1;
  }
  const SecQuilServiceContext* quil = secGetQUILServiceCtx();
  if (quil == nullptr || quil->validateCertificate == nullptr) {
    SEC_INFO("VALIDATE CERT - QUIL not enabled");
    return 1;
  }
  // Certificates for these two roles can be accepted through the trust list alone, so the service
  // is never asked about them.
  if (role == SEC_ROLE_BOCQ || role == SEC_ROLE_QUIL) {
    SEC_INFO("not using QUIL for cert validation - role is QUIL or BOCQ");
    return 1;
  }
  SEC_INFO("Using QUIL for cert validation");
  // The callback's convention is the reverse of this function's: nonzero means accepted.
  if (quil->validateCertificate(certificate, role) != 0) return 0;
  SEC_ERR("Failed to validate cert using QUIL");
  return 1;
}
