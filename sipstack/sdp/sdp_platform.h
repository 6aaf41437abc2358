// What the SDP library uses of the SIP stack platform: allocator, bounded string copy,
// case-insensitive compares and the stack's debug log.
#ifndef SIPSTACK_SDP_SDP_PLATFORM_H
#define SIPSTACK_SDP_SDP_PLATFORM_H

#include <cstddef>

void *zpr_calloc(size_t count, size_t size);
void *zpr_malloc(size_t size);
void zpr_free(void *mem);
char *zpr_strdup(const char *str);
int zpr_strncasecmp(const char *s1, const char *s2, size_t len);
unsigned long sstrncpy(char *dst, const char *src, unsigned long max);
int buginf(const char *format, ...) __attribute__((format(printf, 1, 2)));
void buginf_msg(const char *str);

#endif
