/*
 * Starts the security library, either from memory or from a secure directory, and holds the state
 * its other parts ask for. Both ways create the mode lock first, then the trust table, then load
 * trust data, the local certificate and the connection layer. They differ on failure: the
 * in-memory start stops at the first failing step, while the directory start logs a bad file,
 * deletes it in most cases and goes on. Only the directory start reads the saved call-agent mode,
 * and secSetCallAgentMode writes it back in the format secParseSecConfig reads.
 */
#include "security/sec_init.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "security/sec_cert_store.h"
#include "security/sec_glue.h"
#include "security/sec_log.h"
#include "security/sec_lsc_crypt.h"
#include "security/sec_trust_install.h"
#include "security/sec_trust_list.h"
#include "security/sec_trust_session.h"
#include "sipstack/common/zpr_mutex.h"

int secConnInit();

namespace {

char DeviceSecureDir[260];
// Filled only by secInitSecurity. After an in-memory start it has no path, so a mode change lasts
// for the process only and the failed file update is logged.
char secConfigFile[260];
// The call-agent mode, encrypted until a file or a caller says otherwise; written under gResLock.
int secRes = 1;
zprMutex_t gResLock = nullptr;
const SecQuilServiceContext* QUILServiceContext = nullptr;

SecLscCryptContext gDefaultDecrypt = {secLscDecryptKey};
SecLscCryptContext gDefaultEncrypt = {secLscEncryptKey};
SecLscCryptContext* secureLscDecryptContext = &gDefaultDecrypt;
SecLscCryptContext* secureLscEncryptContext = &gDefaultEncrypt;

std::vector<zprMutex_t>* mutex_buff = nullptr;
SecThreadIdFunction gThreadId = nullptr;

const uint8_t SEC_CFG_SEC_MODE_TAG = 0;

bool ensureResLock() {
  if (gResLock == nullptr) gResLock = zprCreateMutex("SEC_RES_LOCK");
  if (gResLock == nullptr) {
    SEC_ERR("Fail to create SEC_RES_LOCK\n");
    return false;
  }
  return true;
}

void dropResLock() {
  if (gResLock) zprDestroyMutex(gResLock);
  gResLock = nullptr;
}

// Needs gResLock to exist, so callers run ensureResLock earlier on their path.
void setMode(int mode) {
  zprGetMutex(gResLock);
  secRes = mode;
  zprReleaseMutex(gResLock);
}

// The callbacks OpenSSL before 1.1 needed to run on several threads. OpenSSL 3 locks itself
// and never calls them; they stay as the library's record of what the lock set is for.
[[maybe_unused]] void locking_function(int mode, int index, const char* file, int line) {
  if (mutex_buff == nullptr || index < 0 || static_cast<size_t>(index) >= mutex_buff->size()) return;
  // Bits 1 and 2 are OpenSSL's lock and unlock flags. Its read and write flags are ignored,
  // because these mutexes are exclusive either way.
  if (mode & 1) zprGetMutex((*mutex_buff)[static_cast<size_t>(index)]);
  else if (mode & 2) zprReleaseMutex((*mutex_buff)[static_cast<size_t>(index)]);
  else SEC_DEBUG("locking_function: Invalid mode = %d, file = %s, line = %d", mode, file, line);
}

// An absent file resets the mode to 1, but an unreadable or malformed one, or one with no mode
// record, leaves the current mode in force.
void loadSecConfig() {
  if (zprAccess(secConfigFile, 0) != 0) {
    setMode(1);
    return;
  }
  SecFileBuffer file = {nullptr, 0};
  if (secLoadFile(secConfigFile, &file) != 0) {
    SEC_ERR("Failed to read security config file\n");
    return;
  }
  int mode = 0;
  if (secParseSecConfig(file.buffer, file.length, &mode) == 1) setMode(mode);
  secFreeFile(&file);
}

}  // namespace

// Walks the records and steps over unknown tags by their length. For 00 04 00 01 00 00 00 the size
// is 4, exactly the bytes left after the header, so the value is 1 and the walk ends at 7. The
// caller's mode is written only when the result is 1, so a bad record after a good one changes
// nothing.
int secParseSecConfig(const uint8_t* data, uint32_t length, int* mode) {
  if (data == nullptr && length != 0) return -1;
  bool found = false;
  int value = 0;
  uint32_t pos = 0;
  while (pos < length) {
    if (length - pos < 3) {
      SEC_ERR("Invalid config file format\n");
      return -1;
    }
    const uint8_t tag = data[pos];
    const uint32_t size = data[pos + 1] | (data[pos + 2] << 8);
    // The check above leaves at least 3 bytes, so this subtraction cannot wrap, whereas adding the
    // size to the position could.
    if (size > length - pos - 3) {
      SEC_ERR("Invalid config file format\n");
      return -1;
    }
    const uint8_t* v = data + pos + 3;
    if (tag == SEC_CFG_SEC_MODE_TAG) {
      if (size != 4) {
        SEC_ERR("Unexpected len(%d) for SEC_CFG_SEC_MODE_TAG\n", static_cast<int>(size));
        return -1;
      }
      // The top byte is widened to unsigned first, since shifting 0x80 or more into the sign bit
      // of an int is not portable. FF FF FF FF reads as -1.
      value = static_cast<int>(v[0] | (v[1] << 8) | (v[2] << 16) | (static_cast<uint32_t>(v[3]) << 24));
      found = true;
    }
    pos += 3 + size;
  }
  if (!found) return 0;
  if (mode) *mode = value;
  return 1;
}

int initTrustListMutex() {
  if (trustListMutex == nullptr) trustListMutex = zprCreateMutex("TRUST_LIST_LOCK");
  if (trustListMutex == nullptr) {
    SEC_ERR("Failure creating trust list mutex\n");
    return -1;
  }
  return 0;
}

const char* secGetDeviceSecureDir() { return DeviceSecureDir; }

int secInitSecurityLoadHelper(const SecLoadHelper* loadHelper) {
  if (loadHelper == nullptr) {
    SEC_ERR("NULL value specified for loadHelper.\n");
    return -1;
  }
  // Refuses a length without data before any lock or table is created.
  if ((loadHelper->trustLength && !loadHelper->trustData) ||
      (loadHelper->lscCertificateLength && !loadHelper->lscCertificate) ||
      (loadHelper->lscKeyLength && !loadHelper->lscKey)) {
    SEC_ERR("NULL value specified for loadHelper member with size value != 0.\n");
    return -1;
  }
  if (!ensureResLock()) return -1;
  const char* failure = nullptr;
  // The chain stops at the first failure, so one message is logged and later steps do not run. The
  // table comes first because the trust data is processed after it.
  if (initMasterTrustTable() != 0) {
    failure = "Could not initialize Master Trust Table";
  } else if (loadHelper->trustLength != 0 &&
             secProcessTrustData(loadHelper->trustData, loadHelper->trustLength, 0) != 0) {
    failure = "A failure occurred processing CTL data returned by client.\n";
  } else if (secInitializeCertificateStorage(loadHelper->lscCertificate, loadHelper->lscCertificateLength,
                                             loadHelper->lscKey, loadHelper->lscKeyLength,
                                             secGetSecureLscDecryptContext()) != 0) {
    // The host keeps the key as the encrypt context left it, so it is decrypted on the way in.
    failure = "Could not initialize local certificate storage.\n";
  } else if (secConnInit() != 0) {
    failure = "A failure occurred in secConnInit().\n";
  }
  if (failure != nullptr) {
    SEC_ERR("%s", failure);
    // With the lock gone, secGetCallAgentMode reads the mode directly, and a later start creates
    // the lock anew.
    dropResLock();
    return -1;
  }
  return 0;
}

int secInitSecurity(const char* secureDirectory) {
  if (!ensureResLock()) return -1;
  if (secureDirectory != nullptr && secureDirectory[0] != '\0') {
    std::snprintf(DeviceSecureDir, sizeof(DeviceSecureDir), "%s", secureDirectory);
    // The 8 is the length of "/sec.cfg", and the strict comparison leaves room for the terminator:
    // a directory of 251 characters just fits in 260. A longer one leaves the earlier path in
    // place.
    if (std::strlen(secureDirectory) + 8 < sizeof(secConfigFile)) {
      std::snprintf(secConfigFile, sizeof(secConfigFile), "%s/sec.cfg", secureDirectory);
    } else {
      SEC_ERR("[%s] Insufficient buffer space available for sec config file directory string.\n",
              "Setup Secure Directory");
    }
  }
  ctlBuildFileNames();
  if (initMasterTrustTable() != 0) {
    SEC_ERR("Could not initialize Master Trust Table");
    return -1;
  }
  // Entries 0 and 1 are the certificate trust list and its backup, 2 and 3 the identity trust list
  // and its backup, and 4 the configuration trust items.
  char* const* files = secGetTrustListFiles();
  // Certificate trust list, then its backup when the list itself is missing.
  if (zprAccess(files[0], 0) == 0) {
    if (secProcessTrustFile(files[0], 0) != 0) {
      SEC_ERR("Could not load CTL File from persistent memory.\n");
      zprDeleteFile(files[0]);
    }
  } else if (zprAccess(files[1], 0) == 0) {
    if (secProcessTrustFile(files[1], 0) != 0) {
      SEC_ERR("Could not load CTL File from persistent memory.\n");
      zprDeleteFile(files[1]);
    }
  }
  // Identity trust list: a backup, once read, is always deleted.
  if (zprAccess(files[2], 0) == 0) {
    if (secProcessTrustFile(files[2], 1) != 0) {
      SEC_ERR("Could not load RYVL File from persistent memory.\n");
      zprDeleteFile(files[2]);
    }
  } else if (zprAccess(files[3], 0) == 0) {
    if (secProcessTrustFile(files[3], 1) != 0) SEC_ERR("Could not load RYVL File from persistent memory.\n");
    zprDeleteFile(files[3]);
  }
  if (secReadConfigTLItems(files[4]) != 0) {
    SEC_ERR("Could not load configuration trust items from persistent memory.\n");
    zprDeleteFile(files[4]);
  }
  // Failures from here on do not change the result: the library comes up without local
  // certificates and still returns 0.
  if (secCertificateInitialize() != 0) SEC_ERR("Could not load local certificates.\n");
  secConnInit();
  loadSecConfig();
  return 0;
}

// A repeated call keeps the existing locks and only replaces the thread function.
int secInitSecurityLibraryLock(SecThreadIdFunction threadId) {
  if (threadId == nullptr) {
    SEC_ERR("init sec lib lock: NULL context id fun\n");
    return -1;
  }
  if (mutex_buff == nullptr) {
    auto* locks = new (std::nothrow) std::vector<zprMutex_t>();
    if (locks == nullptr) {
      SEC_ERR("init sec lib lock: could not allocate memory\n");
      return -1;
    }
    // A fixed 1 since OpenSSL 1.1, so the set then holds a single mutex.
    const int count = CRYPTO_num_locks();
    for (int i = 0; i < count; ++i) {
      zprMutex_t m = zprCreateMutex("SEC_THREAD_LOCK");
      // All or nothing: the mutexes made so far are destroyed, and mutex_buff is set only once the
      // set is complete, so secSecurityLibraryLocked does not report a partial one.
      if (m == nullptr) {
        for (zprMutex_t made : *locks) zprDestroyMutex(made);
        delete locks;
        SEC_ERR("init sec lib lock: could not allocate memory\n");
        return -1;
      }
      locks->push_back(m);
    }
    mutex_buff = locks;
  }
  gThreadId = threadId;
  return 0;
}

int secClearSecurityLibraryLock() {
  if (mutex_buff == nullptr) {
    SEC_ERR("clear sec lib lock: NULL mutex buff\n");
    return -1;
  }
  gThreadId = nullptr;
  for (zprMutex_t m : *mutex_buff) zprDestroyMutex(m);
  delete mutex_buff;
  mutex_buff = nullptr;
  return 0;
}

bool secSecurityLibraryLocked() { return mutex_buff != nullptr; }

int secGetCallAgentMode() {
  // Before any start-up there is no lock yet, so the default is read directly.
  if (gResLock == nullptr) return secRes;
  zprGetMutex(gResLock);
  const int mode = secRes;
  zprReleaseMutex(gResLock);
  return mode;
}

int secSetCallAgentMode(int mode) {
  if (mode == 2) return 0;
  if (!ensureResLock()) return 0;
  // Memory changes before the file, so the new mode holds for this process even when the write
  // below fails.
  setMode(mode);
  const uint8_t record[7] = {SEC_CFG_SEC_MODE_TAG, 4, 0, static_cast<uint8_t>(mode & 0xFF),
                             static_cast<uint8_t>((mode >> 8) & 0xFF), static_cast<uint8_t>((mode >> 16) & 0xFF),
                             static_cast<uint8_t>((static_cast<unsigned>(mode) >> 24) & 0xFF)};
  FILE* file = zprOpenFile(secConfigFile, "wb");
  if (file == nullptr) {
    SEC_ERR("Failed to update security config file\n");
    return 0;
  }
  if (zprWriteFile(record, 1, sizeof(record), file) != sizeof(record)) SEC_ERR("Failed to update security config file\n");
  zprCloseFile(file);
  zprProtectFile(secConfigFile);
  return 0;
}

// Keeps the pointer only, so the context must outlive its use; null removes it.
void secSetQUILServiceContext(const SecQuilServiceContext* context) { QUILServiceContext = context; }

const SecQuilServiceContext* secGetQUILServiceCtx() { return QUILServiceContext; }

// The context is kept by pointer and must stay alive. Register it before
// secInitSecurityLoadHelper, which decrypts the host's key with whichever context is in force
// then.
SecLscCryptContext* secInitSecureLscDecrypt(SecLscCryptContext* context) {
  if (context != nullptr) secureLscDecryptContext = context;
  return secureLscDecryptContext;
}

SecLscCryptContext* secGetSecureLscDecryptContext() { return secureLscDecryptContext; }

SecLscCryptContext* secInitSecureLscEncrypt(SecLscCryptContext* context) {
  if (context != nullptr) secureLscEncryptContext = context;
  return secureLscEncryptContext;
}

SecLscCryptContext* secGetSecureLscEncryptContext() { return secureLscEncryptContext; }
