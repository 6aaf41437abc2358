#include "security/sec_ssl_cache.h"

#include <openssl/crypto.h>
#include <sys/time.h>

#include <cstring>
#include <list>

#include "security/sec_log.h"
#include "sipstack/common/zpr_mutex.h"

namespace {

zprMutex_t gCacheLock = nullptr;
std::list<SecSessionCacheEntry> gCache;  // newest first
int sessionCacheTTL = SEC_SESSION_TTL_MAX;

struct Hold {
  Hold() { zprGetMutex(gCacheLock); }
  ~Hold() { zprReleaseMutex(gCacheLock); }
};

void wipe(SecSessionCacheEntry& entry) {
  OPENSSL_cleanse(entry.sessionId, sizeof(entry.sessionId));
  OPENSSL_cleanse(entry.masterKey, sizeof(entry.masterKey));
  if (!entry.session.empty()) OPENSSL_cleanse(entry.session.data(), entry.session.size());
}

void erase(std::list<SecSessionCacheEntry>::iterator it) {
  wipe(*it);
  gCache.erase(it);
}

std::list<SecSessionCacheEntry>::iterator find(const char* key) {
  for (auto it = gCache.begin(); it != gCache.end(); ++it)
    if (std::strncmp(it->cacheKey, key, 64) == 0) return it;
  return gCache.end();
}

void clearAll() {
  while (!gCache.empty()) erase(gCache.begin());
}

}  // namespace

int secSessionCacheInit() {
  if (gCacheLock == nullptr) gCacheLock = zprCreateMutex("SEC_SESS_CACHE_LOCK");
  if (gCacheLock == nullptr) return -1;
  Hold hold;
  clearAll();
  return 0;
}

int secSessionCacheOffer(SSL* ssl, const char* key) {
  if (gCacheLock == nullptr || key == nullptr || key[0] == '\0') return 0;
  Hold hold;
  auto it = find(key);
  if (it == gCache.end()) return 0;
  struct timeval now;
  gettimeofday(&now, nullptr);
  if (it->expirySeconds < now.tv_sec) {
    SEC_INFO("Sec SSL Connection - cached session expired");
    erase(it);
    return 0;
  }
  SEC_INFO("Sec SSL - session reused from cache");
  const unsigned char* p = it->session.data();
  SSL_SESSION* session = d2i_SSL_SESSION(nullptr, &p, static_cast<long>(it->session.size()));
  if (session == nullptr) {
    SEC_ERR("Sec SSL Connection - Session cannot be created.");
    return -1;
  }
  // A session of a suite this connection does not offer (the call-agent mode changed since)
  // would be refused by the connection itself.
  const SSL_CIPHER* cipher = SSL_SESSION_get0_cipher(session);
  STACK_OF(SSL_CIPHER)* offered = SSL_get_ciphers(ssl);
  bool usable = false;
  for (int i = 0; cipher && offered && i < sk_SSL_CIPHER_num(offered); ++i)
    if (SSL_CIPHER_get_id(sk_SSL_CIPHER_value(offered, i)) == SSL_CIPHER_get_id(cipher)) usable = true;
  if (!usable) {
    SEC_INFO("Sec SSL Connection - cached session uses a suite not offered now; not reused");
    SSL_SESSION_free(session);
    erase(it);
    return 0;
  }
  const int set = SSL_set_session(ssl, session);
  SSL_SESSION_free(session);
  if (set != 1) {
    SEC_ERR("Sec SSL Connection - Set Session failed");
    return -1;
  }
  SEC_INFO("Attempt to reuse previous session");
  return 0;
}

void secSessionCacheSave(SSL* ssl, const char* key) {
  SEC_DEBUG("Sec SSL Conn - attempting to save session in cache.");
  if (gCacheLock == nullptr) return;
  SSL_SESSION* session = SSL_get1_session(ssl);
  if (session == nullptr) return;
  unsigned idLength = 0;
  const unsigned char* id = SSL_SESSION_get_id(session, &idLength);
  if (idLength == 0) {
    SEC_DEBUG("Sec SSL Conn - Server does not support session reuse");
    SSL_SESSION_free(session);
    return;
  }
  SecSessionCacheEntry entry;
  std::memset(entry.cacheKey, 0, sizeof(entry.cacheKey));
  entry.protocolVersion = SSL_SESSION_get_protocol_version(session);
  entry.sessionIdLength = static_cast<int>(idLength < sizeof(entry.sessionId) ? idLength : sizeof(entry.sessionId));
  std::memcpy(entry.sessionId, id, static_cast<size_t>(entry.sessionIdLength));
  entry.masterKeyLength = static_cast<int>(SSL_SESSION_get_master_key(session, entry.masterKey, sizeof(entry.masterKey)));
  entry.reuseCount = 0;
  const int derLength = i2d_SSL_SESSION(session, nullptr);
  if (derLength > 0) {
    entry.session.resize(static_cast<size_t>(derLength));
    unsigned char* p = entry.session.data();
    i2d_SSL_SESSION(session, &p);
  }
  SSL_SESSION_free(session);

  Hold hold;
  auto it = find(key ? key : "");
  if (it != gCache.end()) {
    if (it->protocolVersion == entry.protocolVersion && it->masterKeyLength == entry.masterKeyLength &&
        std::memcmp(it->masterKey, entry.masterKey, static_cast<size_t>(entry.masterKeyLength)) == 0 &&
        it->sessionIdLength == entry.sessionIdLength &&
        std::memcmp(it->sessionId, entry.sessionId, static_cast<size_t>(entry.sessionIdLength)) == 0) {
      SEC_INFO("Sec SSL session cache is used.");
      ++it->reuseCount;
      wipe(entry);
      return;
    }
    SEC_INFO("Sec SSL proposed cached session not used");
    erase(it);
  }
  if (key == nullptr || key[0] == '\0' || sessionCacheTTL <= 0 || entry.session.empty()) {
    SEC_INFO("Sec SSL Conn - did not save session. cache failure.");
    wipe(entry);
    return;
  }
  std::snprintf(entry.cacheKey, sizeof(entry.cacheKey), "%.64s", key);
  struct timeval now;
  gettimeofday(&now, nullptr);
  entry.expirySeconds = now.tv_sec + sessionCacheTTL;
  entry.expiryMicroseconds = now.tv_usec;
  if (gCache.size() >= SEC_SESSION_CACHE_SIZE) {
    SEC_DEBUG("Sec SSL Conn - cache full, dropping the oldest session (%s)", gCache.back().cacheKey);
    erase(std::prev(gCache.end()));
  }
  gCache.push_front(std::move(entry));
  SEC_INFO("Sec SSL Conn - Session Added to cache.");
}

int secSSLSetSessionReuseTimeout(int seconds) {
  if (gCacheLock == nullptr) gCacheLock = zprCreateMutex("SEC_SESS_CACHE_LOCK");
  Hold hold;
  clearAll();
  if (seconds <= 0) {
    sessionCacheTTL = 0;
    SEC_INFO("session reuse cache cleared and disabled");
  } else {
    sessionCacheTTL = seconds < SEC_SESSION_TTL_MAX ? seconds : SEC_SESSION_TTL_MAX;
    SEC_INFO("session reuse cache cleared and ttl set to %dmin %dsec", sessionCacheTTL / 60, sessionCacheTTL % 60);
  }
  return sessionCacheTTL;
}

int secSSLGetSessionReuseTimeout() { return sessionCacheTTL; }

int secGetReuseStatus(const char* key) {
  if (gCacheLock == nullptr || key == nullptr) return 0;
  Hold hold;
  auto it = find(key);
  return it == gCache.end() ? 0 : it->reuseCount;
}

bool getSessStructFromList(const char* key, SecSessionCacheEntry* out) {
  if (gCacheLock == nullptr || key == nullptr || out == nullptr) return false;
  Hold hold;
  auto it = find(key);
  if (it == gCache.end()) return false;
  *out = *it;
  return true;
}

int secSessionCacheSize() {
  if (gCacheLock == nullptr) return 0;
  Hold hold;
  return static_cast<int>(gCache.size());
}
