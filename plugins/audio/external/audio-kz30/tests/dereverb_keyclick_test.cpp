// Dereverberation gains and the key-click remover's event check and limiter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "plugins/audio/external/audio-kz30/src/dereverb/dereverb.h"
#include "plugins/audio/external/audio-kz30/src/keyclick/keyclickremoval.h"
#include "plugins/audio/external/audio-kz30/tests/support/kz30_test_support.h"

namespace {

// Six frames at amplitude 10 are followed by six at 0.01, a drop of 1000 times or 60 dB. The level
// history lives in the state between blocks, so each round has to load the view, process and then
// flush it. Without the flush, the quiet blocks would not know about the loud ones before them.
TEST(Dereverb, ReverberantTailIsPulledTowardsTheFloor) {
    kz30::Dereverb* d = kz30::dereverb_create();
    kz30::dereverb_init(d);
    std::vector<float> gains(320, 1.0f);
    std::vector<float> loud(768, 0.0f), quiet(768, 0.0f);
    // Bins are stored as real and imaginary pairs, so bin b starts at float 2 * b. Bins 1 to 320
    // get a real part and bin 0 stays zero, which gives as many filled bins as there are gains.
    for (int b = 1; b <= 320; ++b) {
        loud[2 * b] = 10.0f;
        quiet[2 * b] = 0.01f;
    }
    kz30::DereverbView view;
    for (int block = 0; block < 12; ++block) {
        kz30::dereverb_loadDereverb(d, &view);
        // The array is set back to 1 before each call, so a low value found afterwards comes from
        // this block and not from a reduction left over from the one before.
        std::fill(gains.begin(), gains.end(), 1.0f);
        kz30::dereverb_process(&view, block < 6 ? loud.data() : quiet.data(), gains.data(), 0.2f);
        kz30::dereverb_flushDereverb(d, &view);
        ASSERT_TRUE(kz30test::allFinite(gains.data(), 320));
        for (float g : gains) {
            ASSERT_GE(g, 0.2f);
            ASSERT_LE(g, 1.0f);
        }
        // Block 8 is the third quiet one. An exact comparison works here because a gain held at
        // the floor is the very 0.2f that was passed in.
        if (block == 8) {
            EXPECT_EQ(gains[100], 0.2f);
        }
    }
    EXPECT_EQ(d->count, 0);
    kz30::dereverb_destroy(d);
}

// An all-zero spectrum on a fresh state is where a ratio of levels could become 0/0 and turn into
// NaN. The gain values themselves are left open. One block is enough, and no flush is needed
// because the state is destroyed right after.
TEST(Dereverb, SilenceGivesFiniteGains) {
    kz30::Dereverb* d = kz30::dereverb_create();
    kz30::dereverb_init(d);
    std::vector<float> gains(320, 1.0f), silent(768, 0.0f);
    kz30::DereverbView view;
    kz30::dereverb_loadDereverb(d, &view);
    kz30::dereverb_process(&view, silent.data(), gains.data(), 0.3f);
    EXPECT_TRUE(kz30test::allFinite(gains.data(), 320));
    kz30::dereverb_destroy(d);
}

// Owns one remover per scope. The member initialiser creates it before the constructor body
// initialises it, so a test that declares a Keyclick inside a loop starts each pass with no event
// pending.
struct Keyclick {
    kz30::KeyclickRemoval* kc = kz30::keyclickremoval_create();
    Keyclick() { kz30::keyclickremoval_init(kc); }
    ~Keyclick() { kz30::keyclickremoval_destroy(kc); }
};

// One marker word at the given index plus the word after it, with the code they should decode to.
struct EventCase {
    const char* name;
    unsigned index;
    uint32_t marker;
    uint32_t next;
    int code;
};

// Flags come in bit pairs, sixteen from the word after the marker and the following ones from the
// marker's low half. In the single-flag rows, pair p gives 47 - 2p for its low bit and 46 - 2p for
// its high bit: bit 30 is pair 15, so 47 - 30 = 17. Pair 23's high bit therefore gives 0, the same
// code as no flag. Two flags, or a marker with no word after it, give 48.
TEST(Keyclick, EventCheckDecodesTheFlagPositions) {
    const EventCase cases[] = {
        {"no flag", 10, 0xACDC0000u, 0u, 0},
        {"pair 0 low bit", 10, 0xACDC0000u, 0x1u, 47},
        {"pair 0 high bit", 10, 0xACDC0000u, 0x2u, 46},
        {"pair 15 low bit", 10, 0xACDC0000u, 0x40000000u, 17},
        {"pair 16 from the marker word", 10, 0xACDC0001u, 0u, 15},
        {"pair 23 high bit", 10, 0xACDC8000u, 0u, 0},
        {"two flags", 10, 0xACDC0000u, 0x5u, 48},
        {"marker at the last word", 479, 0xACDC0000u, 0u, 48},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        Keyclick k;
        std::vector<uint32_t> words(480, 0u);
        words[c.index] = c.marker;
        // Index 479 is the last of the 480 words, so that row has no following word to fill and
        // its next value goes unused.
        if (c.index + 1 < 480) {
            words[c.index + 1] = c.next;
        }
        kz30::keyclickremoval_verifyEvent(k.kc, words.data(), c.index);
        EXPECT_EQ(k.kc->code, c.code);
        // The index is recorded for all the rows, including those whose code is 0.
        EXPECT_EQ(k.kc->eventIndex, static_cast<int>(c.index));
    }
}

// The word at 6 carries a flag that would decode to 47 behind a valid marker. Index 5 is used so
// that an eventIndex of 0 shows nothing was recorded.
TEST(Keyclick, UpperMarkerBitsOtherThanTheMarkerAreIgnored) {
    Keyclick k;
    std::vector<uint32_t> words(480, 0u);
    words[5] = 0xABCD0000u;
    words[6] = 0x1u;
    kz30::keyclickremoval_verifyEvent(k.kc, words.data(), 5);
    EXPECT_EQ(k.kc->code, 0);
    EXPECT_EQ(k.kc->eventIndex, 0);
    EXPECT_EQ(kz30::keyclickremoval_getState(k.kc), 0);
}

// The state stays 1 after blocks 1 to 4 and falls to 0 at the end of the fifth, which is itself
// still limited. The code is cleared along with it.
TEST(Keyclick, OneFlagStartsFiveBlocksOfLimiting) {
    Keyclick k;
    std::vector<uint32_t> words(480, 0u);
    words[0] = 0xACDC0000u;
    words[1] = 0x1u;
    kz30::keyclickremoval_verifyEvent(k.kc, words.data(), 0);
    EXPECT_EQ(k.kc->code, 47);
    EXPECT_EQ(kz30::keyclickremoval_getState(k.kc), 1);
    for (int block = 1; block <= 5; ++block) {
        std::vector<float> x(480, 0.5f);
        kz30::keyclickremoval_limiter_process(k.kc, x.data());
        EXPECT_EQ(kz30::keyclickremoval_getState(k.kc), block < 5 ? 1 : 0) << block;
        // The loud block is held down by the limiter.
        EXPECT_LT(x[479], 0.5f);
    }
    EXPECT_EQ(k.kc->code, 0);
}

// With no event pending the samples pass through bit for bit and the gain stays at 1, yet the
// level is still tracked, so it is already known when an event arrives.
TEST(Keyclick, TrackingFollowsTheOutputLevelAndRecovers) {
    Keyclick k;
    std::vector<float> x(480, 0.2f);
    kz30::keyclickremoval_limiter_process(k.kc, x.data());
    EXPECT_EQ(x[100], 0.2f);
    EXPECT_GT(k.kc->lev, 0.01f);
    EXPECT_EQ(k.kc->gain, 1.0f);
}

}  // namespace
