// The three voice-processing chains compared on the same files, each set up as a deployment
// runs it: nobody knows the room, so no chain is told the echo path's delay or length. Ours
// (Kz30AEC with its own delay estimation, noise suppression always on, AGC off), speexdsp's
// echo canceller followed by its preprocessor (a fixed tail that covers the longest delay and
// reverberation of the scenarios; residual-echo and noise suppression on, AGC off), and
// webrtc-audio-processing 0.3 (delay-agnostic AEC with the extended filter, a stream delay of
// 0, noise suppression on, AGC off).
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

// speexdsp's filter length: the longest bulk delay (200 ms) plus half the longest RT60 (0.6 s)
// of the scenarios, for every scenario.
constexpr int kSpeexTailMs = 500;

std::unique_ptr<Chain> makeOurs();
std::unique_ptr<Chain> makeSpeex();
std::unique_ptr<Chain> makeWebrtc();

}  // namespace echobench
