// Helpers shared by the Kz30 tests: seeded random blocks, a print-hook capture and
// response measurements.
#pragma once

#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

#include "plugins/audio/external/audio-kz30/src/common/kz30_print.h"

namespace kz30test {

// Uniform values in [-amplitude, amplitude] from a fixed seed.
std::vector<float> randomFloats(std::size_t count, unsigned seed, float amplitude = 1.0f);

// Response of a real FIR at frequency f (Hz, 48 kHz), in dB relative to its DC response.
double responseDb(const float* taps, int count, double f, int stride = 1);

// Captures every line printed through the library's hook while alive.
class PrintCapture {
 public:
    PrintCapture();
    ~PrintCapture();
    PrintCapture(const PrintCapture&) = delete;
    PrintCapture& operator=(const PrintCapture&) = delete;
    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }

 private:
    static void hook(kz30::PrintStream stream, const char* text, void* user);
    std::string out_;
    std::string err_;
};

// True when every value is finite.
bool allFinite(const float* values, std::size_t count);

}  // namespace kz30test
