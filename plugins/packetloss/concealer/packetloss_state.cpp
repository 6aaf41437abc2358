// The concealer context: creation, code standards, the history ring, reset and release,
// messages and allocation.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "plugins/audio/external/audio-kz30/src/rateconv/decimator.h"
#include "plugins/packetloss/concealer/packetloss.h"
#include "plugins/packetloss/concealer/packetloss_private.h"

namespace {

struct WhiteNoise {
  float v[PACKETLOSS_WHITENOISE_LEN];
};

// Computed by the compiler: the table exists before any context does and never changes, so
// every context on every thread shares it.
constexpr WhiteNoise makeWhiteNoise() {
  WhiteNoise w{};
  uint32_t x = 0;
  for (int k = 0; k < PACKETLOSS_WHITENOISE_LEN; ++k) {
    // Unsigned arithmetic wraps modulo 2^32, which the sequence relies on. The first state is
    // 1013904223, giving about 0.818.
    x = x * 1664525u + 1013904223u;
    // Reads the upper half of the range as negative without an out-of-range conversion: 0xFFFFFFFF
    // has complement 0 and becomes -1. After the division the values lie within about 1.73 of
    // zero.
    const int32_t s = x > 0x7FFFFFFFu ? -int32_t(~x) - 1 : int32_t(x);
    w.v[k] = float(s) / 1239850240.0f;
  }
  return w;
}
constexpr WhiteNoise kWhiteNoise = makeWhiteNoise();

// Guards globalHook and globalUser together, so a reader never pairs one hook with another's user
// pointer.
std::mutex hookLock;
packetloss_print_hook globalHook = nullptr;
void* globalUser = nullptr;
// Allocations still permitted: negative means no limit, 0 refuses each request.
std::atomic<int> budget{-1};

bool allocationAllowed() {
  int left = budget.load();
  while (left >= 0) {
    if (left == 0) return false;
    // A failed exchange reloads left with the current count, so the loop tests again and two
    // threads cannot spend the same unit.
    if (budget.compare_exchange_weak(left, left - 1)) return true;
  }
  return true;
}

bool supportedRate(int fsKHz) {
  // The rates the decimator brings to 8 kHz (by 1, 3/2, 2, 3, 4 and 6).
  return fsKHz == 8 || fsKHz == 12 || fsKHz == 16 || fsKHz == 24 || fsKHz == 32 || fsKHz == 48;
}

int decimationMode(int fsKHz) {
  switch (fsKHz) {
    case 48: return 5;
    case 32: return 4;
    case 24: return 3;
    case 16: return 2;
    case 12: return 1;
    default: return -1;  // 8 kHz analyses the history itself
  }
}

void silenceChannel(packetloss_state* st, int c) {
  // Uses fsKHz from the context, which must be set, and the slots allocated, before this runs.
  for (float* slot : st->history[c]) std::memset(slot, 0, sizeof(float) * size_t(10 * st->fsKHz));
  st->historyIdx[c] = 0;
  st->pitchLag[c] = 0;
  st->gain[c] = 1.0f;
}

}  // namespace

const float* const whitenoise = kWhiteNoise.v;

void packetloss_set_print_hook(packetloss_print_hook hook, void* user) {
  std::lock_guard<std::mutex> guard(hookLock);
  globalHook = hook;
  globalUser = user;
}

void packetloss_set_state_print_hook(packetloss_state* state, packetloss_print_hook hook, void* user) {
  state->printHook = hook;
  state->printUser = user;
}

void packetloss_print(const packetloss_state* state, const char* format, ...) {
  packetloss_print_hook hook = state ? state->printHook : nullptr;
  void* user = state ? state->printUser : nullptr;
  if (!hook) {
    std::lock_guard<std::mutex> guard(hookLock);
    // The pair is copied under the lock but called after its release, so a hook may itself print
    // or replace the global hook without deadlock.
    hook = globalHook;
    user = globalUser;
  }
  if (!hook) return;
  char text[512];
  va_list args;
  // Longer messages are cut to 511 characters plus the terminator.
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  hook(text, user);
}

void packetloss_set_allocation_budget(int n) { budget.store(n); }

void* packetloss_aligned_alloc(std::size_t bytes) {
  if (!allocationAllowed()) return nullptr;
  // Keeps the size a multiple of the alignment, as aligned_alloc expects: 100 bytes become 128,
  // and 0 becomes 64.
  const std::size_t rounded = bytes == 0 ? 64 : (bytes + 63) / 64 * 64;
  void* p = std::aligned_alloc(64, rounded);
  if (p) std::memset(p, 0, rounded);
  return p;
}

void packetloss_aligned_free(void* p) { std::free(p); }

void* packetloss_calloc(std::size_t bytes) { return allocationAllowed() ? std::calloc(1, bytes) : nullptr; }

packetloss_state* packetloss_create(int fsKHz, int nChannels) {
  if (!supportedRate(fsKHz) || nChannels < 1 || nChannels > PACKETLOSS_MAX_CHANNELS) {
    packetloss_print(nullptr, "packetloss_create: %d kHz with %d channels is not supported\n", fsKHz, nChannels);
    return nullptr;
  }
  auto* st = static_cast<packetloss_state*>(packetloss_calloc(sizeof(packetloss_state)));
  if (!st) {
    packetloss_print(nullptr, "packetloss_create: Could not allocate memory\n");
    return nullptr;
  }
  st->fsKHz = fsKHz;
  st->nChannels = nChannels;
  // Each assignment doubles as the null test; after the first failure ok stops both loops and the
  // branch below releases what was obtained.
  bool ok = (st->scratch = static_cast<float*>(packetloss_aligned_alloc(sizeof(float) * PACKETLOSS_SCRATCH_LEN)));
  for (int c = 0; ok && c < nChannels; ++c) {
    for (int slot = 0; ok && slot < 3; ++slot)
      ok = (st->history[c][slot] = static_cast<float*>(packetloss_aligned_alloc(sizeof(float) * size_t(10 * fsKHz))));
    ok = ok && (st->decimator[c] = decimator_create()) && decimator_init(st->decimator[c], 0, 30 * fsKHz);
  }
  if (!ok) {
    packetloss_print(nullptr, "packetloss_create: Could not allocate memory\n");
    // packetloss_destroy releases what the record points to but not the record, so the free must
    // follow it. The zeroed record leaves unallocated slots null, which free accepts.
    packetloss_destroy(st);
    std::free(st);
    return nullptr;
  }
  for (int c = 0; c < nChannels; ++c) silenceChannel(st, c);
  st->prevLost = false;
  st->lostMS = 0;
  st->nLostInRow = 0;
  return st;
}

void packetloss_setCodeStd(packetloss_state* st, int codeStd, int fsKHz) {
  switch (codeStd) {
    case 1: case 2: case 3: case 5:
      st->disabled = false;
      st->fadeLenMS = 20;
      st->delayMS = 5;
      break;
    case 11:
      st->disabled = false;
      st->fadeLenMS = 20;
      st->delayMS = 0;
      break;
    default:
      // packetloss_doProcess then returns with the frames untouched. fadeLenMS and delayMS keep
      // their previous values.
      st->disabled = true;
      break;
  }
  // Starting at the full fade length makes the test recvSinceLossMS < fadeLenMS fail, so received
  // frames are not faded in until a loss resets the counter.
  st->recvSinceLossMS = st->fadeLenMS;
  // Only the channel slots the context was created with have a decimator.
  const int mode = decimationMode(fsKHz);
  for (int c = 0; c < st->nChannels; ++c) {
    decimator_changebuflen(st->decimator[c], 30 * fsKHz);
    // At 8 kHz the mode is -1 and the decimator keeps the one it had, since pitch_predict does not
    // call it at that rate.
    if (mode >= 0) decimator_changemode(st->decimator[c], mode);
  }
}

void packetloss_updatestate(packetloss_state* st, const float* in, int fsKHz, int indatalenMS, int channel) {
  if (indatalenMS != 10 && indatalenMS != 20) {
    packetloss_print(st, "packetloss_updatestate %d is an ILLEGAL indatalenMS\n", indatalenMS);
    return;
  }
  const int k = indatalenMS / 10;
  const int frame = 10 * fsKHz;
  float* const* ring = st->history[channel];
  if (fsKHz > 8) {
    // The slot that will directly precede the oldest frame once the k new frames are in: its
    // tail is the filter memory of the next decimation pass over the history.
    decimator_state* dec = st->decimator[channel];
    const int keep = dec->taps - 1 < frame ? dec->taps - 1 : frame;
    // Must be copied before the loop below overwrites it. With historyIdx 0, one new frame saves
    // the tail of slot 0 and two save that of slot 1; in both cases it is the newest slot about to
    // be lost.
    const float* before = ring[(st->historyIdx[channel] + k - 1) % 3];
    std::memcpy(dec->buf, before + frame - keep, sizeof(float) * size_t(keep));
  }
  // Each pass replaces the oldest slot and steps on, so historyIdx again names the oldest slot
  // afterwards. A 20 ms frame leaves just one earlier slot in place.
  for (int i = 0; i < k; ++i) {
    std::memcpy(ring[st->historyIdx[channel]], in + i * frame, sizeof(float) * size_t(frame));
    st->historyIdx[channel] = (st->historyIdx[channel] + 1) % 3;
  }
}

// Resets the audio and the loss counters only: the code standard's delay and fade length, and
// recvSinceLossMS, stay as they are. Channels beyond those created are ignored.
packetloss_state* packetloss_clearstate(packetloss_state* st, int fsKHz, int nChannels) {
  for (int c = 0; c < nChannels && c < st->nChannels; ++c) silenceChannel(st, c);
  st->prevLost = false;
  st->lostMS = 0;
  st->nLostInRow = 0;
  return st;
}

int packetloss_destroy(packetloss_state* st) {
  if (!st) return 0;
  // Walks the full channel capacity rather than nChannels, relying on the zeroed record for unused
  // entries.
  for (int c = 0; c < PACKETLOSS_MAX_CHANNELS; ++c) {
    for (float*& slot : st->history[c]) {
      packetloss_aligned_free(slot);
      // Cleared so that a second call passes null to free, not a stale address.
      slot = nullptr;
    }
    decimator_destroy(st->decimator[c]);
    st->decimator[c] = nullptr;
  }
  packetloss_aligned_free(st->scratch);
  st->scratch = nullptr;
  return 1;
}
