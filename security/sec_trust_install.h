#pragma once
// Installing trust lists. A list arrives as a signed file, on disk (the copy kept from an
// earlier run, or a file in a session directory) or as bytes just downloaded (the secure
// configuration road). Before its records replace the table's entries it must prove itself:
// once the device trusts a signer, the list's signature is checked against the trusted
// entries; on first contact, when nothing is trusted yet, it is accepted on the strength of the
// signer certificate it carries itself ("leap of faith", logged at warning).
//
// Trust sources: 0 the certificate trust list (file "CTLFile.tlv", signer role 0), 1 the
// identity trust list ("RYVLFile.tlv", signer role 51). Files live in the trust directory,
// "<secure dir>/ctl/": index 0 CTLFile.tlv, 1 CTLFile.bak, 2 RYVLFile.tlv, 3 RYVLFile.bak,
// 4 CFGFile.data; indexes 5 to 9 are the same files of a session directory.
//
// Threading: the table changes under trustListMutex; file copies happen outside it.
// Processing is not re-entrant per source.

#include <cstdint>

#include "security/sec_trust_list.h"

/// The installed list of a source: its bytes (the table's entries point into them), and the
/// length of its signed-file header.
struct SecTrustDataBuffer {
  uint8_t* data;
  uint32_t length;
  uint32_t headerLength;
};

struct SecTrustSourceContext {
  const char* fileName;  // the name the signed file's header must carry
  uint32_t signerRole;
  uint8_t* digest;    // the table's CTL or Ryvl digest
  const char* mainPath;
  const char* backupPath;
  char incomingPath[256];
  SecTrustDataBuffer* dataBuffer;
  bool (*validationRequired)();
  void (*clear)();
  int (*loader)(masterTrustTable* table, const uint8_t* data, unsigned length);
};

enum { SEC_TRUST_FILE_COUNT = 10, SEC_TRUST_PATH_SIZE = 256 };

/// Creates the two trust-list locks when needed, clears both sources, points the contexts at
/// the persistent paths and empties the configured entries: 0, or -1.
int initMasterTrustTable();
int initTrustListFileLock();
/// Builds the five persistent paths from the secure directory and creates the trust directory.
void ctlBuildFileNames();
/// The ten paths, each 256 bytes.
char* const* secGetTrustListFiles();
/// The context of source 0 or 1 (null otherwise).
SecTrustSourceContext* secTrustSourceContext(int source);
/// Points the contexts at the paths of `indexes` (CTL main, CTL backup, Ryvl main, Ryvl backup).
void secSetTrustSourcePaths(int ctlMain, int ctlBackup, int ryvlMain, int ryvlBackup);

/// 0 accepted (installed, or identical to the installed list), 1 refused.
int secProcessTrustFile(const char* path, int source);
/// The same for bytes; they stay the caller's (the source keeps its own copy).
int secProcessTrustData(const uint8_t* data, unsigned length, int source);
/// Installs the file at the context's incoming path with backup and restore: 0, 17 when it
/// could not be installed, or a copy's failure.
int updateMasterCTLTable(SecTrustSourceContext* context, const uint8_t digest[20]);
/// Header length of a list file: 0, 6, 15 or 20.
int getHdrLen(unsigned length, const uint8_t* data, unsigned* headerLength);

void initCtlDataInMasterTrustTable();
void initRyvlDataInMasterTrustTable();
