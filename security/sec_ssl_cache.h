#pragma once
// The TLS session cache: at most 8 sessions, newest first, keyed by "host:port" (or a name the
// caller gives), each kept as its i2d_SSL_SESSION bytes with the protocol version, session id
// and master key it was saved with. An entry expires its time-to-live after it was saved
// (reuse does not extend it). Deleting an entry wipes its key material.
//
// Every operation runs under "SEC_SESS_CACHE_LOCK"; an entry found by a lookup is used before
// the lock is released.

#include <openssl/ssl.h>

#include <cstdint>
#include <vector>

struct SecSessionCacheEntry {
  char cacheKey[65];
  int protocolVersion;
  uint8_t sessionId[32];
  int sessionIdLength;
  uint8_t masterKey[48];
  int masterKeyLength;
  int reuseCount;
  long expirySeconds;
  long expiryMicroseconds;
  std::vector<uint8_t> session;  // i2d_SSL_SESSION
};

enum { SEC_SESSION_CACHE_SIZE = 8, SEC_SESSION_TTL_MAX = 3600 };

/// Creates the lock and empties the cache: 0, or -1.
int secSessionCacheInit();
/// Offers the cached session of `key` to `ssl`: 0 (offered or nothing to offer), -1 when the
/// session cannot be set (the set-up then fails).
int secSessionCacheOffer(SSL* ssl, const char* key);
/// Saves the session of a completed handshake, or counts a reuse of the same session.
void secSessionCacheSave(SSL* ssl, const char* key);
/// Empties the cache and sets the time-to-live (at most 3,600 s; <= 0 switches reuse off);
/// returns the time-to-live now in force.
int secSSLSetSessionReuseTimeout(int seconds);
int secSSLGetSessionReuseTimeout();
/// The reuse count of `key`'s entry, 0 when none.
int secGetReuseStatus(const char* key);
/// A copy of `key`'s entry: true when there is one.
bool getSessStructFromList(const char* key, SecSessionCacheEntry* out);
/// Number of entries.
int secSessionCacheSize();
