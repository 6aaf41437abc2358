/*
 * Keeps the configured certificates in memory and in a file of length-prefixed records, and
 * switches the trust sources between the persistent files and a session directory. An added
 * certificate enters the table first and is then appended to the file that gConfigIndex selects;
 * reading that file refills the table through the same secUpdateConfigList. Starting a session
 * redirects the paths before anything is loaded or copied, and ending one restores them before the
 * persistent lists are loaded again. Where trustListFileLock and trustListMutex are both held, the
 * file lock is taken first, and new code must keep that order.
 */
#include "security/sec_trust_session.h"

#include <openssl/x509.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "security/sec_cert_info.h"
#include "security/sec_glue.h"
#include "security/sec_log.h"
#include "security/sec_ossl.h"
#include "security/sec_trust_install.h"
#include "security/sec_trust_list.h"

namespace {

// Index into the ten trust-list paths: 4 is the persistent configuration file, 9 the one of a
// session.
int gConfigIndex = 4;
const uint32_t kMaxConfigRecord = 2048;

uint8_t* copyBytes(const void* bytes, size_t length) {
  if (bytes == nullptr || length == 0) return nullptr;
  uint8_t* copy = static_cast<uint8_t*>(zprMalloc(length));
  if (copy) std::memcpy(copy, bytes, length);
  return copy;
}

// Only for configured entries, which own their bytes; an entry of a loaded list points into the
// list's buffer and must not come here. The final clearing keeps a second call from freeing the
// same pointers again.
void freeEntry(SecTrustListEntry& entry) {
  zprFree(entry.certificate);
  zprFree(entry.subjectName);
  zprFree(entry.issuerName);
  zprFree(entry.serialNumber);
  zprFree(entry.publicKey);
  std::memset(&entry, 0, sizeof(entry));
}

struct FileLock {
  FileLock() { zprGetMutex(trustListFileLock); }
  ~FileLock() { zprReleaseMutex(trustListFileLock); }
};

bool exists(const char* path) { return path && path[0] && zprAccess(path, 0) == 0; }

// Deletes the target first, so a missing source leaves no target rather than an outdated copy.
void copyPersistent(const char* from, const char* to) {
  zprDeleteFile(to);
  if (exists(from) && zprFileCopy(from, to) == 0) zprProtectFile(to);
}

}  // namespace

void secSetConfigFileIndex(int index) { gConfigIndex = index; }

const char* secConfigFilePath() { return secGetTrustListFiles()[gConfigIndex]; }

// Parses the certificate before taking the mutex, then checks for a duplicate, a free slot and the
// length, and only then fills the slot. Returns 0 when added, 7 when the same bytes are already
// present and 1 otherwise.
int secUpdateConfigList(int role, const uint8_t* certificate, int length) {
  if (certificate == nullptr || length <= 0) {
    SEC_ERR("CTL: Invalid input argument(s) \n");
    return 1;
  }
  SecBuffer buffer = {const_cast<uint8_t*>(certificate), static_cast<uint32_t>(length)};
  SecX509CertificateInfo info;
  std::memset(&info, 0, sizeof(info));
  if (secGetCertificateInfo(&buffer, &info) != 0) return 1;
  secossl::X509Ptr x509 = secossl::parseCertificate(certificate, length);
  secossl::PkeyPtr publicKey(x509 ? X509_get_pubkey(x509.get()) : nullptr);
  unsigned char* publicDer = nullptr;
  // Stays at -1 without a usable key; the entry is then stored with no public key.
  const int publicLength = publicKey ? i2d_PublicKey(publicKey.get(), &publicDer) : -1;

  int rc = 0;
  zprGetMutex(trustListMutex);
  masterTrustTable* table = secMasterTrustTable();
  for (unsigned i = 0; i < table->configCount; ++i) {
    const SecTrustListEntry& e = table->configEntries[i];
    if (e.certificateLength == length && std::memcmp(e.certificate, certificate, static_cast<size_t>(length)) == 0) {
      SEC_ERR("CTL: Found identical existing certificate; no update made.\n");
      rc = 7;
      break;
    }
  }
  if (rc == 0 && table->configCount >= SEC_CONFIG_MAX_ENTRIES) {
    SEC_ERR("CTL: maximum records exceeded");
    rc = 1;
  }
  // Lengths are kept in 16 bits, so 65,536 would otherwise be stored as 0.
  if (rc == 0 && length > 0xFFFF) rc = 1;
  if (rc == 0) {
    SecTrustListEntry& e = table->configEntries[table->configCount];
    std::memset(&e, 0, sizeof(e));
    e.role = static_cast<uint32_t>(role);
    e.certificate = copyBytes(certificate, static_cast<size_t>(length));
    e.certificateLength = static_cast<uint16_t>(length);
    e.certificateKind = 0;
    const size_t subject = std::strlen(info.subject), issuer = std::strlen(info.issuer);
    e.subjectName = copyBytes(info.subject, subject);
    e.subjectNameLength = static_cast<uint16_t>(subject);
    e.issuerName = copyBytes(info.issuer, issuer);
    e.issuerNameLength = static_cast<uint16_t>(issuer);
    e.serialNumber = copyBytes(info.serialNumber, static_cast<size_t>(info.serialNumberLength));
    e.serialNumberLength = static_cast<uint16_t>(info.serialNumberLength);
    std::memcpy(e.fingerprint, info.fingerprint, 16);
    if (publicLength > 0) {
      e.publicKey = copyBytes(publicDer, static_cast<size_t>(publicLength));
      e.publicKeyLength = static_cast<uint16_t>(publicLength);
    }
    if (e.certificate == nullptr) {
      freeEntry(e);
      rc = 1;
    } else {
      // Counting the slot last keeps a failed entry invisible to lookups.
      ++table->configCount;
    }
  }
  zprReleaseMutex(trustListMutex);
  OPENSSL_free(publicDer);
  return rc;
}

int secAddConfigEntry(int role, const uint8_t* certificate, int length) {
  if (role != SEC_ROLE_BOCQ) {
    SEC_ERR("CTL: Invalid input role \n");
    return 5;
  }
  const int rc = secUpdateConfigList(role, certificate, length);
  // A duplicate counts as success, but returns before the append so that the file does not collect
  // the same certificate twice.
  if (rc == 7) return 0;
  if (rc != 0) {
    SEC_ERR("CTL: Failed to update configuration list.\n");
    return 1;
  }
  if (secStoreConfigTLItem(secConfigFilePath(), certificate, length) != 0) {
    SEC_ERR("CTL: I/O error persisting configuration file.\n");
    return 1;
  }
  return 0;
}

// Appends a four-byte length in the machine's own byte order, then the certificate: 300 bytes of
// DER add 304 to the file. The role is not stored, which is why the reader enters every record as
// SEC_ROLE_BOCQ.
int secStoreConfigTLItem(const char* path, const uint8_t* certificate, int length) {
  if (path == nullptr || certificate == nullptr || length <= 0) return -1;
  FileLock lock;
  FILE* file = zprOpenFile(path, "ab");
  if (file == nullptr) {
    SEC_ERR("CTL: I/O error opening CTL file \n");
    return -1;
  }
  const uint32_t size = static_cast<uint32_t>(length);
  const bool written = zprWriteFile(&size, sizeof(size), 1, file) == 1 &&
                       zprWriteFile(certificate, 1, size, file) == size;
  zprCloseFile(file);
  zprProtectFile(path);
  return written ? 0 : -1;
}

int secReadConfigTLItems(const char* path) {
  if (path == nullptr) return -1;
  secClearConfigTable();
  long remaining = 0;
  {
    // The inner block ends this lock before the repair below, where secStoreConfigTLItem takes it
    // again.
    FileLock lock;
    FILE* file = zprOpenFile(path, "rb");
    if (file == nullptr) return 0;
    if (zprSeekFile(file, 0, SEEK_END) == 0) remaining = zprTellFile(file);
    zprSeekFile(file, 0, SEEK_SET);
    std::vector<uint8_t> record;
    while (remaining > 0) {
      uint32_t length = 0;
      if (remaining < static_cast<long>(sizeof(length)) || zprReadFile(&length, sizeof(length), 1, file) != 1) {
        SEC_ERR("READ_CFG_TL_FILE Unexpected data length %d\n", static_cast<int>(remaining));
        break;
      }
      remaining -= static_cast<long>(sizeof(length));
      // Checked before the resize, so a damaged length cannot ask for a huge buffer.
      if (length > kMaxConfigRecord) {
        SEC_ERR("READ_CFG_TL_FILE Unexpected record length %d\n", static_cast<int>(length));
        break;
      }
      if (static_cast<long>(length) > remaining) {
        SEC_ERR("READ_CFG_TL_FILE Unexpected record length %d\n", static_cast<int>(length));
        break;
      }
      record.resize(length);
      if (length && zprReadFile(record.data(), 1, length, file) != length) break;
      // The result is ignored on purpose of the walk: a duplicate or surplus certificate is passed
      // over and the next record is still read.
      secUpdateConfigList(SEC_ROLE_BOCQ, record.data(), static_cast<int>(length));
      remaining -= static_cast<long>(length);
    }
    zprCloseFile(file);
  }
  // In a 700-byte file whose first record holds 300 bytes, 396 remain after it; if the next length
  // reads 500, the loop stops with 392 left and the file is rebuilt from the table.
  if (remaining == 0) return 0;
  // Damaged: keep only whole records, those that were read.
  zprDeleteFile(path);
  std::vector<std::vector<uint8_t>> kept;
  // The certificates are copied out so that the mutex is free again before the file lock is taken
  // for writing.
  zprGetMutex(trustListMutex);
  masterTrustTable* table = secMasterTrustTable();
  for (unsigned i = 0; i < table->configCount; ++i)
    kept.emplace_back(table->configEntries[i].certificate,
                      table->configEntries[i].certificate + table->configEntries[i].certificateLength);
  zprReleaseMutex(trustListMutex);
  for (const auto& certificate : kept)
    secStoreConfigTLItem(path, certificate.data(), static_cast<int>(certificate.size()));
  return 0;
}

int secClearConfigTable() {
  zprGetMutex(trustListMutex);
  masterTrustTable* table = secMasterTrustTable();
  for (auto& entry : table->configEntries) freeEntry(entry);
  table->configCount = 0;
  zprReleaseMutex(trustListMutex);
  return 0;
}

int secClearConfigEntries() {
  secClearConfigTable();
  FileLock lock;
  zprDeleteFile(secConfigFilePath());
  return 0;
}

int secClearTrustList() {
  for (int source = 0; source < 2; ++source) {
    SecTrustSourceContext* context = secTrustSourceContext(source);
    context->clear();
    zprDeleteFile(context->mainPath);
    zprDeleteFile(context->backupPath);
  }
  secClearConfigEntries();
  return 0;
}

// Mode 1 loads the session's lists into the table; other modes leave the table alone and only copy
// the persistent files into the directory, without the backups.
int secStartSecuritySession(const char* directory, int mode) {
  if (directory == nullptr) {
    SEC_ERR("Invalid session dir name ");
    return -1;
  }
  char* const* files = secGetTrustListFiles();
  static const char* const kNames[5] = {"/CTLFile.tlv", "/RYVLFile.tlv", "/CTLFile.bak", "/RYVLFile.bak", "/CFGFile.data"};
  for (int i = 0; i < 5; ++i) std::snprintf(files[5 + i], SEC_TRUST_PATH_SIZE, "%s%s", directory, kNames[i]);
  // The session paths are ordered differently from the persistent ones: both lists come first (5,
  // 6), then both backups (7, 8).
  secSetTrustSourcePaths(5, 7, 6, 8);
  secSetConfigFileIndex(9);
  if (mode == 1) {
    secTrustSourceContext(0)->clear();
    secTrustSourceContext(1)->clear();
    // The CTL goes first because its entries can supply the TFTP role that ryvlValidationRequired
    // looks for.
    if (exists(files[5])) secProcessTrustFile(files[5], 0);
    if (exists(files[6])) secProcessTrustFile(files[6], 1);
    SecTrustListInfo info;
    secGetTrustListInfo(&info);
    // The persistent lists are a fallback, used only when neither session list produced an entry.
    if (info.ctlCount == 0 && info.ryvlCount == 0) {
      if (exists(files[0])) secProcessTrustFile(files[0], 0);
      if (exists(files[2])) secProcessTrustFile(files[2], 1);
    }
    secReadConfigTLItems(files[9]);
    return 0;
  }
  copyPersistent(files[0], files[5]);
  copyPersistent(files[2], files[6]);
  copyPersistent(files[4], files[9]);
  return 0;
}

int secEndSecuritySession() {
  char* const* files = secGetTrustListFiles();
  for (int i = 5; i < 10; ++i) {
    if (files[i][0]) zprDeleteFile(files[i]);
    // An empty path marks the slot as unused, so ending twice deletes nothing the second time.
    files[i][0] = '\0';
  }
  secSetTrustSourcePaths(0, 1, 2, 3);
  secSetConfigFileIndex(4);
  secTrustSourceContext(0)->clear();
  secTrustSourceContext(1)->clear();
  secClearConfigTable();
  if (exists(files[0])) secProcessTrustFile(files[0], 0);
  if (exists(files[2])) secProcessTrustFile(files[2], 1);
  return secReadConfigTLItems(files[4]);
}
