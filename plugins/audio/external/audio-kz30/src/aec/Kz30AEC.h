// The audio engine's one entry into the voice-processing library.
//
// Every 10 ms the engine hands over four equally long mono float buffers at 48 kHz: the
// far-end signal, the microphone signal, and the two outputs. The loudspeaker output is the
// far end after DC removal and the loudspeaker limiter; the network output is the microphone
// after DC removal, high-pass, sub-band echo compensation, residual-echo and noise
// suppression with comfort noise. Far end and microphone are changed in place (DC removal;
// samples that are not finite become 0). Work is done in 480-sample blocks.
//
// One object per engine, used from one thread; SetDelay, Process and Reset are called in
// sequence. Nothing allocates in Process.
#pragma once

struct AecModules;

class Kz30AEC {
 public:
    Kz30AEC();
    ~Kz30AEC();
    Kz30AEC(const Kz30AEC&) = delete;
    Kz30AEC& operator=(const Kz30AEC&) = delete;

    // Returns 0 and writes nothing when n is not a multiple of 480 (or a buffer is missing);
    // else processes n / 480 blocks and returns 1 (n <= 0 processes nothing). An object whose
    // creation failed passes the far end through and writes silence to the network output.
    int Process(float* far, float* mic, float* speakerOut, float* netOut, int n);
    // The engine's measured playout-plus-capture delay in milliseconds.
    void SetDelay(float delayMs);
    // Builds a fresh set of modules; all adaptive state starts again. When building fails,
    // the current modules stay in use.
    void Reset();
    // True when the modules exist.
    bool IsReady() const { return modules_ != nullptr; }

    void InitAECModules();
    void DestroyAECModules();

 private:
    AecModules* modules_;
    float delayMs_;
};
