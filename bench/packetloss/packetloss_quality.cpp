// Prints the concealment quality table (SNR / segmental SNR / log-spectral distance, in dB, of
// the lost 20 ms packets) for spoken sentences and a synthetic voiced signal.
#include <cstdio>
#include <string>

#include "bench/packetloss/plc_quality.h"

int main() {
  const std::vector<double> rates = {0.05, 0.10, 0.20};
  std::vector<plcq::Row> rows;
  std::string why;
  const std::vector<float> speech = plcq::speech(&why);
  if (speech.empty())
    std::fprintf(stderr, "no speech: %s\n", why.c_str());
  else
    rows = plcq::evaluate("speech", speech, rates);
  const std::vector<plcq::Row> voiced = plcq::evaluate("voiced", plcq::voicedSignal(8.0), rates);
  rows.insert(rows.end(), voiced.begin(), voiced.end());
  std::fputs("Each cell: SNR / segmental SNR / log-spectral distance (dB) over the lost packets.\n\n", stdout);
  std::fputs(plcq::table(rows).c_str(), stdout);
  return 0;
}
