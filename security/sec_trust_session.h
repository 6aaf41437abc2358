#pragma once
// Configured certificates and trust-list sessions.
//
// Up to three certificates configured on the device (role 5, the branch-survivable server)
// join the trust table as its third group of entries; unlike list entries they own copies of
// their bytes. They are kept in "CFGFile.data" so that they survive a restart: a sequence of
// records, each a 32-bit length in the machine's byte order and that many bytes of one DER
// certificate (a record over 2,048 bytes is damage). The file is written under
// trustListFileLock and protected (0600) after each write.
//
// A session switches the trust lists for a while to a session directory and back to the
// persistent files, which secEndSecuritySession reloads.
//
// Lock order: where both are held, trustListFileLock before trustListMutex.

#include <cstdint>

/// 0 stored (or already present), 1 failure, 5 role other than 5.
int secAddConfigEntry(int role, const uint8_t* certificate, int length);
/// 0 added, 1 failure (unreadable certificate, three entries already), 7 identical one present.
int secUpdateConfigList(int role, const uint8_t* certificate, int length);
/// Appends one record: 0, or -1 when the file does not open.
int secStoreConfigTLItem(const char* path, const uint8_t* certificate, int length);
/// Re-reads the configured entries from `path` (a missing file is fine); a damaged file is
/// rewritten from the entries that were read. 0, or -1 for no path.
int secReadConfigTLItems(const char* path);
int secClearConfigTable();
/// Clears the configured entries and deletes the file in use.
int secClearConfigEntries();
/// Clears both lists and the configured entries and deletes their files.
int secClearTrustList();

/// Switches to `directory`: mode 1 reloads the lists there (from the persistent files when the
/// session has none); any other mode copies the persistent files there without reloading.
/// 0, or -1 for no directory.
int secStartSecuritySession(const char* directory, int mode);
/// Deletes the session files, returns to the persistent paths and reloads everything; the
/// result of reading the configured certificates.
int secEndSecuritySession();

/// Points the configured-certificate file at index 4 (persistent) or 9 (session).
void secSetConfigFileIndex(int index);
/// The configured-certificate file in use.
const char* secConfigFilePath();
