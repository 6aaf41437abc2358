/*
 * Puts three echo cancellers behind the Chain interface, so that a caller can feed each the same
 * far-end and microphone blocks and compare the outputs. A chain configures its library once, on
 * construction, and then adapts from block to block, so blocks must arrive in order and a new
 * recording needs a new chain. The factories at the end are the way to get one. The settings texts
 * are written by hand and have to be changed together with the calls they describe.
 */
#include "bench/kz30/echo_chains.h"

#include <speex/speex_echo.h>
#include <speex/speex_preprocess.h>
#include <webrtc/modules/audio_processing/include/audio_processing.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "bench/kz30/echo_scenarios.h"
#include "plugins/audio/external/audio-kz30/src/aec/Kz30AEC.h"

namespace echobench {

namespace {

class OursChain : public Chain {
 public:
    const char* name() const override { return "Kz30"; }
    void process(const float* far, const float* mic, float* out) override {
        std::memcpy(far_, far, sizeof far_);
        std::memcpy(mic_, mic, sizeof mic_);
        // Works on member copies, so the caller's const blocks stay untouched. Only out leaves the
        // chain; speaker_ is just the place for Process's other output.
        aec_.Process(far_, mic_, speaker_, out, kBlock);
    }
    std::string settings() const override {
        return "Kz30AEC defaults (low-delay filter bank, noise reduction and comfort noise on), no SetDelay (the "
               "delay estimation finds the echo), no Kz30AGC";
    }

 private:
    Kz30AEC aec_;
    float far_[kBlock], mic_[kBlock], speaker_[kBlock];
};

short toShort(float v) {
    // Rounds and clamps before the cast, because converting an out-of-range float to short is
    // undefined: 1.2 gives 39320 and is held at 32767.
    float s = std::round(v * 32767.0f);
    return static_cast<short>(std::clamp(s, -32768.0f, 32767.0f));
}

class SpeexChain : public Chain {
 public:
    SpeexChain() {
        // Rounds the tail up to whole blocks: 500 ms is 24000 samples, exactly 50 blocks of 480,
        // while 505 ms would be 24240 and become 51 blocks, 24480.
        tail_ = (kSpeexTailMs * kRate / 1000 + kBlock - 1) / kBlock * kBlock;
        echo_ = speex_echo_state_init(kBlock, tail_);
        int rate = kRate;
        // The init call takes no rate, so the canceller has to be told that it runs at 48 kHz.
        speex_echo_ctl(echo_, SPEEX_ECHO_SET_SAMPLING_RATE, &rate);
        pre_ = speex_preprocess_state_init(kBlock, kRate);
        // Lets the preprocessor read the canceller's state to estimate the echo that is left. It
        // keeps the pointer, so echo_ must outlive its use in pre_; the destructor therefore
        // destroys pre_ first.
        speex_preprocess_ctl(pre_, SPEEX_PREPROCESS_SET_ECHO_STATE, echo_);
        int on = 1, off = 0;
        speex_preprocess_ctl(pre_, SPEEX_PREPROCESS_SET_DENOISE, &on);
        speex_preprocess_ctl(pre_, SPEEX_PREPROCESS_SET_AGC, &off);
    }
    ~SpeexChain() override {
        speex_preprocess_state_destroy(pre_);
        speex_echo_state_destroy(echo_);
    }
    const char* name() const override { return "speexdsp"; }
    void process(const float* far, const float* mic, float* out) override {
        for (int i = 0; i < kBlock; ++i) {
            far_[i] = toShort(far[i]);
            mic_[i] = toShort(mic[i]);
        }
        // speexdsp takes the microphone before the far end, the reverse of this method's own
        // order. The preprocessor then cleans out_ in place, and must follow the canceller whose
        // state it reads.
        speex_echo_cancellation(echo_, mic_, far_, out_);
        speex_preprocess_run(pre_, out_);
        for (int i = 0; i < kBlock; ++i) {
            out[i] = out_[i] / 32768.0f;
        }
    }
    std::string settings() const override {
        return "speex_echo_state_init(480, " + std::to_string(tail_) + " = " + std::to_string(kSpeexTailMs) +
               " ms in every scenario), sampling rate 48000; preprocessor with the echo state (residual echo "
               "suppression at its defaults -40/-15 dB), denoise on, AGC off; 16-bit samples";
    }

 private:
    SpeexEchoState* echo_;
    SpeexPreprocessState* pre_;
    int tail_;
    short far_[kBlock], mic_[kBlock], out_[kBlock];
};

class WebrtcChain : public Chain {
 public:
    WebrtcChain() : config_(kRate, 1, false) {
        // What a deployment without a trusted delay figure runs: the canceller finds the delay
        // itself, with the filter long enough for it.
        webrtc::Config extra;
        // The Config owns the objects handed to Set and deletes them, so they need no delete here.
        // They are set before Create, which reads them.
        extra.Set<webrtc::DelayAgnostic>(new webrtc::DelayAgnostic(true));
        extra.Set<webrtc::ExtendedFilter>(new webrtc::ExtendedFilter(true));
        apm_.reset(webrtc::AudioProcessing::Create(extra));
        apm_->echo_cancellation()->enable_drift_compensation(false);
        apm_->echo_cancellation()->set_suppression_level(webrtc::EchoCancellation::kHighSuppression);
        apm_->echo_cancellation()->Enable(true);
        apm_->noise_suppression()->set_level(webrtc::NoiseSuppression::kModerate);
        apm_->noise_suppression()->Enable(true);
        apm_->gain_control()->Enable(false);
        apm_->high_pass_filter()->Enable(true);
    }
    const char* name() const override { return "webrtc-0.3"; }
    void process(const float* far, const float* mic, float* out) override {
        std::memcpy(far_, far, sizeof far_);
        const float* rsrc[1] = {far_};
        float* rdst[1] = {farOut_};
        // The far-end block goes in before the microphone block that may hold its echo. Both calls
        // take 10 ms at a time, which is 480 samples at 48 kHz. The reverse stream needs a
        // destination, but farOut_ is not used further.
        apm_->ProcessReverseStream(rsrc, config_, config_, rdst);
        apm_->set_stream_delay_ms(0);  // required every block; delay-agnostic mode ignores it
        std::memcpy(mic_, mic, sizeof mic_);
        const float* src[1] = {mic_};
        float* dst[1] = {out};
        apm_->ProcessStream(src, config_, config_, dst);
    }
    std::string settings() const override {
        return "AudioProcessing at 48 kHz float: echo_cancellation on (delay-agnostic, extended filter, high "
               "suppression, no drift compensation), set_stream_delay_ms(0) each block, noise_suppression moderate, "
               "high-pass filter on, gain_control off";
    }

 private:
    std::unique_ptr<webrtc::AudioProcessing> apm_;
    webrtc::StreamConfig config_;
    float far_[kBlock], farOut_[kBlock], mic_[kBlock];
};

}  // namespace

std::unique_ptr<Chain> makeOurs() { return std::make_unique<OursChain>(); }
std::unique_ptr<Chain> makeSpeex() { return std::make_unique<SpeexChain>(); }
std::unique_ptr<Chain> makeWebrtc() { return std::make_unique<WebrtcChain>(); }

}  // namespace echobench
