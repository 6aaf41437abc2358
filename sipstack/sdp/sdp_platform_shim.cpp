// Stand-in for the SIP stack platform's allocator, string helpers and debug log until that
// layer is merged; same names and contracts.
#include "sipstack/sdp/sdp_platform.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/logging/NUVLog.h"

namespace {
// Backs the allocation and string calls with the C library and sends both log functions to one
// logger, whose handle is fetched on first use and kept.
NUVLoggerHandle stackLogger() {
    static NUVLoggerHandle h = NUVLogger_getLogger("nuv.sip-call-control");
    return h;
}
}  // namespace

void *zpr_calloc(size_t count, size_t size) { return calloc(count, size); }
void *zpr_malloc(size_t size) { return malloc(size); }
void zpr_free(void *mem) { free(mem); }
// An empty string gives null just as a null one does, so null does not by itself mean that memory
// ran out.
char *zpr_strdup(const char *str) {
    if (str == nullptr || *str == '\0') return nullptr;
    size_t n = strlen(str) + 1;
    char *p = static_cast<char *>(malloc(n));
    if (p) memcpy(p, str, n);
    return p;
}
int zpr_strncasecmp(const char *s1, const char *s2, size_t len) { return strncasecmp(s1, s2, len); }
// Terminates dst whenever max is above 0 and returns the characters copied, not the source length:
// "abcdef" with max 4 stores "abc" and returns 3.
unsigned long sstrncpy(char *dst, const char *src, unsigned long max) {
    if (dst == nullptr || max == 0) return 0;
    if (src == nullptr) { *dst = '\0'; return 0; }
    unsigned long i = 0;
    for (; i + 1 < max && src[i] != '\0'; ++i) dst[i] = src[i];
    dst[i] = '\0';
    return i;
}
int buginf(const char *format, ...) {
    char buf[1025];
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    if (n <= 0) return n;
    NUVLog(stackLogger(), 5, __FILE__, __LINE__, __func__, buf);
    return n;
}
void buginf_msg(const char *str) {
    if (str == nullptr) return;
    char buf[1025];
    size_t len = strlen(str);
    // Splits long text instead of cutting it: 2,500 characters go out as 1,024, 1,024 and 452. An
    // empty string logs nothing.
    for (size_t off = 0; off < len; off += 1024) {
        size_t n = len - off < 1024 ? len - off : 1024;
        memcpy(buf, str + off, n);
        buf[n] = '\0';
        NUVLog(stackLogger(), 5, __FILE__, __LINE__, __func__, buf);
    }
}
