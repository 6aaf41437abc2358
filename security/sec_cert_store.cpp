#include "security/sec_cert_store.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "security/sec_glue.h"
#include "security/sec_log.h"
#include "security/sec_ossl.h"
#include "security/sec_trust_list.h"
#include "sipstack/common/zpr_mutex.h"

namespace {

struct Slot {
  secossl::X509Ptr certificate;
  std::vector<uint8_t> certificateDer;
  std::vector<uint8_t> keyDer;
  std::vector<uint8_t> publicDer;  // PKCS #1 RSAPublicKey
  secossl::PkeyPtr key;
  secossl::PkeyPtr publicKey;

  bool present() const { return certificate != nullptr; }
  void clear() {
    if (!keyDer.empty()) OPENSSL_cleanse(keyDer.data(), keyDer.size());
    keyDer.clear();
    certificateDer.clear();
    publicDer.clear();
    certificate.reset();
    key.reset();
    publicKey.reset();
  }
};

Slot gMic;
Slot gLsc;
zprMutex_t gCertLock = nullptr;
char gLscCertPath[260];
char gLscKeyPath[260];
char gLscCertBackup[256];
char gLscKeyBackup[256];

bool ensureLock() {
  if (gCertLock == nullptr) gCertLock = zprCreateMutex("SEC_CERT_LOCK");
  if (gCertLock == nullptr) {
    SEC_ERR("Failed to create SEC_CERT_LOCK");
    return false;
  }
  return true;
}

struct Hold {
  Hold() { zprGetMutex(gCertLock); }
  ~Hold() { zprReleaseMutex(gCertLock); }
};

// Copies a path into a fixed buffer, cut to fit with its terminator.
void setPath(char* out, size_t size, const std::string& path) {
  const size_t n = path.size() < size - 1 ? path.size() : size - 1;
  std::memcpy(out, path.data(), n);
  out[n] = '\0';
}

bool exists(const char* path) { return path[0] != '\0' && zprAccess(path, 0) == 0; }

// Parses and checks a certificate and its key; fills `slot` only when all of it is good.
// -1 on any failure (logged with `name`), `slot` untouched.
int buildSlot(const char* name, const uint8_t* certificate, uint32_t certificateLength, std::vector<uint8_t> key,
              Slot& slot, const char* failedCertText, const char* failedKeyText) {
  secossl::X509Ptr x509 = secossl::parseCertificate(certificate, static_cast<long>(certificateLength));
  if (!x509) {
    SEC_ERR(failedCertText, name);
    return -1;
  }
  const unsigned char* p = key.data();
  secossl::PkeyPtr pkey(d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &p, static_cast<long>(key.size())));
  if (!pkey) {
    SEC_ERR(failedKeyText, name);
    if (!key.empty()) OPENSSL_cleanse(key.data(), key.size());
    return -1;
  }
  if (X509_check_private_key(x509.get(), pkey.get()) != 1) {
    SEC_ERR("** [%s] cert and pkey don't match**", name);
    OPENSSL_cleanse(key.data(), key.size());
    return -1;
  }
  secossl::PkeyPtr publicKey(X509_get_pubkey(x509.get()));
  if (!publicKey) {
    SEC_ERR("** [%s] Fail to extract Pub key from cert **", name);
    OPENSSL_cleanse(key.data(), key.size());
    return -1;
  }
  unsigned char* der = nullptr;
  const int derLength = i2d_PublicKey(publicKey.get(), &der);
  if (derLength <= 0) {
    SEC_ERR("** [%s] Fail to DER encoded Pub key from cert", name);
    OPENSSL_cleanse(key.data(), key.size());
    return -1;
  }
  slot.clear();
  slot.certificate = std::move(x509);
  slot.certificateDer.assign(certificate, certificate + certificateLength);
  slot.keyDer = std::move(key);
  slot.publicDer.assign(der, der + derLength);
  OPENSSL_free(der);
  slot.key = std::move(pkey);
  slot.publicKey = std::move(publicKey);
  return 0;
}

// Processing an LSC pair, shared by every LSC load; the caller holds SEC_CERT_LOCK.
int processLscPair(const uint8_t* certificate, uint32_t certificateLength, const uint8_t* key, uint32_t keyLength,
                   SecLscCryptContext* decryptContext) {
  static const char kName[] = "Process LSC";
  if (certificateLength == 0 || keyLength == 0) {
    gLsc.clear();
    return 0;
  }
  if (certificate == nullptr) {
    SEC_ERR("[%s]Phone has bad cert", kName);
    return -1;
  }
  if (key == nullptr) {
    SEC_ERR("[%s] Phone has bad pkey", kName);
    return -1;
  }
  std::vector<uint8_t> keyBytes(key, key + keyLength);
  if (decryptContext != nullptr && decryptContext->crypt != nullptr) {
    int length = 0;
    uint8_t* decrypted = decryptContext->crypt(key, static_cast<int>(keyLength), &length);
    if (decrypted == nullptr) {
      SEC_ERR("Failed to decrypt the pkey data");
      OPENSSL_cleanse(keyBytes.data(), keyBytes.size());
      return 1;
    }
    SEC_INFO("Load LSC - pkey decryption successful");
    if (length > 0) {
      OPENSSL_cleanse(keyBytes.data(), keyBytes.size());
      keyBytes.assign(decrypted, decrypted + length);
      OPENSSL_cleanse(decrypted, static_cast<size_t>(length));
    }
    std::free(decrypted);
  } else {
    SEC_INFO("Load LSC - pkey decryption not enabled");
  }
  return buildSlot(kName, certificate, certificateLength, std::move(keyBytes), gLsc, "[%s]Failed to parse  cert struct",
                   "[%s] Failed to parse pkey struct");
}

// Loading the LSC from its files; the caller holds SEC_CERT_LOCK.
int loadLscFromFiles() {
  static const char kName[] = "LSC loading";
  if (!(exists(gLscCertPath) && exists(gLscKeyPath))) {
    SEC_DEBUG("LSC cert/pkey files not found - Try back up file\n");
    if (exists(gLscCertBackup) && exists(gLscKeyBackup)) {
      SEC_INFO("[%s] Backup cert/pkey is found - Restore them\n", kName);
      const bool copied =
          zprFileCopy(gLscCertBackup, gLscCertPath) == 0 && zprFileCopy(gLscKeyBackup, gLscKeyPath) == 0;
      zprProtectFile(gLscCertPath);
      zprProtectFile(gLscKeyPath);
      zprDeleteFile(gLscCertBackup);
      zprDeleteFile(gLscKeyBackup);
      if (!copied) {
        SEC_WARN("LSC Backup Restore failed\n");
        gLsc.clear();
        return 0;
      }
    } else {
      gLsc.clear();
      return 0;
    }
  }
  SecFileBuffer cert = {nullptr, 0}, key = {nullptr, 0};
  if (secLoadFile(gLscCertPath, &cert) != 0 || secLoadFile(gLscKeyPath, &key) != 0) {
    SEC_WARN("[%s] Failed to load cert/pkey ", kName);
    secFreeFile(&cert);
    secFreeFile(&key);
    return -1;
  }
  int rc = processLscPair(cert.buffer, cert.length, key.buffer, key.length, secGetSecureLscDecryptContext());
  OPENSSL_cleanse(key.buffer, key.length);
  secFreeFile(&cert);
  secFreeFile(&key);
  return rc;
}

int copyOut(const std::vector<uint8_t>& bytes, SecBuffer* buffer, const char* name) {
  if (buffer->data == nullptr) {
    buffer->data = static_cast<uint8_t*>(zprMalloc(bytes.size() ? bytes.size() : 1));
    if (buffer->data == nullptr) {
      SEC_ERR("[%s] Memory allocation (%d) error\n", name, static_cast<int>(bytes.size()));
      return -1;
    }
  } else if (buffer->length < bytes.size()) {
    SEC_ERR("[%s]Buffer (%d) insufficient for copying data (%d)", name, static_cast<int>(buffer->length),
            static_cast<int>(bytes.size()));
    return -1;
  }
  if (!bytes.empty()) std::memcpy(buffer->data, bytes.data(), bytes.size());
  buffer->length = static_cast<uint32_t>(bytes.size());
  return 0;
}

}  // namespace

const char* secLscCertificatePath() { return gLscCertPath; }
const char* secLscKeyPath() { return gLscKeyPath; }

// The raw MIC data: records of a 1-byte tag, a 2-byte little-endian length and the value; tag 1
// is the DER certificate, tag 2 its DER RSA private key. 0, or -1 / -2 (logged).
int secLoadMicFromRawData(const uint8_t* data, int length) {
  static const char kInit[] = "Initialize MIC ";
  if (!ensureLock()) return -1;
  if (data == nullptr || length <= 0) {
    SEC_ERR("%s:Invalid data length", kInit);
    SEC_ERR("[%s]Failed to initialize MIC data struct", "MIC loading");
    return -1;
  }
  const uint8_t* cert = nullptr;
  const uint8_t* key = nullptr;
  unsigned certLength = 0, keyLength = 0;
  int pos = 0;
  while (pos < length) {
    if (length - pos < 3) {
      SEC_ERR("%s: bad data len %d", kInit, length - pos);
      SEC_ERR("[%s]Failed to initialize MIC data struct", "MIC loading");
      return -1;
    }
    const uint8_t tag = data[pos];
    const unsigned recordLength = data[pos + 1] | (data[pos + 2] << 8);
    if (recordLength == 0 || recordLength > static_cast<unsigned>(length - pos - 3)) {
      SEC_ERR("%s: bad data len %d", kInit, static_cast<int>(recordLength));
      SEC_ERR("[%s]Failed to initialize MIC data struct", "MIC loading");
      return -1;
    }
    if (tag == 1) {
      cert = data + pos + 3;
      certLength = recordLength;
    } else if (tag == 2) {
      key = data + pos + 3;
      keyLength = recordLength;
    }
    pos += 3 + static_cast<int>(recordLength);
  }
  Slot mic;
  if (buildSlot("MIC", cert, certLength, std::vector<uint8_t>(key, key + keyLength), mic,
                "[%s]Failed to parse  MIC cert struct", "[%s] Failed to parse MIC pkey struct") != 0)
    return -2;
  Hold hold;
  gMic.clear();
  gMic.certificate = std::move(mic.certificate);
  gMic.certificateDer = std::move(mic.certificateDer);
  gMic.keyDer = std::move(mic.keyDer);
  gMic.publicDer = std::move(mic.publicDer);
  gMic.key = std::move(mic.key);
  gMic.publicKey = std::move(mic.publicKey);
  return 0;
}

int secCertificateInitialize() {
  static const char kName[] = "Certificate Initialization";
  const char* dir = secGetDeviceSecureDir();
  if (std::strlen(dir) + 18 >= 260) {
    SEC_ERR("[%s] Insufficient buffer space available for LSC cert/pkey path string.\n", kName);
    return -1;
  }
  if (!ensureLock()) return -1;
  const std::string lscDir = std::string(dir) + "/lsc0";
  zprCreateDirectory(lscDir.c_str());
  setPath(gLscCertPath, sizeof(gLscCertPath), lscDir + "/phone.crt");
  setPath(gLscKeyPath, sizeof(gLscKeyPath), lscDir + "/phoneKey.pvt");
  setPath(gLscCertBackup, sizeof(gLscCertBackup), std::string(gLscCertPath) + ".old");
  setPath(gLscKeyBackup, sizeof(gLscKeyBackup), std::string(gLscKeyPath) + ".old");
  {
    Hold hold;
    gMic.clear();
  }
  int micResult = -1;
  const int rawLength = zprGetRawSecureDataLen();
  if (rawLength > 0) {
    std::vector<uint8_t> raw(static_cast<size_t>(rawLength));
    if (zprReadRawSecureData(raw.data(), rawLength) < 0) {
      SEC_ERR("%s:Error in reading MIC data", "Initialize MIC ");
    } else {
      micResult = secLoadMicFromRawData(raw.data(), rawLength);
    }
    OPENSSL_cleanse(raw.data(), raw.size());
  } else {
    micResult = secLoadMicFromRawData(nullptr, 0);
  }
  if (micResult != 0) SEC_ERR("[%s] Failed to load MIC - error %d", kName, micResult);
  int rc;
  {
    Hold hold;
    rc = loadLscFromFiles();
  }
  if (rc != 0) {
    SEC_ERR("[%s] Failed to load LSC - error %d", kName, rc);
    return rc;
  }
  return 0;
}

int secInitializeCertificateStorage(const uint8_t* certificate, uint32_t certificateLength, const uint8_t* key,
                                    uint32_t keyLength, SecLscCryptContext* decryptContext) {
  if (!ensureLock()) return -1;
  int rc;
  {
    Hold hold;
    rc = processLscPair(certificate, certificateLength, key, keyLength, decryptContext);
  }
  if (rc != 0) {
    SEC_ERR("[%s] Failed to load LSC - error %d", "secUpdateCertificateStorage", rc);
    return -1;
  }
  return 0;
}

int secLSCUpdated(const char* newCertificatePath, const char* newKeyPath) {
  static const char kName[] = "LSC Update";
  if (!ensureLock()) return -1;
  if (newCertificatePath == nullptr || newKeyPath == nullptr || !*newCertificatePath || !*newKeyPath) {
    SEC_INFO("%s: LSC will be deleted", kName);
    zprDeleteFile(gLscCertPath);
    zprDeleteFile(gLscKeyPath);
    Hold hold;
    gLsc.clear();
    return 0;
  }
  if (zprAccess(newCertificatePath, 0) != 0 || zprAccess(newKeyPath, 0) != 0) {
    SEC_ERR("%s: Cannot zprAccess new LSC trell/pkey file ", kName);
    return -1;
  }
  if (exists(gLscCertPath) && exists(gLscKeyPath)) {
    if (zprFileCopy(gLscCertPath, gLscCertBackup) != 0 || zprFileCopy(gLscKeyPath, gLscKeyBackup) != 0) {
      SEC_ERR("%s: Failed to take backup of trell/pkey ", kName);
      return -1;
    }
    zprProtectFile(gLscCertBackup);
    zprProtectFile(gLscKeyBackup);
  }
  if (zprRename(newCertificatePath, gLscCertPath) == 0 && zprRename(newKeyPath, gLscKeyPath) == 0) {
    zprProtectFile(gLscCertPath);
    zprProtectFile(gLscKeyPath);
    SEC_INFO("%s: Successfully renamed new LSC", kName);
    int rc;
    {
      Hold hold;
      rc = loadLscFromFiles();
    }
    if (rc != 0) {
      if (exists(gLscCertBackup) && exists(gLscKeyBackup)) {
        zprRename(gLscCertBackup, gLscCertPath);
        zprRename(gLscKeyBackup, gLscKeyPath);
      }
      return -1;
    }
    zprDeleteFile(gLscCertBackup);
    zprDeleteFile(gLscKeyBackup);
    return 0;
  }
  SEC_WARN("%s: Rename of LSC cert/pkey has failed ", kName);
  if (exists(gLscCertBackup) && exists(gLscKeyBackup)) {
    SEC_INFO("%s: Replacing backup cert and pkey with original LSC cert", kName);
    if (zprFileCopy(gLscCertBackup, gLscCertPath) != 0 || zprFileCopy(gLscKeyBackup, gLscKeyPath) != 0)
      SEC_INFO("%s: Failed to retrive the backup LSC cert/pkey ", kName);
  }
  return -1;
}

void secReleaseLSC() {
  if (!ensureLock()) return;
  Hold hold;
  gLsc.clear();
}

void removeMicFromResources() {
  if (!ensureLock()) return;
  Hold hold;
  gMic.clear();
}

int secGetCertificate(int kind, SecBuffer* buffer) {
  static const char kName[] = "Certificate";
  if (buffer == nullptr) {
    SEC_INFO("[%s] Invalid parameter - NULL Pointer\n", kName);
    return -1;
  }
  if (kind != SEC_CERT_MIC && kind != SEC_CERT_LSC) {
    SEC_ERR("[%s] Unknown certificate type %d\n", kName, kind);
    return -1;
  }
  if (!ensureLock()) return -1;
  Hold hold;
  const Slot& slot = kind == SEC_CERT_MIC ? gMic : gLsc;
  if (!slot.present()) {
    buffer->length = 0;
    return -1;
  }
  if (buffer->data != nullptr && buffer->length < slot.certificateDer.size()) {
    SEC_ERR("[%s]Buffer insufficient for copying data", kName);
    return -1;
  }
  return copyOut(slot.certificateDer, buffer, kName);
}

int secGetCertificateX509(int kind, X509** certificate) {
  static const char kName[] = "CertificateX509";
  if (certificate == nullptr) {
    SEC_INFO("[%s] Invalid parameter - NULL Pointer\n", kName);
    return -1;
  }
  if (!ensureLock()) return -1;
  Hold hold;
  if (kind == SEC_CERT_MIC) {
    if (!gMic.present()) {
      SEC_ERR("[%s] Invalid MIC %d\n", kName, kind);
      return -1;
    }
    *certificate = gMic.certificate.get();
    return 0;
  }
  if (kind == SEC_CERT_LSC) {
    *certificate = gLsc.certificate.get();
    return 0;
  }
  SEC_INFO("[%s] Invalid parameter - Unknown type %d\n", kName, kind);
  return -1;
}

int secGetKey(int kind, SecBuffer* buffer) {
  if (buffer == nullptr || kind < 0 || kind > 3) return -1;
  if (!ensureLock()) return -1;
  Hold hold;
  const Slot& slot = kind < 2 ? gMic : gLsc;
  const std::vector<uint8_t>& bytes = (kind % 2 == 0) ? slot.keyDer : slot.publicDer;
  if (!slot.present() || bytes.empty()) {
    buffer->length = 0;
    return 0;
  }
  return copyOut(bytes, buffer, "Key");
}

int secGetMICPrivateKey(EVP_PKEY** key) {
  if (key == nullptr) {
    SEC_ERR("[%s] Invalid parameter (NULL Pointer)", "MIC Private Key");
    return -1;
  }
  if (!ensureLock()) return -1;
  Hold hold;
  *key = gMic.key.get();
  return 0;
}

int secGetLSCPrivateKey(EVP_PKEY** key) {
  if (key == nullptr) {
    SEC_ERR("[%s] Invalid parameter (NULL Pointer)", "LSC Private Key");
    return -1;
  }
  if (!ensureLock()) return -1;
  Hold hold;
  *key = gLsc.key.get();
  return 0;
}

int secGetActiveCertificateData(int* type, SecKeyBuffer* buffer) {
  if (buffer == nullptr) return -1;
  SEC_DEBUG("Obtaining certificate.");
  if (!ensureLock()) return -1;
  Hold hold;
  const Slot* slot = nullptr;
  int kind = SEC_CERT_LSC;
  if (gLsc.present() && !gLsc.certificateDer.empty()) {
    slot = &gLsc;
  } else if (gMic.present() && !gMic.certificateDer.empty()) {
    slot = &gMic;
    kind = SEC_CERT_MIC;
  }
  if (slot == nullptr) return -1;
  const size_t size = slot->certificateDer.size();
  if (size > 0xFFFF) return -1;
  if (buffer->data == nullptr) {
    buffer->data = static_cast<uint8_t*>(zprMalloc(size));
    if (buffer->data == nullptr) {
      SEC_ERR("secGetActiveCertificateData Malloc Failed!");
      return -1;
    }
  } else if (buffer->length < size) {
    SEC_ERR("secGetActiveCertificateData length not sufficient!");
    return -1;
  }
  std::memcpy(buffer->data, slot->certificateDer.data(), size);
  buffer->length = static_cast<uint16_t>(size);
  if (type) *type = kind;
  return 0;
}

int secGetPrivateKeyData(int kind, SecKeyBuffer* buffer) {
  if (buffer == nullptr || (kind != SEC_CERT_MIC && kind != SEC_CERT_LSC)) return -1;
  if (!ensureLock()) return -1;
  Hold hold;
  const Slot& slot = kind == SEC_CERT_MIC ? gMic : gLsc;
  if (!slot.key) return -1;
  unsigned char* der = nullptr;
  const int length = i2d_PrivateKey(slot.key.get(), &der);
  if (length <= 0 || length > 0xFFFF) {
    if (der) OPENSSL_clear_free(der, static_cast<size_t>(length > 0 ? length : 0));
    return -1;
  }
  int rc = 0;
  if (buffer->data == nullptr) {
    buffer->data = static_cast<uint8_t*>(zprMalloc(static_cast<size_t>(length)));
    if (buffer->data == nullptr) rc = -1;
  } else if (buffer->length < length) {
    rc = -1;
  }
  if (rc == 0) {
    std::memcpy(buffer->data, der, static_cast<size_t>(length));
    buffer->length = static_cast<uint16_t>(length);
  }
  OPENSSL_clear_free(der, static_cast<size_t>(length));
  return rc;
}

void secFreeKeyBuffer(SecKeyBuffer* buffer) {
  if (buffer == nullptr || buffer->data == nullptr) return;
  OPENSSL_cleanse(buffer->data, buffer->length);
  zprFree(buffer->data);
  buffer->data = nullptr;
  buffer->length = 0;
}
