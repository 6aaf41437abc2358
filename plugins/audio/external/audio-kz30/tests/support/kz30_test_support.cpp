/*
 * Gives the kz30 tests seeded random input, filter levels, captured prints and a finiteness check.
 */
#include "plugins/audio/external/audio-kz30/tests/support/kz30_test_support.h"

namespace kz30test {

std::vector<float> randomFloats(std::size_t count, unsigned seed, float amplitude) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-amplitude, amplitude);
    std::vector<float> v(count);
    for (auto& x : v) {
        x = dist(rng);
    }
    return v;
}

// Level at f Hz relative to DC, for taps running at 48 kHz. A stride above 1 picks one filter out
// of interleaved taps. The taps must not sum to zero, because that sum is the divisor.
double responseDb(const float* taps, int count, double f, int stride) {
    std::complex<double> at(0, 0), dc(0, 0);
    for (int t = 0; t < count; ++t) {
        double v = taps[t * stride];
        at += v * std::polar(1.0, -2.0 * M_PI * f / 48000.0 * t);
        dc += v;
    }
    return 20.0 * std::log10(std::abs(at) / std::abs(dc));
}

// The hook holds this address until the destructor clears it, so captures must not overlap.
PrintCapture::PrintCapture() { kz30::setPrintHook(&PrintCapture::hook, this); }
PrintCapture::~PrintCapture() { kz30::setPrintHook(nullptr, nullptr); }

void PrintCapture::hook(kz30::PrintStream stream, const char* text, void* user) {
    auto* self = static_cast<PrintCapture*>(user);
    (stream == kz30::PrintStream::Out ? self->out_ : self->err_) += text;
}

// An empty range counts as finite.
bool allFinite(const float* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace kz30test
