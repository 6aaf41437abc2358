// The bounded writer every builder appends with. Building a description is a few dozen short
// pieces ("a=%s:%u %s/%u"); formatting them directly rather than through vsnprintf's stream
// machinery makes the builder several times faster, with the same bytes in the buffer.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "sipstack/sdp/sdp_private.h"

namespace {

// Accumulates the text: writes what fits before the last byte of the room, counts it all.
class BoundedText {
public:
    BoundedText(char *out, size_t room) : out_(out), room_(room) {}
    void put(const char *s, size_t n) {
        if (length_ + 1 < room_) {
            const size_t fits = room_ - 1 - length_;
            memcpy(out_ + length_, s, n < fits ? n : fits);
        }
        length_ += n;
    }
    void put(char c) { put(&c, 1); }
    void put_unsigned(unsigned long long v, bool negative) {
        char digits[24];
        char *p = digits + sizeof digits;
        do {
            *--p = (char)('0' + v % 10);
            v /= 10;
        } while (v != 0);
        if (negative) *--p = '-';
        put(p, (size_t)(digits + sizeof digits - p));
    }
    // Terminates the text where it was cut or ends; vsnprintf's result.
    int finish() {
        if (room_ != 0) out_[length_ < room_ ? length_ : room_ - 1] = '\0';
        return length_ > (size_t)INT_MAX ? -1 : (int)length_;
    }

private:
    char *out_;
    size_t room_;
    size_t length_ = 0;
};

}  // namespace

int sdp_vformat(char *out, size_t room, const char *fmt, va_list ap) {
    va_list whole;
    va_copy(whole, ap);
    BoundedText text(out, room);
    for (const char *f = fmt; *f != '\0';) {
        if (*f != '%') {
            const char *run = f;
            while (*f != '\0' && *f != '%') ++f;
            text.put(run, (size_t)(f - run));
            continue;
        }
        ++f;
        if (f[0] == 's') {
            const char *s = va_arg(ap, const char *);
            if (s == nullptr) s = "(null)";
            text.put(s, strlen(s));
            ++f;
        } else if (f[0] == 'u') {
            text.put_unsigned(va_arg(ap, unsigned int), false);
            ++f;
        } else if (f[0] == 'd') {
            const int v = va_arg(ap, int);
            text.put_unsigned(v < 0 ? 0ull - (unsigned long long)v : (unsigned long long)v, v < 0);
            ++f;
        } else if (f[0] == '.' && f[1] == '*' && f[2] == 's') {
            const int precision = va_arg(ap, int);
            const char *s = va_arg(ap, const char *);
            if (s == nullptr) s = "(null)";
            text.put(s, precision < 0 ? strlen(s) : strnlen(s, (size_t)precision));
            f += 3;
        } else if (f[0] == '%') {
            text.put('%');
            ++f;
        } else {
            // A conversion we do not write ourselves: the whole text goes to vsnprintf.
            const int n = vsnprintf(out, room, fmt, whole);
            va_end(whole);
            return n;
        }
    }
    va_end(whole);
    return text.finish();
}

bool sdp_append(sdp_description_t *sdp_p, char **bufp, char *end, const char *fmt, ...) {
    char *p = *bufp;
    if (p >= end) {
        sdp_p->build_overflow = true;
        return false;
    }
    size_t room = (size_t)(end - p);
    va_list ap;
    va_start(ap, fmt);
    int n = sdp_vformat(p, room, fmt, ap);
    va_end(ap);
    if (n < 0) {
        *p = '\0';
        sdp_p->build_overflow = true;
        return false;
    }
    if ((size_t)n >= room) {
        // Cut: the buffer stays terminated, the cursor stops at the terminator.
        *bufp = end - 1;
        sdp_p->build_overflow = true;
        return false;
    }
    *bufp = p + n;
    return true;
}

int sdp_buginf(const char *fmt, ...) {
    const int saved_errno = errno;
    char line[ZPR_LOG_LINE_SIZE];
    va_list ap;
    va_start(ap, fmt);
    const int n = sdp_vformat(line, sizeof line, fmt, ap);
    va_end(ap);
    if (n > 0) buginf_msg(line);
    errno = saved_errno;
    return n;
}
