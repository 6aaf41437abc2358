#include "security/sec_trust_install.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "security/auth_header.h"
#include "security/auth_verify.h"
#include "security/sec_glue.h"
#include "security/sec_init.h"
#include "security/sec_log.h"
#include "security/sec_rsa.h"
#include "security/sec_trust_session.h"

namespace {

char gFiles[SEC_TRUST_FILE_COUNT][SEC_TRUST_PATH_SIZE];
char* gFilePointers[SEC_TRUST_FILE_COUNT];

SecTrustDataBuffer ctlDataBuffer = {nullptr, 0, 0};
SecTrustDataBuffer ryvlDataBuffer = {nullptr, 0, 0};

SecTrustSourceContext ctlContext;
SecTrustSourceContext ryvlContext;

bool gContextsReady = false;

void prepareContexts() {
  if (gContextsReady) return;
  for (int i = 0; i < SEC_TRUST_FILE_COUNT; ++i) gFilePointers[i] = gFiles[i];
  masterTrustTable* table = secMasterTrustTable();
  ctlContext.fileName = "CTLFile.tlv";
  ctlContext.signerRole = SEC_ROLE_KESP;
  ctlContext.digest = table->ctlDigest;
  ctlContext.dataBuffer = &ctlDataBuffer;
  ctlContext.validationRequired = ctlValidationRequired;
  ctlContext.clear = initCtlDataInMasterTrustTable;
  ctlContext.loader = CTL_ParseCTLToTable;
  ryvlContext.fileName = "RYVLFile.tlv";
  ryvlContext.signerRole = SEC_ROLE_RYVL_SIGNER;
  ryvlContext.digest = table->ryvlDigest;
  ryvlContext.dataBuffer = &ryvlDataBuffer;
  ryvlContext.validationRequired = ryvlValidationRequired;
  ryvlContext.clear = initRyvlDataInMasterTrustTable;
  ryvlContext.loader = ryvlLoadDataToTable;
  ctlContext.mainPath = gFiles[0];
  ctlContext.backupPath = gFiles[1];
  ryvlContext.mainPath = gFiles[2];
  ryvlContext.backupPath = gFiles[3];
  gContextsReady = true;
}

struct TableLock {
  TableLock() { zprGetMutex(trustListMutex); }
  ~TableLock() { zprReleaseMutex(trustListMutex); }
};

void sha1OrZero(const char* step, const uint8_t* data, unsigned length, uint8_t digest[20]) {
  if (!sec_compute_sha1_hash(digest, data, static_cast<int>(length))) {
    SEC_ERR("%s: Error: Hash failed; setting value to zeros\n", step);
    std::memset(digest, 0, 20);
  }
}

int refuse(const char* step, const char* message) {
  if (message) SEC_ERR(message, step);
  SEC_ERR("TL file could not be verified.\n");
  return 1;
}

bool existsFile(const char* path) { return path && path[0] && zprAccess(path, 0) == 0; }

void replaceDataBuffer(SecTrustDataBuffer* buffer, uint8_t* data, uint32_t length, uint32_t headerLength) {
  zprFree(buffer->data);
  buffer->data = data;
  buffer->length = length;
  buffer->headerLength = headerLength;
}

}  // namespace

char* const* secGetTrustListFiles() {
  prepareContexts();
  return gFilePointers;
}

SecTrustSourceContext* secTrustSourceContext(int source) {
  prepareContexts();
  if (source == 0) return &ctlContext;
  if (source == 1) return &ryvlContext;
  return nullptr;
}

void secSetTrustSourcePaths(int ctlMain, int ctlBackup, int ryvlMain, int ryvlBackup) {
  prepareContexts();
  ctlContext.mainPath = gFiles[ctlMain];
  ctlContext.backupPath = gFiles[ctlBackup];
  ryvlContext.mainPath = gFiles[ryvlMain];
  ryvlContext.backupPath = gFiles[ryvlBackup];
}

void ctlBuildFileNames() {
  prepareContexts();
  const char* secure = secGetDeviceSecureDir();
  std::string dir;
  if (secure[0] != '\0') {
    dir = secure;
    dir += dir.back() == '/' ? "ctl/" : "/ctl/";
    zprCreateDirectory(dir.substr(0, dir.size() - 1).c_str());
  }
  static const char* const kNames[5] = {"CTLFile.tlv", "CTLFile.bak", "RYVLFile.tlv", "RYVLFile.bak", "CFGFile.data"};
  for (int i = 0; i < 5; ++i) std::snprintf(gFiles[i], SEC_TRUST_PATH_SIZE, "%s%s", dir.c_str(), kNames[i]);
}

int initTrustListFileLock() {
  if (trustListFileLock == nullptr) trustListFileLock = zprCreateMutex("TRUST_LIST_FILE_LOCK");
  if (trustListFileLock == nullptr) {
    SEC_ERR("Failure creating trust list file mutex\n");
    return -1;
  }
  return 0;
}

int initMasterTrustTable() {
  prepareContexts();
  if (trustListMutex == nullptr) trustListMutex = zprCreateMutex("TRUST_LIST_LOCK");
  if (trustListMutex == nullptr) {
    SEC_ERR("Failure creating trust list mutex\n");
    return -1;
  }
  if (initTrustListFileLock() != 0) return -1;
  initCtlDataInMasterTrustTable();
  initRyvlDataInMasterTrustTable();
  secSetTrustSourcePaths(0, 1, 2, 3);
  secSetConfigFileIndex(4);
  secClearConfigTable();
  return 0;
}

void initCtlDataInMasterTrustTable() {
  TableLock lock;
  masterTrustTable* table = secMasterTrustTable();
  table->ctlCount = 0;
  std::memset(table->ctlDigest, 0, sizeof(table->ctlDigest));
  std::memset(table->ctlEntries, 0, sizeof(table->ctlEntries));
  replaceDataBuffer(&ctlDataBuffer, nullptr, 0, 0);
}

void initRyvlDataInMasterTrustTable() {
  TableLock lock;
  masterTrustTable* table = secMasterTrustTable();
  table->ryvlCount = 0;
  std::memset(table->ryvlDigest, 0, sizeof(table->ryvlDigest));
  zprFree(table->ryvlEntries);
  table->ryvlEntries = nullptr;
  table->ryvlCapacity = 0;
  replaceDataBuffer(&ryvlDataBuffer, nullptr, 0, 0);
}

int getHdrLen(unsigned length, const uint8_t* data, unsigned* headerLength) {
  if (headerLength == nullptr) {
    SEC_ERR("TL_HDR_LEN null hdrLen\n");
    return 20;
  }
  *headerLength = ~0u;
  if (data == nullptr || length < 100) {
    SEC_ERR("TL_HDR_LEN hdr buf too small (%d byte), need >= %d byte\n", static_cast<int>(length), 100);
    return 15;
  }
  if (data[0] != 1 || data[1] != 0 || data[2] != 2 || data[5] != 2 || data[6] != 0 || data[7] != 2) {
    SEC_ERR("TL_HDR_LEN 'T'/'L' of version/hdr-len TLV(s) wrong\n");
    return 6;
  }
  const unsigned value = static_cast<unsigned>((data[8] << 8) | data[9]);
  if (value < 100) {
    SEC_ERR("TL_HDR_LEN hdr-len too small (%d byte), must be  >= %d byte\n", static_cast<int>(value), 100);
    return 6;
  }
  // The records start at the header length: it has to lie inside the list.
  if (value > length) {
    SEC_ERR("TL_HDR_LEN hdr-len (%d byte) beyond the %d byte list\n", static_cast<int>(value), static_cast<int>(length));
    return 6;
  }
  *headerLength = value;
  return 0;
}

int updateMasterCTLTable(SecTrustSourceContext* context, const uint8_t digest[20]) {
  static const char kStep[] = "updateFromFile";
  if (context == nullptr) return 17;
  if (std::strcmp(context->incomingPath, context->mainPath) != 0) {
    if (existsFile(context->mainPath)) {
      const int rc = zprFileCopy(context->mainPath, context->backupPath);
      if (rc != 0) return rc;
      zprProtectFile(context->backupPath);
    }
    const int rc = zprFileCopy(context->incomingPath, context->mainPath);
    if (rc != 0) return rc;
  }
  zprProtectFile(context->mainPath);
  SecFileBuffer file = {nullptr, 0};
  bool installed = false;
  if (secLoadFile(context->mainPath, &file) != 0) {
    SEC_ERR("%s: TL file I/O failure or file not found: %s \n", kStep, context->mainPath);
  } else if (file.length < 32) {
    SEC_ERR("%s: TL file too small: %s \n", kStep, context->mainPath);
  } else {
    SecSigner signer;
    TLVTab header;
    std::memset(&signer, 0, sizeof(signer));
    uint32_t headerLength = 0;
    const TLVEntry* lengthItem = nullptr;
    if (authValidateAndGetSigner(file.buffer, file.length, &signer, &header) != SEC_AUTH_SUCCESS ||
        (lengthItem = tlvEntry(&header, AUTH_TAG_HEADER_LENGTH))->value == nullptr) {
      SEC_ERR("%s: Bad TL File: %s \n", kStep, context->mainPath);
    } else {
      headerLength = static_cast<uint32_t>((lengthItem->value[0] << 8) | lengthItem->value[1]);
      zprGetMutex(trustListMutex);
      static masterTrustTable scratch;
      std::memset(&scratch, 0, sizeof(scratch));
      const int rc = context->loader(&scratch, file.buffer + headerLength, file.length - headerLength);
      zprFree(scratch.ryvlEntries);
      std::memset(&scratch, 0, sizeof(scratch));
      char line[128];
      switch (rc) {
        case CTL_SUCCESS: std::snprintf(line, sizeof(line), "%s: TL parse to table: CTL_SUCCESS\n", kStep); break;
        case CTL_ERR_MISSING_RECORD_LENGTH:
          std::snprintf(line, sizeof(line), "%s: TL parse to table: CTL_ERR_MISSING_RECORD_LENGTH\n", kStep);
          break;
        case CTL_ERR_INVALID_RECORD_LENGTH:
          std::snprintf(line, sizeof(line), "%s: TL parse to table: CTL_ERR_INVALID_RECORD_LENGTH\n", kStep);
          break;
        case CTL_ERR_UNKNOWN_ROLE:
          std::snprintf(line, sizeof(line), "%s: TL parse to table: CTL_ERR_UNKNOWN_ROLE\n", kStep);
          break;
        case CTL_ERR_UNKNOWN_TAG:
          std::snprintf(line, sizeof(line), "%s: TL parse to table: CTL_ERR_UNKNOWN_TAG\n", kStep);
          break;
        default:
          std::snprintf(line, sizeof(line), "%s: TL parse to table: CTL unknown return code %u\n", kStep,
                        static_cast<unsigned>(rc));
          break;
      }
      if (rc != CTL_SUCCESS) {
        SEC_ERR("%s", line);
        zprReleaseMutex(trustListMutex);
      } else {
        SEC_INFO("%s", line);
        SEC_INFO("%s: Updating master TL table\n", kStep);
        replaceDataBuffer(context->dataBuffer, file.buffer, file.length, headerLength);
        file.buffer = nullptr;
        SecTrustDataBuffer* data = context->dataBuffer;
        context->loader(secMasterTrustTable(), data->data + headerLength, data->length - headerLength);
        sha1OrZero(kStep, data->data, data->length, context->digest);
        zprReleaseMutex(trustListMutex);
        std::memcpy(context->digest, digest, 20);
        zprDeleteFile(context->backupPath);
        installed = true;
      }
    }
  }
  secFreeFile(&file);
  if (installed) return 0;
  // Restore: the backup goes back over the main file. Without one (first installation) the
  // file that failed is deleted, so that the next start does not trip over it again.
  if (existsFile(context->backupPath)) {
    zprFileCopy(context->backupPath, context->mainPath);
    zprProtectFile(context->mainPath);
    zprDeleteFile(context->backupPath);
  } else {
    zprDeleteFile(context->mainPath);
  }
  return 17;
}

int secProcessTrustFile(const char* path, int source) {
  static const char kRead[] = "ctlVerifyFile";
  static const char kStep[] = "validateSignedCTL";
  SecTrustSourceContext* context = secTrustSourceContext(source);
  if (context == nullptr) {
    SEC_ERR("Unsupported Trust Source.\b");
    return 1;
  }
  const long size = zprFileLength(path);
  if (size <= 0 || path == nullptr) {
    SEC_ERR("%s: TL file not found or I/O failure: %s \n", kRead, path ? path : "");
    return refuse(kRead, nullptr);
  }
  std::vector<uint8_t> buffer;
  try {
    buffer.resize(static_cast<size_t>(size));
  } catch (...) {
    SEC_ERR("%s: Malloc failed for TL buffer (in verify)\n", kRead);
    return refuse(kRead, nullptr);
  }
  FILE* file = zprOpenFile(path, "rb");
  if (file == nullptr) {
    SEC_ERR("%s: TL file not found or I/O failure: %s \n", kRead, path);
    return refuse(kRead, nullptr);
  }
  const size_t got = zprReadFile(buffer.data(), 1, buffer.size(), file);
  zprCloseFile(file);
  if (got <= 31) {
    SEC_ERR("%s: TL file too small: %s \n", kRead, path);
    return refuse(kRead, nullptr);
  }
  buffer.resize(got);
  std::snprintf(context->incomingPath, sizeof(context->incomingPath), "%s", path);
  if (buffer.size() < 100) return refuse(kStep, "%s: Internal error: Invalid input arguments\n");
  uint8_t digest[20];
  sha1OrZero(kStep, buffer.data(), static_cast<unsigned>(buffer.size()), digest);
  unsigned headerLength = 0;
  if (getHdrLen(static_cast<unsigned>(buffer.size()), buffer.data(), &headerLength) != 0)
    return refuse(kStep, "%s: Error: Failed to extract file header length\n");
  uint32_t verifiedHeader = 0;
  if (context->validationRequired()) {
    if (std::memcmp(digest, context->digest, 20) == 0) {
      SEC_INFO("%s: new TL matches old, not updating\n", kStep);
      SEC_DEBUG("TL file verified successfully.\n");
      return 0;
    }
    if (authVerifyFileBySigner(authInitSession(secGetDefaultAuthContext()), path, context->fileName,
                               context->signerRole, &verifiedHeader) != SEC_AUTH_SUCCESS)
      return refuse(kStep, "%s: Envelope validation failed\n");
  } else {
    int rc;
    {
      TableLock lock;
      rc = context->loader(secMasterTrustTable(), buffer.data() + headerLength,
                           static_cast<unsigned>(buffer.size() - headerLength));
    }
    if (rc != 0) {
      SEC_ERR("%s: Failed to load trust list; rc = %d\n", kStep, rc);
      return refuse(kStep, nullptr);
    }
    // First contact: nothing is trusted yet, so the list vouches for its own signer.
    SEC_WARN(" Using leap of faith to accept TL file \n");
    const int verified = authVerifyFileBySigner(authInitSession(secGetLocalAuthContext()), path, context->fileName,
                                                SEC_ROLE_KESP, &verifiedHeader);
    context->clear();
    if (verified != SEC_AUTH_SUCCESS) {
      SEC_ERR("%s: Envelope validation failed\n", kStep);
      return refuse(kStep, nullptr);
    }
  }
  if (updateMasterCTLTable(context, digest) != 0) return refuse(kStep, "%s: Failed to update TL in flash\n");
  SEC_DEBUG("TL file verified successfully.\n");
  SEC_INFO("TL file updated.\n");
  return 0;
}

int secProcessTrustData(const uint8_t* data, unsigned length, int source) {
  static const char kStep[] = "validateSignedCTLData";
  SecTrustSourceContext* context = secTrustSourceContext(source);
  if (context == nullptr) {
    SEC_ERR("Unsupported Trust Source.\b");
    return 1;
  }
  if (data == nullptr || length <= 99) return refuse(kStep, "%s: Internal error: Invalid input arguments\n");
  uint8_t digest[20];
  sha1OrZero(kStep, data, length, digest);
  unsigned headerLength = 0;
  if (getHdrLen(length, data, &headerLength) != 0) return refuse(kStep, "%s: Error: Failed to extract file header length\n");
  // The caller's bytes stay untouched; verification works on a copy.
  std::vector<uint8_t> copy(data, data + length);
  uint32_t verifiedHeader = 0, plain = 0;
  if (context->validationRequired()) {
    if (std::memcmp(digest, context->digest, 20) == 0) {
      SEC_INFO("%s: new TL matches old, not updating\n", kStep);
      SEC_DEBUG("TL file verified successfully.\n");
      return 0;
    }
    if (authVerifyBufferBySigner(authInitSession(secGetDefaultAuthContext()), copy.data(), length, context->fileName,
                                 context->signerRole, &verifiedHeader, &plain) != SEC_AUTH_SUCCESS)
      return refuse(kStep, "%s: Envelope validation failed\n");
  } else {
    int rc;
    {
      TableLock lock;
      rc = context->loader(secMasterTrustTable(), copy.data() + headerLength, length - headerLength);
    }
    if (rc != 0) {
      SEC_ERR("%s: Failed to load trust list; rc = %d\n", kStep, rc);
      return refuse(kStep, nullptr);
    }
    SEC_WARN(" Using leap of faith to accept TL file \n");
    if (authVerifyBufferBySigner(authInitSession(secGetLocalAuthContext()), copy.data(), length, context->fileName,
                                 SEC_ROLE_KESP, &verifiedHeader, &plain) != SEC_AUTH_SUCCESS) {
      SEC_ERR("%s: Envelope validation failed\n", kStep);
      context->clear();
      return refuse(kStep, nullptr);
    }
  }
  SecSigner signer;
  TLVTab header;
  std::memset(&signer, 0, sizeof(signer));
  if (authValidateAndGetSigner(data, length, &signer, &header) != SEC_AUTH_SUCCESS) {
    SEC_ERR("Bad TL Data\n");
    context->clear();
    return refuse(kStep, nullptr);
  }
  uint8_t* own = static_cast<uint8_t*>(zprMalloc(length));
  if (own == nullptr) {
    context->clear();
    return refuse(kStep, nullptr);
  }
  std::memcpy(own, data, length);
  {
    TableLock lock;
    replaceDataBuffer(context->dataBuffer, own, length, headerLength);
    context->loader(secMasterTrustTable(), own + headerLength, length - headerLength);
  }
  SEC_DEBUG("TL file verified successfully.\n");
  SEC_INFO("TL file updated.\n");
  return 0;
}
