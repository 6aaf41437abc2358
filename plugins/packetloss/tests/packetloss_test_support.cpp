/*
 * Creates a concealer context, applies a code standard and feeds it mono frames, which are
 * overwritten with the output. The history is read back by copying the three 10 ms slots from the
 * write index onward, since that slot is the oldest. Message capture installs a process-wide hook
 * and clears it on destruction, so two captures must not overlap.
 */
#include "plugins/packetloss/tests/packetloss_test_support.h"

#include <cstring>

#include "plugins/packetloss/concealer/packetloss_private.h"

namespace pltest {

Context::Context(int codeStd, int fsKHz, int channels) : st(packetloss_create(fsKHz, channels)) {
  if (st) packetloss_setCodeStd(st, codeStd, fsKHz);
}

Context::~Context() {
  packetloss_destroy(st);
  std::free(st);
}

void Context::frame(std::vector<float>& samples, bool lost, int ms) {
  float* frames[1] = {samples.data()};
  packetloss_doProcess(st, frames, st->fsKHz, ms, 1, lost);
}

std::vector<float> Context::history(int channel) const {
  const int n = 10 * st->fsKHz;
  std::vector<float> h(static_cast<size_t>(3 * n));
  for (int slot = 0; slot < 3; ++slot)
    std::memcpy(&h[size_t(slot * n)], st->history[channel][(st->historyIdx[channel] + slot) % 3], sizeof(float) * size_t(n));
  return h;
}

const float* Context::newest(int channel) const { return packetloss_newest(st, channel); }

std::vector<float> tone(double hz, double amplitude, int fsKHz, long start, int n) {
  std::vector<float> x(static_cast<size_t>(n));
  // The phase follows from the absolute sample number, so frames made with consecutive starts join
  // without a jump.
  for (int i = 0; i < n; ++i) x[size_t(i)] = float(amplitude * std::sin(2 * kPi * hz * double(start + i) / (1000.0 * fsKHz)));
  return x;
}

PrintCapture::PrintCapture() {
  packetloss_set_print_hook([](const char* t, void* user) { static_cast<PrintCapture*>(user)->text += t; }, this);
}

PrintCapture::~PrintCapture() { packetloss_set_print_hook(nullptr, nullptr); }

}  // namespace pltest
