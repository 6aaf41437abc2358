/*
 * Runs a fixed chain over each 480-sample block: limit the input samples, remove DC from both
 * signals, limit the loudspeaker signal, then cancel its echo from the microphone. All adaptive
 * state lives in one AecModules set, which is created as a whole, restarted in place or replaced
 * as a whole. The echo measure in aerl closes a loop: the canceller produces it at the end of a
 * block and the limiter uses it in the next one. Without a module set the far end is passed
 * through and the network side is silent.
 */
#include "plugins/audio/external/audio-kz30/src/aec/Kz30AEC.h"

#include <xmmintrin.h>

#include <cmath>
#include <cstring>

#include "plugins/audio/external/audio-kz30/src/common/kz30_alloc.h"
#include "plugins/audio/external/audio-kz30/src/common/kz30_print.h"
#include "plugins/audio/external/audio-kz30/src/ec/ec.h"
#include "plugins/audio/external/audio-kz30/src/levelctrl/levelctrl.h"
#include "plugins/audio/external/audio-kz30/src/lslimiter/lslimiter.h"
#include "plugins/audio/external/audio-kz30/src/lsprocess/lsprocess.h"

using namespace kz30;

// Owns every module and buffer below. The channel counts are kept here because the destroy and
// init calls need them again.
struct AecModules {
    Levelctrl* micLevel;
    Levelctrl* farLevel;
    Lslimiter* limiter;
    int micChannels;
    Ec* ec;
    Ls* ls;
    float* limiterDelay;  // 240
    float* lsCopy;        // 480
    // Written after ec_process and read by the limiter one block later; 0 after a restart.
    float aerl;
    int lsChannels;
};

namespace {

constexpr int kBlockLen = 480;
// Far end and microphone are full scale at +-1; anything far beyond is not audio and would
// only overflow the squares of the level and power measurements.
constexpr float kInputLimit = 16.0f;

void destroyModules(AecModules* m) {
    if (m == nullptr) {
        return;
    }
    // createModules also calls this on a partly built set, so the pointers from the failed step
    // onwards are null here.
    levelctrl_destroy(m->micLevel);
    levelctrl_destroy(m->farLevel);
    lslimiter_destroy(m->limiter);
    ec_destroy(m->ec, m->micChannels);
    lsprocess_destroy(m->ls, m->micChannels);
    alignedFree(m->limiterDelay);
    alignedFree(m->lsCopy);
    plainFree(m);
}

// Puts every module of an existing set back to its start values (no allocation).
void initModules(AecModules* m, float delayMs) {
    levelctrl_reset(m->micLevel, kBlockLen);
    levelctrl_reset(m->farLevel, kBlockLen);
    lslimiter_init(m->limiter);
    std::memset(m->limiterDelay, 0, sizeof(float) * kLookAhead);
    std::memset(m->lsCopy, 0, sizeof(float) * kBlockLen);
    // ec_init is handed the loudspeaker state, so that is initialised first. The delay is applied
    // last, on the freshly initialised canceller.
    lsprocess_init(m->ls, m->micChannels);
    ec_init(m->ec, m->micChannels, m->ls);
    ec_setWindowsDelay(m->ec, delayMs);
    m->aerl = 0.0f;
}

AecModules* createModules(float delayMs) {
    auto* m = static_cast<AecModules*>(plainCalloc(sizeof(AecModules)));
    if (m == nullptr) {
        printErr("Kz30AEC: Could not allocate AecModules\n");
        return nullptr;
    }
    // Set before the first creation step, since destroyModules passes micChannels on even when
    // creation stops early.
    m->micChannels = 1;
    m->lsChannels = 1;
    m->micLevel = levelctrl_create();
    // Each step runs only if the one before it succeeded, so the test of the last pointer, ec,
    // covers the whole chain. A new module must be linked into this chain in the same way.
    m->farLevel = m->micLevel ? levelctrl_create() : nullptr;
    m->limiter = m->farLevel ? lslimiter_create() : nullptr;
    m->limiterDelay = m->limiter ? alignedNew<float>(kLookAhead) : nullptr;
    m->lsCopy = m->limiterDelay ? alignedNew<float>(kBlockLen) : nullptr;
    m->ls = m->lsCopy ? lsprocess_create(m->micChannels, m->lsChannels) : nullptr;
    m->ec = m->ls ? ec_create(m->micChannels, m->lsChannels) : nullptr;
    if (m->ec == nullptr) {
        printErr("Kz30AEC: echo canceller modules could not be created\n");
        destroyModules(m);
        return nullptr;
    }
    initModules(m, delayMs);
    return m;
}

// Samples that are not finite become 0; huge ones are limited.
void sanitize(float* x) {
    for (int i = 0; i < kBlockLen; ++i) {
        float v = x[i];
        // The negated range test is also true for NaN, which fails both comparisons. So 20 becomes
        // 16, minus infinity becomes -16 and NaN becomes 0.
        if (!(v >= -kInputLimit && v <= kInputLimit)) {
            x[i] = std::isnan(v) ? 0.0f : (v > 0.0f ? kInputLimit : -kInputLimit);
        }
    }
}

bool finiteBlock(const float* x) {
    for (int i = 0; i < kBlockLen; ++i) {
        if (!std::isfinite(x[i])) {
            return false;
        }
    }
    return true;
}

// Flush-to-zero and denormals-are-zero while a call runs: decaying filter states and levels
// would otherwise fall into slow denormal arithmetic during silence.
class DenormalGuard {
 public:
    // 0x8000 is the flush-to-zero bit and 0x0040 the denormals-are-zero bit. The other bits of the
    // thread's control word stay as they were, and the destructor restores the whole word on
    // leaving the scope.
    DenormalGuard() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | 0x8040u); }
    ~DenormalGuard() { _mm_setcsr(saved_); }
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;

 private:
    unsigned saved_;
};

}  // namespace

Kz30AEC::Kz30AEC() : modules_(nullptr), delayMs_(0.0f) { InitAECModules(); }

Kz30AEC::~Kz30AEC() { DestroyAECModules(); }

// Allocates only when there is no set yet; otherwise the existing modules are restarted in place.
void Kz30AEC::InitAECModules() {
    if (modules_ == nullptr) {
        modules_ = createModules(delayMs_);
    } else {
        initModules(modules_, delayMs_);
    }
}

void Kz30AEC::DestroyAECModules() {
    destroyModules(modules_);
    modules_ = nullptr;
}

// Also gives an object whose creation failed another try, since destroyModules accepts null. For a
// moment both sets are allocated.
void Kz30AEC::Reset() {
    // The new set is complete before the old one goes, so a failure keeps a working canceller.
    AecModules* fresh = createModules(delayMs_);
    if (fresh == nullptr) {
        printErr("Kz30AEC: reset failed, keeping the current modules\n");
        return;
    }
    destroyModules(modules_);
    modules_ = fresh;
}

void Kz30AEC::SetDelay(float delayMs) {
    // Remembered even without modules, so that a later creation or restart starts with this delay.
    delayMs_ = delayMs;
    if (modules_ != nullptr) {
        ec_setWindowsDelay(modules_->ec, delayMs);
    }
}

int Kz30AEC::Process(float* far, float* mic, float* speakerOut, float* netOut, int n) {
    // The order of the checks matters: -5 returns 0 here, while 0 and -480 return 1 below, even
    // with null buffers.
    if (n % kBlockLen != 0) {
        return 0;
    }
    if (n <= 0) {
        return 1;
    }
    if (far == nullptr || mic == nullptr || speakerOut == nullptr || netOut == nullptr) {
        return 0;
    }
    DenormalGuard guard;
    for (int off = 0; off < n; off += kBlockLen) {
        float* f = far + off;
        float* m = mic + off;
        float* spk = speakerOut + off;
        float* net = netOut + off;
        sanitize(f);
        sanitize(m);
        AecModules* mod = modules_;
        if (mod == nullptr) {
            // memmove allows the far and loudspeaker buffers to overlap or be the same.
            std::memmove(spk, f, sizeof(float) * kBlockLen);
            std::memset(net, 0, sizeof(float) * kBlockLen);
            continue;
        }
        int removed = 0;
        levelctrl_findLevelAndDcRemove(mod->farLevel, 1, nullptr, &removed, f, 1, nullptr);
        removed = 0;
        levelctrl_findLevelAndDcRemove(mod->micLevel, 1, nullptr, &removed, m, 1, nullptr);
        float* in[1] = {f};
        float* out[1] = {spk};
        float* delay[1] = {mod->limiterDelay};
        lslimiter_process(mod->limiter, in, out, delay, 1, mod->aerl, nullptr);
        lsprocess_setloudsGain(mod->ls, 1.0f);
        // The echo reference is taken after the limiter, because the echo comes from what is
        // played, not from the raw far end.
        std::memcpy(mod->lsCopy, spk, sizeof(float) * kBlockLen);
        lsprocess_load(mod->ls, mod->lsCopy);
        ec_load(mod->ec);
        ec_process(mod->ec, mod->ls, m, net, 1);
        // Must follow ec_process, so that the limiter's next block gets the estimate that includes
        // this one.
        mod->aerl = ec_getAerl(mod->ec, mod->ls, 1.0f);
        if (!finiteBlock(net) || !std::isfinite(mod->aerl)) {
            // Cannot happen with finite input; if it ever does, the block is silenced and every
            // state starts again instead of carrying the fault on.
            printErr("Kz30AEC: non-finite output, state restarted\n");
            std::memset(net, 0, sizeof(float) * kBlockLen);
            initModules(mod, delayMs_);
        }
    }
    return 1;
}
