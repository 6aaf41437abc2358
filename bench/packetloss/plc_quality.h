// Concealment quality: signals with 20 ms packets lost at random or in bursts, concealed by
// silence, by repeating the last packet, by our concealer, by Opus's decoder and by spandsp's
// (at 8 kHz), measured on the lost packets against the original.
#pragma once

#include <string>
#include <vector>

namespace plcq {

// Loss of 20 ms packets: independent (random) or in bursts (Gilbert-Elliott: a good and a bad
// state, every packet of the bad state lost, a mean burst of three packets).
enum class LossModel { Random, Burst };
std::vector<bool> lossPattern(LossModel model, double rate, size_t packets, unsigned seed);

// Metrics over the lost packets only: SNR and segmental SNR (dB, higher is better) and the
// log-spectral distance (dB, lower is better).
struct Metrics {
  double snr = 0, segSnr = 0, lsd = 0;
};
// y is x's concealed copy, already aligned; packet p covers [p * packetLen, (p + 1) * packetLen).
Metrics measure(const std::vector<float>& x, const std::vector<float>& y, const std::vector<bool>& lost,
                size_t packetLen);

// The signals: a synthetic voiced signal (pulses through formants, gliding pitch, syllables),
// and spoken sentences made by espeak-ng and taken to 48 kHz by sox (empty when either tool is
// missing; `why` says what went wrong).
std::vector<float> voicedSignal(double seconds);
std::vector<float> speech(std::string* why);

// Concealment at 48 kHz (`lost` per 20 ms packet); each result is aligned with the input.
std::vector<float> concealSilence(const std::vector<float>& x, const std::vector<bool>& lost, size_t packetLen);
std::vector<float> concealRepeat(const std::vector<float>& x, const std::vector<bool>& lost, size_t packetLen);
std::vector<float> concealOurs(const std::vector<float>& x, const std::vector<bool>& lost, int fsKHz);
// Opus at 48 kHz, 128 kbit/s, 20 ms packets; the decoder's concealment for lost ones (none
// lost: the codec's own ceiling).
std::vector<float> concealOpus(const std::vector<float>& x, const std::vector<bool>& lost);
// spandsp's concealment at 8 kHz.
std::vector<float> concealSpandsp(const std::vector<float>& x8k, const std::vector<bool>& lost);

// 48 kHz to 8 kHz through the rate converter's decimator.
std::vector<float> to8k(const std::vector<float>& x);

// One row of the table: a signal, a loss model and rate, and the metrics of each method.
struct Row {
  std::string signal, loss;
  Metrics silence, repeat, ours, opus, opusCeiling, silence8k, ours8k, spandsp8k;
};
std::vector<Row> evaluate(const std::string& name, const std::vector<float>& x48, const std::vector<double>& rates);
// The rows as a Markdown table.
std::string table(const std::vector<Row>& rows);

}  // namespace plcq
