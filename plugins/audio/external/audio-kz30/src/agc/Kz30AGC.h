// The audio engine's gain control: once per 10 ms, scales the processed capture block by the
// AGC gain computed from the block's own mean absolute level. One object per engine, used on
// the engine's processing thread only. Non-finite samples are treated as silence.
#pragma once

struct Kz30AGCRecord;

class Kz30AGC {
 public:
    Kz30AGC();
    ~Kz30AGC();
    Kz30AGC(const Kz30AGC&) = delete;
    Kz30AGC& operator=(const Kz30AGC&) = delete;

    // False when creation failed; Process then leaves the samples as they are.
    bool IsReady() const;
    void Process(float* samples, int n);
    // The gain of the last Process (1.0 before the first).
    float Gain() const;
    void InitAGCModule();
    void DestroyAGCModule();

 private:
    Kz30AGCRecord* record_;
};
