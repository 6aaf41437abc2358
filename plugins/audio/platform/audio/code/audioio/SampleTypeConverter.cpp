/*
 * Converts samples in plain loops; the byte variants handle one sample at a time through a local
 * short and keep the machine's own byte order.
 */
#include "plugins/audio/platform/audio/code/audioio/SampleTypeConverter.h"

#include <cstring>

void SampleTypeConverter::float2short(const float* in, short* out, int count) {
  // Plain loops: the compiler vectorises them, and the results equal the element-wise rule.
  for (int i = 0; i < count; ++i) {
    const float v = in[i] * 32767.0f;
    // Saturating before the cast matters because converting an out-of-range float to short is
    // undefined. An input of 0.5 becomes 16383.5 and is cut to 16383.
    out[i] = v >= 32767.0f ? short(32767) : v <= -32768.0f ? short(-32768) : short(v);
  }
}

void SampleTypeConverter::short2float(const short* in, float* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = float(in[i]) / 32767.0f;
}

void SampleTypeConverter::float2char(const float* in, unsigned char* out, int bytes) {
  for (int i = 0; i < bytes / 2; ++i) {
    short s;
    float2short(in + i, &s, 1);
    std::memcpy(out + 2 * i, &s, 2);
  }
}

void SampleTypeConverter::char2float(const unsigned char* in, float* out, int bytes) {
  for (int i = 0; i < bytes / 2; ++i) {
    short s;
    // Copying avoids an unaligned read from the byte buffer.
    std::memcpy(&s, in + 2 * i, 2);
    out[i] = float(s) / 32767.0f;
  }
}
