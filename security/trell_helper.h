#pragma once
// The record through which the Trell enrolment library reaches the platform: connections,
// private-key operations, the device's certificates and the storage of a new LSC. The security
// library's defaults come from secGetDefaultTrellContext; a caller may replace members (the
// configuration retriever stores the LSC through the host's storage helper).

#include <cstdint>

#include "security/sec_conn.h"
#include "security/sec_types.h"

struct TrellHelperContext {
  /// The LSC changed: the new certificate and key files (both empty: deleted).
  int (*lscUpdated)(const char* certificatePath, const char* keyPath);
  /// Connects with connection type 1 (Trell): a descriptor, or -1.
  int (*connectServer)(TrellServerEntry* entry, int type);
  SecCryptDataFunction encryptData;
  SecCryptDataFunction decryptData;
  /// Bytes sent, negative on error.
  int (*sendData)(int descriptor, const uint8_t* bytes, int length);
  /// Bytes read, 0 when the peer closed, negative on error (-1 with errno EAGAIN: none yet).
  int (*receiveData)(int descriptor, uint8_t* buffer, int length);
  int (*closeConnection)(int descriptor);
  /// Certificate kind 0 (MIC) or 1 (LSC) into a new buffer the caller frees: -1 on failure.
  int (*getCertificate)(int kind, SecBuffer* certificate);
  /// Stores a new LSC (key as the LSC encrypt context left it; both null/0: delete): 0 on success.
  int (*lscStore)(const uint8_t* certificate, int certificateLength, const uint8_t* key, int keyLength,
                  void* userData);
  /// Loads the LSC again after a change.
  int (*lscLoad)(void* userData, const char* keyPath);
  char secureDir[260];
  void* userData;
};

/// The security library's default context, refilled on each call (the secure directory in force
/// is copied each time).
TrellHelperContext* secGetDefaultTrellContext();
