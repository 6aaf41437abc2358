#pragma once
// The enrolment library's access to the device's certificates (the MIC and the LSC) through the
// session's helper context, their device identity (the serialNumber attribute of the subject),
// and the storing, deleting and announcing of a new LSC.
//
// A new LSC goes to the helper's lscStore when there is one, else to "<secure dir>/lsc0/
// trell_cert.pvt" and "trell_pkey.pvt"; either way its private key is first encrypted by the
// security library's LSC encrypt context (sec_init.h), so it is never stored in the clear.

#include <cstdint>

#include "security/trell_clnt.h"

/// A certificate the server issued and the private key it belongs to.
struct TrellStoreCertRecord {
  const uint8_t* certificate;
  uint16_t certificateLength;
  const uint8_t* privateKey;
  int privateKeyLength;
};

int checkCertificate(int kind);
int haveMICcertAndKey();
int haveLSCcertAndKey();
int trell_clnt_check_local_cert();
int trell_clnt_check_kestrava_cert();
/// One-element lists of the LSC (type 1) / MIC (type 2), or null (logged).
void trell_clnt_get_local_cert(TrellCertList** out);
void trell_clnt_get_kestrava_cert(TrellCertList** out);
/// The LSC followed by the MIC (each when present).
void trell_clnt_get_cert(TrellCertList** out);
/// The device identity of certificate `kind` (0 MIC, 1 LSC) into `buffer` whose capacity is
/// `*length` on entry; 0 with the length, 1 on bad arguments, -1 without a helper context.
int getNEMBFromCert(int kind, uint8_t* buffer, int* length);

/// Stores a certificate with its key: 1, or 10 (LSC change flags updated).
unsigned trell_clnt_store_cert(const TrellStoreCertRecord* record);
/// Deletes the LSC: always 1.
unsigned trell_clnt_delete_cert();
/// 0, or -1 (logged). Certificates over 4,096 bytes or keys over 2,048 bytes are refused.
int storeLSC(const uint8_t* certificate, int certificateLength, const uint8_t* key, int keyLength);
void deleteLSC();
int notifyCertUpdate();
/// The LSC file paths of the enrolment library: 0, or -1 when the secure directory is too long.
int getCertFileNames(char certificatePath[260], char keyPath[260]);
