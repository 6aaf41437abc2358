#pragma once
// Certificate information and trust validation.
//
// A certificate is reduced to an information record (MD5 fingerprint, subject and issuer as
// "SN=value;SN=value" text, a normalised serial number, validity times) to look it up in the
// trust lists under the role a connection expects. Certificates the lists do not hold may be
// vouched for by the Quil trust verification service when one is listed and registered
// (sec_init.h). OpenSSL's own chain verification is not used for peers of the library.
//
// No state of its own: the trust-list lookup locks the table; the record is the caller's.

#include <openssl/x509.h>

#include <ctime>

#include "security/sec_types.h"

struct SecX509CertificateInfo {
  uint8_t fingerprint[20];  // MD5 of the DER encoding, 16 bytes used
  int fingerprintLength;
  char subject[256];
  int subjectLength;  // characters plus 1
  char issuer[256];
  int issuerLength;
  uint8_t serialNumber[20];  // big-endian two's complement
  int serialNumberLength;
  time_t validFrom;
  time_t validUntil;
};

/// Fills `info` from the certificate: 0, or -1 for a missing argument. A fingerprint, name or
/// serial that cannot be had is logged and left out; the result stays 0.
int secGetX509CertificateInfo(X509* certificate, SecX509CertificateInfo* info);
/// The same from DER bytes: -1 for a missing argument, no bytes, or DER that does not parse.
int secGetCertificateInfo(const SecBuffer* certificate, SecX509CertificateInfo* info);
/// Writes the name as "SN=value" pieces joined by `separator` into `text` (always terminated
/// when size > 0). Returns size minus the characters wanted: 0 or less when it did not fit.
int printName(char* text, int size, const X509_NAME* name, const char* separator);
/// UTCTime or GeneralizedTime as seconds since 1970 UTC; 0 when the text cannot be read.
time_t getTimeFromASN1(const ASN1_TIME* time);
/// 0 when the trust lists hold this certificate for the role, else 1. Validity dates are not
/// checked; a certificate outside them is logged at warning.
int secValidateCertificateUsingTL(int role, X509* certificate);
/// The trust lists, then the Quil service: 0 trusted, 1 not.
int secValidateCertificate(X509* certificate, int role);
