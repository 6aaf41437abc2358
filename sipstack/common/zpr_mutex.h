#pragma once
// Named mutexes of the portability layer (plain, non-recursive).
// Results: 0 success, 1 failure (errno EINVAL for a missing record).

#include <pthread.h>

#include <cstdint>

typedef struct {
  const char* name;  // the caller's string, not copied
  uint16_t id;       // 1, 2, ... ; 0 once destroyed
  pthread_mutex_t lock;
} zpr_mutex_handle_rec_t;

typedef zpr_mutex_handle_rec_t* zprMutex_t;

zprMutex_t zprCreateMutex(const char* name);
int zprGetMutex(zprMutex_t mutex);
int zprReleaseMutex(zprMutex_t mutex);
int zprDestroyMutex(zprMutex_t mutex);
