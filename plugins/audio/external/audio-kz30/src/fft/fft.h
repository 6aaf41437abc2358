// The transforms under the sub-band filter bank.
//
// A 768-point real transform is one 384-point complex transform (Good-Thomas, 384 = 3 x 128,
// no twiddles between the factors: three 128-point radix-2 transforms and 128 three-point
// DFTs) plus one pass that splits the even and odd halves. Nothing is normalised: the
// forward transform is X[k] = sum x[n] e^{-i 2 pi k n / 768}, the inverse returns 768 times
// the exact inverse.
//
// Layout of a real spectrum (a sub-band frame): 384 complex bins, interleaved (re, im),
// bin 0 (DC) real part in element 0 and element 1 zero; the Nyquist bin is not stored.
//
// Tables are built once per process, on first use, and only read afterwards, so any number
// of threads may transform at the same time. Nothing allocates.
#pragma once

namespace kz30 {

constexpr int kFftReal = 768;
constexpr int kFftComplex = 384;

// Builds the twiddle and index tables (once; later calls do nothing).
void fft_init();

// tw768_real[i] = 0.5 cos(2 pi i / 768), i < 384.
const float* fft_tw768_real();

// 768 real samples in `buffer` become the real spectrum in place; `scratch` is 768 floats of
// work space. Returns the Nyquist value. Any n other than 768 is refused: an error line goes
// to the print hook, the buffer is left as it was and 0 is returned.
float realfft_process(float* buffer, float* scratch, int n);

// The real spectrum in `buffer` (with the Nyquist value passed apart; element 1 counts as
// the negated Nyquist bin on top of it) becomes 768 real samples, 768 times the exact
// inverse. Returns false, with an error line and the buffer untouched, when n is not 768.
bool realIfft_process(float* buffer, float* scratch, float nyquist, int n);

// Forward 384-point complex DFT in place (unnormalised); `scratch` holds 768 floats.
void gt384(float* data, float* scratch);

// Radix-2 decimation-in-frequency transform of n complex values (n a power of two up to
// 2048): all stages in place in `source`, then the bit-reversed copy into `destination`,
// which receives the natural-order result.
void complete_fft(int n, float* source, float* destination);

// table[i] = 0.5 cos(2 pi i / c) for i < c/2.
void tw_gen_realfft(float* table, int c);

// Generic real forward transform of size c on a complex transform of c/2 points; the
// result is read from the scratch when flag is non-zero, else from the buffer. Returns the
// Nyquist value. The system uses c = 768 with gt384 and flag 0.
using ComplexTransform = void (*)(float* data, float* scratch);
float gt_real(int c, float* buffer, float* scratch, const float* tw, ComplexTransform transform,
              int flag);
// Generic real inverse of size c, c times the exact inverse.
void gt_real_inv_noDivide(int c, float* buffer, float* scratch, const float* tw,
                          ComplexTransform transform, int flag, float nyquist);
// The same with the exact scaling.
void gt_real_inv(int c, float* buffer, float* scratch, const float* tw,
                 ComplexTransform transform, int flag, float nyquist);

}  // namespace kz30
