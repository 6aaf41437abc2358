// Float (full scale +-1.0) <-> 16-bit signed samples, mono and element-wise. Float to 16 bits
// multiplies by 32767, truncates toward zero and saturates; 16 bits to float divides by 32767.
// Stateless; any thread.
#pragma once

class SampleTypeConverter {
 public:
  static void float2short(const float* in, short* out, int count);
  static void short2float(const short* in, float* out, int count);
  // bytes / 2 samples into / out of a byte buffer (an odd last byte is left alone).
  static void float2char(const float* in, unsigned char* out, int bytes);
  static void char2float(const unsigned char* in, float* out, int bytes);
};
