/*
 * Gives the enrolment client the device's MIC and LSC and stores, deletes or announces an LSC, all
 * through the session's helper context. Reads call the helper's getCertificate and free the buffer
 * it fills, unless the buffer moves into a list node that the caller then owns. A store runs from
 * trell_clnt_store_cert to storeLSC, which checks sizes, encrypts the key and hands the pair to
 * the helper's lscStore or to two files. The outcome is recorded in the shared LSC change flags.
 * Announcing is a separate step, done by notifyCertUpdate.
 */
#include "security/trell_cert.h"

#include <openssl/crypto.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "security/sec_glue.h"
#include "security/sec_init.h"
#include "security/sec_log.h"
#include "security/sec_ossl.h"
#include "security/trell_crypto.h"
#include "security/trell_msg.h"
#include "security/trell_session.h"

namespace {

// The do/while form makes the macro one statement, so it can follow an unbraced else; the
// arguments are not evaluated while TrellDebug is 0.
#define TRELL_DEBUG(...)                   \
  do {                                     \
    if (TrellDebug) SEC_DEBUG(__VA_ARGS__); \
  } while (0)

// The certificate of `kind` into a new buffer; false (with a warning) when there is none.
bool fetch(int kind, SecBuffer& out) {
  TrellHelperContext* helper = getHelperContext();
  out = {nullptr, 0};
  if (helper == nullptr || helper->getCertificate == nullptr) return false;
  if (helper->getCertificate(kind, &out) == -1) {
    // The helper may have filled the buffer before reporting failure, so it is released here and
    // the caller gets an empty one.
    zprFree(out.data);
    out = {nullptr, 0};
    return false;
  }
  // A buffer with data but no length also gives false and stays in out, so the caller has to free
  // out.data whatever the answer.
  return out.data != nullptr && out.length != 0;
}

// Moves the buffer into a new list node and empties the caller's SecBuffer, so that it has one
// owner. When the allocation fails the buffer stays with the caller, who must free it. The length
// is narrowed to 16 bits, so the caller has to rule out anything above 0xFFFF first.
TrellCertList* element(SecBuffer& certificate, uint8_t type) {
  TrellCertList* e = static_cast<TrellCertList*>(zprMalloc(sizeof(TrellCertList)));
  if (e == nullptr) return nullptr;
  e->certificate = certificate.data;
  e->certificateLength = static_cast<uint16_t>(certificate.length);
  e->type = type;
  certificate = {nullptr, 0};
  return e;
}

void getOne(TrellCertList** out, int kind, const char* who) {
  // The kind numbers (0 MIC, 1 LSC) are not the list's type numbers (1 LSC, 2 MIC), so the type is
  // chosen from this flag and not copied from kind.
  const bool lsc = kind == 1;
  if (out == nullptr) {
    SEC_ERR(lsc ? "NULL ret_cert arg %s" : "NULL ret_cert arg", who);
    return;
  }
  *out = nullptr;
  if (getHelperContext() == nullptr) {
    SEC_ERR(lsc ? "TRELLClnt: trell_clnt_get_local_cert Helper Context is NULL"
                : "TRELLClnt: trell_clnt_get_kestrava_cert Helper Context is NULL");
    return;
  }
  // This test fetches the certificate once and throws it away. It also fails when the helper has
  // no getCertificate, which is why the operation can be called directly further down.
  if (!checkCertificate(kind)) {
    SEC_WARN(lsc ? "no LSC" : "no MIC");
    return;
  }
  SecBuffer certificate;
  TrellHelperContext* helper = getHelperContext();
  certificate = {nullptr, 0};
  if (helper->getCertificate(kind, &certificate) == -1) {
    SEC_WARN("GET CERTIFICATE FAILED %s", lsc ? "trell_clnt_get_local_cert" : "trell_clnt_get_MIC");
    zprFree(certificate.data);
    return;
  }
  // The upper bound protects the 16-bit length of the list node: 65536 bytes would otherwise be
  // recorded as 0.
  if (certificate.data == nullptr || certificate.length == 0 || certificate.length > 0xFFFF) {
    SEC_WARN(lsc ? "no/bad LSC cert ?!" : "no/bad MIC cert ?!");
    zprFree(certificate.data);
    return;
  }
  // Saved for the log line, because a successful element call clears the buffer's length.
  const uint32_t length = certificate.length;
  *out = element(certificate, lsc ? TRELL_CERT_LSC : TRELL_CERT_MIC);
  if (*out == nullptr) {
    SEC_ERR(lsc ? "zprMalloc failed for LSC cert_parm" : "zprMalloc failed for MIC cert_parm");
    zprFree(certificate.data);
    return;
  }
  TRELL_DEBUG(lsc ? "LSC, cert: %d byte" : "MIC, cert: %d byte", static_cast<int>(length));
}

// The new pair in the secure directory's files, the key as the encrypt context left it.
int storeLSCToFileSystem(const uint8_t* certificate, int certificateLength, const uint8_t* key, int keyLength) {
  static const char kName[] = "storeLSC";
  TRELL_DEBUG("******** StoreLSCToFileSystem *********");
  char certPath[260], keyPath[260];
  if (getCertFileNames(certPath, keyPath) != 0) return -1;
  std::string dir(certPath);
  // Cuts the file name off to get the lsc0 directory, which must exist before the files can be
  // opened.
  dir = dir.substr(0, dir.rfind('/'));
  zprCreateDirectory(dir.c_str());
  // The old pair is removed before anything is written, so a key write that fails does not leave
  // the new certificate beside the old key. From here on the former pair is gone even if the store
  // fails.
  zprDeleteFile(certPath);
  zprDeleteFile(keyPath);
  bool ok = false;
  FILE* file = zprOpenFile(certPath, "wb");
  if (file == nullptr) {
    SEC_ERR("%s: [errno=%d] zprOpenFile() failed, LSC-cert", kName, errno);
  } else {
    ok = zprWriteFile(certificate, 1, static_cast<size_t>(certificateLength), file) == static_cast<size_t>(certificateLength);
    zprCloseFile(file);
    if (!ok) SEC_ERR("%s: [errno=%d] zprWriteFile() failed, LSC-cert", kName, errno);
    else TRELL_DEBUG("%s: LSC-cert saved to cert path", kName);
  }
  if (ok) {
    // Mode 0600 limits the key file to its owner from the moment it exists, not only once
    // zprProtectFile has run. The mode counts only when open creates the file, which the deletion
    // above prepares. O_CLOEXEC keeps the descriptor out of programs the process executes.
    const int fd = open(keyPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (file == nullptr) {
      // When fdopen fails the descriptor is still open and has to be closed here; when it
      // succeeds, closing the FILE closes it too.
      if (fd >= 0) close(fd);
      SEC_ERR("%s: [errno=%d] zprOpenFile() failed, LSC-pkey", kName, errno);
      ok = false;
    } else {
      ok = zprWriteFile(key, 1, static_cast<size_t>(keyLength), file) == static_cast<size_t>(keyLength);
      zprCloseFile(file);
      if (!ok) SEC_ERR("%s: [errno=%d] zprWriteFile() failed, LSC-pkey", kName, errno);
    }
  }
  if (ok) {
    zprProtectFile(certPath);
    zprProtectFile(keyPath);
    SEC_INFO("%s: LSC store finished", kName);
    return 0;
  }
  SEC_ERR("%s: ** LSC store failed **", kName);
  return -1;
}

}  // namespace

int checkCertificate(int kind) {
  TrellHelperContext* helper = getHelperContext();
  if (helper == nullptr) {
    SEC_ERR("TRELLClnt: checkCertificate Helper Context is NULL");
    return 0;
  }
  SecBuffer certificate;
  const bool present = fetch(kind, certificate);
  // Freed whatever fetch answered, as only the presence of the certificate is reported.
  zprFree(certificate.data);
  return present ? 1 : 0;
}

int haveMICcertAndKey() { return checkCertificate(0); }
int haveLSCcertAndKey() { return checkCertificate(1); }
int trell_clnt_check_local_cert() { return haveLSCcertAndKey(); }
int trell_clnt_check_kestrava_cert() { return haveMICcertAndKey(); }

void trell_clnt_get_local_cert(TrellCertList** out) { getOne(out, 1, "trell_clnt_get_local_cert"); }
void trell_clnt_get_kestrava_cert(TrellCertList** out) { getOne(out, 0, "trell_clnt_get_kestrava_cert"); }

void trell_clnt_get_cert(TrellCertList** out) {
  if (out == nullptr) {
    SEC_ERR("NULL ret_cert arg");
    return;
  }
  TrellCertList* lsc = nullptr;
  TrellCertList* mic = nullptr;
  trell_clnt_get_local_cert(&lsc);
  trell_clnt_get_kestrava_cert(&mic);
  // Linking through next is enough because each getter returns a single node. With one certificate
  // present that node is the whole list, and with neither the result is null. The caller releases
  // it with trell_clnt_free_cert_parm.
  if (lsc) {
    lsc->next = mic;
    *out = lsc;
  } else {
    *out = mic;
  }
}

int getNEMBFromCert(int kind, uint8_t* buffer, int* length) {
  // The capacity is read before the length is cleared, so every later failure leaves a length of
  // 0.
  const int capacity = length ? *length : 0;
  if (length) *length = 0;
  TrellHelperContext* helper = getHelperContext();
  if (helper == nullptr) {
    SEC_ERR("TRELLClnt: getNEMBFromCert Helper Context is NULL");
    return -1;
  }
  if (buffer == nullptr || length == nullptr) {
    SEC_ERR("CERT_NULL_ARG_NEMB %s", "NULL arg");
    return 1;
  }
  if (kind >= 2 || kind < 0) {
    SEC_ERR("CERT_UNKWN_TYPE_2 Unknown cert type specified, not MIC or LSC");
    return 1;
  }
  SecBuffer certificate = {nullptr, 0};
  if (helper->getCertificate == nullptr || helper->getCertificate(kind, &certificate) == -1) {
    SEC_WARN("GET CERTIFICATE FAILED");
    zprFree(certificate.data);
    // A certificate that cannot be fetched, parsed or read for its identity counts as "no
    // identity" and returns 0 with length 0, so callers must look at the length as well as the
    // result.
    return 0;
  }
  secossl::X509Ptr x509 = secossl::parseCertificate(certificate.data, certificate.length);
  zprFree(certificate.data);
  if (!x509) {
    SEC_WARN("TRELLClnt: Failed to get the x509 cert");
    return 0;
  }
  const uint8_t* value = nullptr;
  int valueLength = 0;
  if (sslGetCertNameField(x509.get(), 0, "SN", &value, &valueLength) != 0) {
    SEC_WARN("CERT_N_GET_NEMB Could not get NEMB from cert");
    return 0;
  }
  // An exact fit is allowed: with a capacity of 64, a value of 64 bytes is copied and one of 65 is
  // refused whole, not cut short.
  if (valueLength > capacity) {
    SEC_ERR("CERT_SMALL_BUF_NEMB Buf too small : nemb len [%d], buf len [%d] ", valueLength, capacity);
    return 0;
  }
  std::memcpy(buffer, value, static_cast<size_t>(valueLength));
  *length = valueLength;
  return 0;
}

unsigned trell_clnt_store_cert(const TrellStoreCertRecord* record) {
  if (record == nullptr) {
    SEC_ERR("** NULL cert param arg **");
    return TRELL_STAT_FAILED;
  }
  // Must be asked before storing, since afterwards an LSC is present either way and an update
  // could not be told from a first installation.
  const bool hadLsc = haveLSCcertAndKey() != 0;
  if (storeLSC(record->certificate, record->certificateLength, record->privateKey, record->privateKeyLength) == 0) {
    LSCfailed = 0;
    UpdatedLSC = hadLsc ? 1 : 0;
    InstalledLSC = hadLsc ? 0 : 1;
    DeletedLSC = 0;
    return 1;
  }
  LSCfailed = 1;
  UpdatedLSC = 0;
  InstalledLSC = 0;
  return TRELL_STAT_FAILED;
}

unsigned trell_clnt_delete_cert() {
  // Sampled before the deletion, so that DeletedLSC is set only when there was an LSC to delete.
  const bool hadLsc = haveLSCcertAndKey() != 0;
  deleteLSC();
  if (hadLsc) DeletedLSC = 1;
  return 1;
}

int storeLSC(const uint8_t* certificate, int certificateLength, const uint8_t* key, int keyLength) {
  static const char kName[] = "storeLSC";
  if (certificate == nullptr || certificateLength <= 0 || key == nullptr || keyLength <= 0) {
    SEC_ERR("%s: NULL/empty LSC cert and/or pkey", kName);
    return -1;
  }
  // Both limits are inclusive: 4096 and 2048 bytes are still accepted.
  if (certificateLength > 4096 || keyLength > 2048) {
    SEC_ERR("%s: LSC cert and/or pkey too big, cert:[%d] byte, pkey:[%d] byte", kName, certificateLength, keyLength);
    return -1;
  }
  TrellHelperContext* helper = getHelperContext();
  // The key is encrypted before it goes anywhere; an encrypt context is always offered.
  SecLscCryptContext* encrypt = secGetSecureLscEncryptContext();
  const uint8_t* storedKey = key;
  int storedLength = keyLength;
  uint8_t* encrypted = nullptr;
  if (encrypt && encrypt->crypt) {
    int length = 0;
    encrypted = encrypt->crypt(key, keyLength, &length);
    if (encrypted == nullptr) {
      SEC_ERR("Failed to encrypt the pkey data");
      // A failed encryption ends the store here, so the plain key is not passed on in its place.
      return -1;
    }
    SEC_INFO("Store LSC - pkey encryption successful");
    if (length > 0) {
      storedKey = encrypted;
      storedLength = length;
    }
  } else {
    SEC_INFO("Store LSC - pkey encryption not enabled");
  }
  int rc;
  // Without a helper or its lscStore the pair goes to files; with no helper at all,
  // getCertFileNames places them under "./lsc0".
  if (helper && helper->lscStore) rc = helper->lscStore(certificate, certificateLength, storedKey, storedLength, helper->userData);
  else rc = storeLSCToFileSystem(certificate, certificateLength, storedKey, storedLength);
  if (encrypted) {
    OPENSSL_cleanse(encrypted, static_cast<size_t>(storedLength));
    // Released with std::free and not zprFree, so an encrypt context has to return memory from
    // malloc.
    std::free(encrypted);
  }
  return rc;
}

void deleteLSC() {
  TrellHelperContext* helper = getHelperContext();
  if (helper == nullptr) {
    SEC_ERR("TRELLClnt: deleteLSC Helper Context is NULL");
    return;
  }
  TRELL_DEBUG("***********  deleteLSC *************");
  // Null paths and an empty pair are how the helper is told of a deletion; the update notice goes
  // out before the store is emptied.
  if (helper->lscUpdated) helper->lscUpdated(nullptr, nullptr);
  if (helper->lscStore) helper->lscStore(nullptr, 0, nullptr, 0, helper->userData);
}

int notifyCertUpdate() {
  TrellHelperContext* helper = getHelperContext();
  if (helper == nullptr) {
    SEC_ERR("TRELLClnt: notifyCertUpdate Helper Context is NULL");
    return -1;
  }
  TRELL_DEBUG("*********Updated to security Lib*****");
  char certPath[260], keyPath[260];
  getCertFileNames(certPath, keyPath);
  // lscUpdated takes precedence, and lscLoad, which gets only the key path, is called when it is
  // missing. With neither the result is -1.
  if (helper->lscUpdated) return helper->lscUpdated(certPath, keyPath);
  if (helper->lscLoad) return helper->lscLoad(helper->userData, keyPath);
  return -1;
}

int getCertFileNames(char certificatePath[260], char keyPath[260]) {
  TrellHelperContext* helper = getHelperContext();
  const char* dir = helper ? helper->secureDir : ".";
  // The 6 is the length of "/lsc0/". Both file names have 14 characters, so 245 + 14 + 1 for the
  // terminating zero fills the 260-byte buffers exactly, and the directory may have at most 239
  // characters.
  if (std::strlen(dir) + 6 > 245) {
    SEC_ERR("%s: buffer too small, trellSecureDir=%s, trell_lscdir=%s, trell_cert=%s, trell_pkey=%s", "getCertFileNames",
            dir, "lsc0", "trell_cert.pvt", "trell_pkey.pvt");
    // Both outputs become empty strings, so a caller that does not look at the result still holds
    // terminated strings.
    certificatePath[0] = '\0';
    keyPath[0] = '\0';
    return -1;
  }
  std::snprintf(certificatePath, 260, "%s/lsc0/%s", dir, "trell_cert.pvt");
  std::snprintf(keyPath, 260, "%s/lsc0/%s", dir, "trell_pkey.pvt");
  return 0;
}
