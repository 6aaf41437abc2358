// The three voice-processing chains compared on the same files: ours (Kz30AEC, noise
// suppression always on, AGC off), speexdsp's echo canceller followed by its preprocessor
// (residual-echo suppression and noise suppression on, AGC off), and webrtc-audio-processing
// 0.3 (AEC with the stream delay given, noise suppression on, AGC off).
#pragma once

#include <memory>
#include <string>

namespace echobench {

class Chain {
 public:
    virtual ~Chain() = default;
    virtual const char* name() const = 0;
    // One 480-sample block: far end (what is played), microphone, cleaned output.
    virtual void process(const float* far, const float* mic, float* out) = 0;
    // The settings, as printed into the README.
    virtual std::string settings() const = 0;
};

struct ChainConfig {
    int bulkDelayMs;  // the playout-plus-capture delay the engine would measure
    int tailMs;       // echo tail to cover: delay and room
};

std::unique_ptr<Chain> makeOurs(const ChainConfig& config);
std::unique_ptr<Chain> makeSpeex(const ChainConfig& config);
std::unique_ptr<Chain> makeWebrtc(const ChainConfig& config);

}  // namespace echobench
