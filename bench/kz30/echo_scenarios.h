// Test material for the echo cancellers: speech from espeak-ng (sox to 48 kHz), echo paths
// made here (exponentially decaying noise, or image-source shoebox rooms), and scenarios that
// mix far-end echo, near-end speech, noise and an echo-path change half-way.
#pragma once

#include <string>
#include <vector>

namespace echobench {

constexpr int kRate = 48000;
constexpr int kBlock = 480;

// Speech of `seconds` length in one voice: sentences spoken by espeak-ng, resampled by sox,
// with pauses between them, scaled to an active-speech RMS of `rmsDb` dBFS. Empty (with a
// message in `error`) when a tool is missing or fails.
std::vector<float> synthesiseSpeech(const std::vector<std::string>& sentences, const std::string& voice,
                                    double seconds, double rmsDb, const std::string& workDir, std::string& error);

struct RoomSpec {
    double size[3];     // metres
    double source[3];   // loudspeaker position
    double mic[3];      // microphone position
    double rt60;        // seconds
};

// Image-source impulse response of a shoebox room (equal wall reflection from Sabine's
// formula), truncated at 60 dB decay.
std::vector<float> imageSourceRir(const RoomSpec& room);
// Exponentially decaying white noise reaching -60 dB after rt60 seconds.
std::vector<float> decayingNoiseRir(double rt60, unsigned seed);
// Scales h to energy `energy` and puts `delaySamples` of silence in front.
std::vector<float> shapePath(std::vector<float> h, double energy, int delaySamples);

// Full linear convolution, truncated to x's length (FFT based).
std::vector<float> convolve(const std::vector<float>& x, const std::vector<float>& h);

struct Scenario {
    std::string name;
    std::string description;
    std::vector<float> far;        // what the far end sends (and the loudspeaker plays)
    std::vector<float> mic;        // echo + near end + noise at the microphone
    std::vector<float> echo;       // the echo component alone
    std::vector<float> nearClean;  // the near-end speech component alone
    int bulkDelayMs = 0;           // the echo path's bulk delay (no chain is told it)
    double changeAt = 20.0;        // seconds: echo path change
    double doubleTalkFrom = 12.0;  // seconds
    double doubleTalkTo = 20.0;
};

struct ScenarioPlan {
    std::string name;
    std::string description;
    bool room;          // image-source room, else decaying noise
    double rt60;
    int bulkDelayMs;
    bool nonLinear;     // mild loudspeaker saturation
    double noiseDb;     // background noise RMS (dBFS); -200 for none
};

const std::vector<ScenarioPlan>& scenarioPlans();

// Builds one scenario from far and near speech of equal length (40 s).
Scenario buildScenario(const ScenarioPlan& plan, const std::vector<float>& farSpeech,
                       const std::vector<float>& nearSpeech);

}  // namespace echobench
