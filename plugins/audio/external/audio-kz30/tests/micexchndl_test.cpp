// Microphone-side exception handling.
#include "plugins/audio/external/audio-kz30/src/micexchndl/micexchndl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plugins/audio/external/audio-kz30/tests/support/kz30_test_support.h"

namespace {

// Plays loudspeaker spectra into two record objects and hands a microphone spectrum to the
// handler, then watches the exception gain it gives out. The fixture owns the handler and both
// records, and creates both records even when the handler is set up for one channel. Echo is
// imitated by feeding an earlier loudspeaker spectrum back as the microphone signal with an
// all-zero echo estimate, so that it counts as wholly uncompensated.
struct Handler {
    kz30::Micexchndl* m = kz30::micexchndl_create();
    kz30::Lsexchndl* records[2] = {kz30::lsexchndl_create(), kz30::lsexchndl_create()};
    explicit Handler(int channels = 1) {
        kz30::micexchndl_init(m, channels);
        kz30::lsexchndl_init(records[0]);
        kz30::lsexchndl_init(records[1]);
    }
    ~Handler() {
        kz30::micexchndl_destroy(m);
        kz30::lsexchndl_destroy(records[0]);
        kz30::lsexchndl_destroy(records[1]);
    }
    // One block: loudspeaker spectra per channel, microphone spectrum, no echo estimate.
    void block(const std::vector<float>& ls0, const std::vector<float>& ls1, const std::vector<float>& mic) {
        // The records are updated first, so the handler already finds the current loudspeaker
        // block in them.
        kz30::lsexchndl_process(records[0], ls0.data(), 1.0f);
        kz30::lsexchndl_process(records[1], ls1.data(), 1.0f);
        std::vector<float> echo(768, 0.0f);
        kz30::micexchndl_process(records, m, mic.data(), echo.data());
    }
};

TEST(Micexchndl, SilentLoudspeakerNeverRaisesAnException) {
    Handler h;
    std::vector<float> silent(768, 0.0f);
    for (int b = 0; b < 50; ++b) {
        h.block(silent, silent, kz30test::randomFloats(768, b));
        EXPECT_EQ(kz30::micexchndl_getExcgain(h.m), 1.0f);
    }
}

TEST(Micexchndl, UncompensatedEchoDrivesTheGainDownByQuarters) {
    Handler h;
    std::vector<std::vector<float>> played;
    int raisedAt = -1;
    float previous = 1.0f;
    for (int b = 0; b < 40; ++b) {
        played.push_back(kz30test::randomFloats(768, 100 + b));
        // The microphone hears what was played two blocks ago: block 2 gets played[0], and the
        // first two blocks are silent.
        std::vector<float> mic = b >= 2 ? played[b - 2] : std::vector<float>(768, 0.0f);
        h.block(played.back(), played.back(), mic);
        float g = kz30::micexchndl_getExcgain(h.m);
        // noException drops to 0 once an exception is raised. The fall by a quarter is checked
        // from the following block on.
        if (raisedAt < 0 && h.m->noException == 0.0f) {
            raisedAt = b;
        }
        if (raisedAt >= 0 && b > raisedAt) {
            EXPECT_NEAR(g, 0.75f * previous, 1e-6f) << b;
        }
        previous = g;
    }
    // Without this the test could pass with no exception raised and the gain steps never checked.
    ASSERT_GE(raisedAt, 0);
    EXPECT_LT(raisedAt, 10);
}

TEST(Micexchndl, SwitchedOffHandsOutOneWhileItKeepsCounting) {
    kz30test::PrintCapture quiet;
    Handler h;
    kz30::micexchndl_set(h.m, 0);
    std::vector<std::vector<float>> played;
    for (int b = 0; b < 30; ++b) {
        played.push_back(kz30test::randomFloats(768, 200 + b));
        h.block(played.back(), played.back(), b >= 1 ? played[b - 1] : played.back());
        EXPECT_EQ(kz30::micexchndl_getExcgain(h.m), 1.0f);
    }
    // The internal gain goes on falling although 1 is handed out; three steps of 0.75 already
    // bring it to 0.42.
    EXPECT_LT(h.m->smoothedGain, 0.5f);
    EXPECT_NE(quiet.out().find("MicExchndl is set off"), std::string::npos);
}

TEST(Micexchndl, EitherOfTwoChannelsIsEnough) {
    Handler h(2);
    std::vector<float> silent(768, 0.0f);
    std::vector<std::vector<float>> played;
    for (int b = 0; b < 30; ++b) {
        played.push_back(kz30test::randomFloats(768, 300 + b));
        h.block(silent, played.back(), b >= 1 ? played[b - 1] : silent);
    }
    EXPECT_EQ(h.m->noException, 0.0f);
    // Starting from 1, eight steps of 0.75 leave just over 0.1, so at least nine of the 30 blocks
    // must have lowered the gain.
    EXPECT_LT(kz30::micexchndl_getExcgain(h.m), 0.1f);
}

}  // namespace
