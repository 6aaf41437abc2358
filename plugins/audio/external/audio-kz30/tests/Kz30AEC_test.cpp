// The echo canceller frame: block lengths, silence, hostile input, failure handling and
// reset, and that echo is actually taken out.
#include "plugins/audio/external/audio-kz30/src/aec/Kz30AEC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "plugins/audio/external/audio-kz30/src/common/kz30_alloc.h"
#include "plugins/audio/external/audio-kz30/tests/support/kz30_test_support.h"

namespace {

using kz30test::allFinite;

// Drives the canceller block by block with far-end and microphone samples and checks the
// loudspeaker and net outputs it writes. Buffers fills both outputs with 7.0, so a sample Process
// has not written can be recognised. Later tests feed extreme signals, close a loop from the
// loudspeaker output back to the microphone, and limit allocations to make construction or Reset
// fail. That allocation budget outlives the call that sets it, so each of these tests puts it back
// to -1 before going on.
struct Buffers {
    std::vector<float> far, mic, spk, net;
    explicit Buffers(int n, float fill = 7.0f) : far(n, 0.0f), mic(n, 0.0f), spk(n, fill), net(n, fill) {}
};

// The return value and the writing are separate expectations: lengths 0 and -480 return 1 like a
// processed block but leave the outputs untouched, while 500 returns 0.
struct LengthCase {
    int n;
    int result;
    bool written;
};

TEST(Kz30AEC, ProcessAcceptsOnlyWholeBlocks) {
    const LengthCase cases[] = {{960, 1, true}, {500, 0, false}, {0, 1, false}, {480, 1, true}, {-480, 1, false}};
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.n);
        Kz30AEC aec;
        Buffers b(1024);
        b.far = kz30test::randomFloats(1024, 3, 0.1f);
        EXPECT_EQ(aec.Process(b.far.data(), b.mic.data(), b.spk.data(), b.net.data(), c.n), c.result);
        // 7.0 is no value the canceller could write: untouched samples keep it.
        EXPECT_EQ(b.net[0] != 7.0f, c.written);
        EXPECT_EQ(b.spk[0] != 7.0f || b.far[0] == 0.0f, c.written || b.far[0] == 0.0f);
        // For 960 the check covers samples 960 to 1023, which catches writes past the requested
        // length. For a length that writes nothing it covers the whole buffer.
        int processed = c.written ? c.n : 0;
        for (int i = processed; i < 1024; ++i) {
            ASSERT_EQ(b.net[i], 7.0f) << i;
            ASSERT_EQ(b.spk[i], 7.0f) << i;
        }
    }
}

TEST(Kz30AEC, SilentMicrophoneGivesOnlyComfortNoise) {
    Kz30AEC aec;
    Buffers b(480);
    for (int block = 0; block < 200; ++block) {
        std::vector<float> far = kz30test::randomFloats(480, 100 + block, 0.1f);
        // Cleared again for each block, so the test holds even if Process writes into its
        // microphone buffer.
        std::fill(b.mic.begin(), b.mic.end(), 0.0f);
        ASSERT_EQ(aec.Process(far.data(), b.mic.data(), b.spk.data(), b.net.data(), 480), 1);
        ASSERT_TRUE(allFinite(b.net.data(), 480));
        for (float v : b.net) {
            // The noise estimate of a silent microphone stays zero, and so does its comfort noise.
            ASSERT_EQ(v, 0.0f);
        }
    }
}

// A 220 Hz tone with noise under a 4 Hz envelope, three times too loud and cut at full scale. At i
// = 3000 the envelope reaches 1, so a tone peak there would be 3.0 and is clipped to 1.0.
std::vector<float> clippedSpeechLike(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> g(0.0f, 1.0f);
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i) {
        float env = 0.5f + 0.5f * std::sin(2.0f * 3.14159265f * 4.0f * i / 48000.0f);
        float v = 3.0f * env * (std::sin(2.0f * 3.14159265f * 220.0f * i / 48000.0f) + 0.3f * g(rng));
        x[i] = v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
    }
    return x;
}

struct HostileCase {
    const char* name;
    std::vector<float> far;
    std::vector<float> mic;
};

TEST(Kz30AEC, NoStageLetsNonFiniteValuesOut) {
    const int n = 480 * 300;
    std::vector<float> silence(n, 0.0f), dc(n, 0.99f), noise = kz30test::randomFloats(n, 9, 1.0f);
    std::vector<float> clipped = clippedSpeechLike(n, 4);
    std::vector<float> broken = kz30test::randomFloats(n, 10, 1.0f);
    // 97 leaves remainder 1 when divided by 3, so successive hits rotate through the three kinds:
    // 0 gives NaN, 97 infinity, 194 -1e30, 291 NaN again.
    for (int i = 0; i < n; i += 97) {
        broken[i] = (i % 3 == 0) ? NAN : (i % 3 == 1 ? INFINITY : -1e30f);
    }
    std::vector<HostileCase> cases = {{"silence", silence, silence},     {"dc", dc, dc},
                                      {"full-scale noise", noise, noise}, {"clipped speech", clipped, clipped},
                                      {"silent far, noisy mic", silence, noise},
                                      {"not finite", broken, broken}};
    for (HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        Kz30AEC aec;
        std::vector<float> spk(n), net(n);
        // Each call passes two blocks. n is 144000, exactly 150 calls, so the last one ends at the
        // end of the vectors.
        for (int off = 0; off < n; off += 960) {
            aec.SetDelay(40.0f);
            ASSERT_EQ(aec.Process(&c.far[off], &c.mic[off], &spk[off], &net[off], 960), 1);
        }
        ASSERT_TRUE(allFinite(net.data(), n));
        ASSERT_TRUE(allFinite(spk.data(), n));
        // The loudspeaker signal must also stay within full scale; the net output is only required
        // to be finite.
        for (float v : spk) {
            ASSERT_LE(std::fabs(v), 1.0f);
        }
    }
}

// Echo of the loudspeaker output through a decaying path, with a bulk delay.
struct EchoRoom {
    std::vector<float> path;
    int delay;
    std::vector<float> played;
    // Convolves the path with what was played, delay samples late. Positions before the start or
    // past the end count as silence: with a delay of 1920, t = 1920 picks up just path[0] *
    // played[0].
    float feed(int t) const {
        double e = 0.0;
        for (std::size_t k = 0; k < path.size(); ++k) {
            long s = static_cast<long>(t) - delay - static_cast<long>(k);
            if (s >= 0 && s < static_cast<long>(played.size())) {
                e += path[k] * played[s];
            }
        }
        return static_cast<float>(e);
    }
};

TEST(Kz30AEC, EchoOfTheLoudspeakerIsRemoved) {
    const int seconds = 12, n = 48000 * seconds;
    std::mt19937 rng(5);
    std::normal_distribution<float> g(0.0f, 1.0f);
    EchoRoom room;
    // Four blocks of 480. The newest sample feed reads for a block is at least 1441 before its
    // start, so the loop back from the loudspeaker uses output Process has already written.
    room.delay = 1920;
    room.path.resize(2400);
    for (std::size_t k = 0; k < room.path.size(); ++k) {
        // The decay reaches exp(-4.8), about 0.008, at the last tap, so cutting the path at 2400
        // taps loses little.
        room.path[k] = 0.2f * g(rng) * std::exp(-static_cast<float>(k) / 500.0f);
    }
    room.played.assign(n, 0.0f);
    Kz30AEC aec;
    std::vector<float> net(480);
    double micEnergy = 0, outEnergy = 0;
    for (int off = 0; off < n; off += 480) {
        std::vector<float> far(480), mic(480);
        for (int i = 0; i < 480; ++i) {
            float env = 0.5f + 0.5f * std::sin(2.0f * 3.14159265f * 3.0f * (off + i) / 48000.0f);
            far[i] = 0.1f * env * g(rng);
            mic[i] = room.feed(off + i) + 1e-4f * g(rng);
        }
        // Copied before the call, so the input energy is right even if Process changes the
        // microphone buffer.
        std::vector<float> micCopy = mic;
        // The reported delay is 0 although the echo comes 1920 samples late, so the canceller gets
        // no useful hint from it.
        aec.SetDelay(0.0f);
        ASSERT_EQ(aec.Process(far.data(), mic.data(), &room.played[off], net.data(), 480), 1);
        // The first six seconds are left for adaptation and do not count towards the figure.
        if (off >= 48000 * 6) {
            for (int i = 0; i < 480; ++i) {
                micEnergy += micCopy[i] * micCopy[i];
                outEnergy += net[i] * net[i];
            }
        }
    }
    double erle = 10.0 * std::log10(micEnergy / outEnergy);
    // Noise-like far end: the noise estimate learns part of the residual, whose comfort noise
    // then caps the figure; the quality tool measures speech.
    EXPECT_GT(erle, 15.0);
}

// Raises the budget by one per round until construction succeeds, so creation is cut short at
// successive points. Each canceller that is not ready must still return 1, pass the far end
// through to the loudspeaker and send silence to the net.
TEST(Kz30AEC, EveryCreationFailureLeavesANotReadyCancellerThatFailsSafe) {
    kz30test::PrintCapture capture;
    int failures = 0;
    for (int budget = 0; budget < 200; ++budget) {
        kz30::setAllocationBudget(budget);
        Kz30AEC aec;
        // Lifted straight after the constructor, so that the limit hits creation and not the
        // vectors built below.
        kz30::setAllocationBudget(-1);
        if (aec.IsReady()) {
            EXPECT_GT(budget, 10);
            break;
        }
        ++failures;
        // The far end is compared against a copy, as Process receives a writable pointer to the
        // original.
        std::vector<float> far = kz30test::randomFloats(960, budget, 0.5f), farCopy = far;
        std::vector<float> mic = kz30test::randomFloats(960, budget + 1, 0.5f), spk(960, 7.0f), net(960, 7.0f);
        ASSERT_EQ(aec.Process(far.data(), mic.data(), spk.data(), net.data(), 960), 1);
        EXPECT_EQ(spk, farCopy);
        for (float v : net) {
            ASSERT_EQ(v, 0.0f);
        }
    }
    EXPECT_GT(failures, 10);
    EXPECT_NE(capture.err().find("Could not allocate"), std::string::npos);
}

TEST(Kz30AEC, ResetKeepsTheCurrentModulesWhenBuildingFails) {
    kz30test::PrintCapture capture;
    Kz30AEC aec;
    ASSERT_TRUE(aec.IsReady());
    // The creation test expects more than ten allocations to be needed, so a budget of 3 runs out
    // while Reset is building the new modules.
    kz30::setAllocationBudget(3);
    aec.Reset();
    kz30::setAllocationBudget(-1);
    EXPECT_TRUE(aec.IsReady());
    EXPECT_NE(capture.err().find("reset failed"), std::string::npos);
    std::vector<float> far = kz30test::randomFloats(480, 1, 0.1f), mic(480, 0.0f), spk(480), net(480);
    EXPECT_EQ(aec.Process(far.data(), mic.data(), spk.data(), net.data(), 480), 1);
    // With the limit lifted, a Reset after the failed one must work as well.
    aec.Reset();
    EXPECT_TRUE(aec.IsReady());
}

// Fifty blocks of history must leave no trace after Reset. The outputs are compared for exact
// equality, so one leftover state value that affects a sample would show up within the 20 blocks.
TEST(Kz30AEC, ResetStartsFromTheSameStateAsANewCanceller) {
    Kz30AEC used, fresh;
    std::vector<float> spk(480), net(480), spk2(480), net2(480);
    for (int b = 0; b < 50; ++b) {
        std::vector<float> far = kz30test::randomFloats(480, b, 0.2f), mic = kz30test::randomFloats(480, b + 7, 0.2f);
        used.Process(far.data(), mic.data(), spk.data(), net.data(), 480);
    }
    used.Reset();
    for (int b = 0; b < 20; ++b) {
        // Each canceller gets its own copies, so neither sees buffers the other may have changed.
        std::vector<float> far = kz30test::randomFloats(480, 500 + b, 0.2f), far2 = far;
        std::vector<float> mic = kz30test::randomFloats(480, 600 + b, 0.2f), mic2 = mic;
        used.Process(far.data(), mic.data(), spk.data(), net.data(), 480);
        fresh.Process(far2.data(), mic2.data(), spk2.data(), net2.data(), 480);
        ASSERT_EQ(spk, spk2);
        ASSERT_EQ(net, net2);
    }
}

}  // namespace
