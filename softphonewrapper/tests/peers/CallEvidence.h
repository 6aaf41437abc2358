#pragma once
// What a call left behind, read back by the whole-call peer tests: WAV recordings of what each
// side heard (one tone standing clear of the other, without gaps), what the capture of the
// call's own UDP datagrams (peers::PacketCapture) shows of an encrypted call's offers, answers
// and packets, and a picture the far end saved of the video it received; and a wait for a
// recording to grow, for a call that talks until it has.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "media/tests/Goertzel.h"
#include "platform/testsupport/PacketCapture.h"
#include "platform/testsupport/PeerProcess.h"
#include "platform/testsupport/GstLaunch.h"

namespace callcheck {

/// The mono samples of a WAV file (16-bit PCM or 32-bit float) at 8 kHz as 16-bit values: a file
/// at a multiple of 8 kHz is decimated (the tones checked lie far below 4 kHz). Empty when the
/// file is missing or of another format.
inline std::vector<int16_t> samplesAt8k(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u16 = [&](size_t at) { return static_cast<unsigned>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8); };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return {};
  unsigned format = 0, channels = 0, rate = 0, bits = 0;
  std::vector<int16_t> samples;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const size_t size = std::min<size_t>(u32(at + 4), bytes.size() - at - 8);
    if (id == "fmt " && size >= 16) {
      format = u16(at + 8);
      channels = u16(at + 10);
      rate = u32(at + 12);
      bits = u16(at + 22);
    } else if (id == "data" && channels == 1 && rate >= 8000 && rate % 8000 == 0) {
      const size_t step = rate / 8000;
      if (format == 1 && bits == 16) {
        for (size_t i = 0; i + 1 < size; i += 2 * step) samples.push_back(static_cast<int16_t>(u16(at + 8 + i)));
      } else if (format == 3 && bits == 32) {
        for (size_t i = 0; i + 3 < size; i += 4 * step) {
          float v;
          std::memcpy(&v, bytes.data() + at + 8 + i, 4);
          samples.push_back(static_cast<int16_t>(std::max(-1.0f, std::min(1.0f, v)) * 32767));
        }
      }
    }
    at += 8 + size + (size & 1);
  }
  return samples;
}

/// The largest file of `folder` whose name holds `part`; empty when none. A re-INVITE that
/// changes the media restarts the recording in a new file (baresip names its files by the
/// second, the program by the media session): the one of the call's main stretch is the largest.
inline std::string fileWith(const std::string& folder, const std::string& part) {
  std::string largest;
  uintmax_t size = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().find(part) == std::string::npos) continue;
    if (largest.empty() || entry.file_size() > size) {
      largest = entry.path().string();
      size = entry.file_size();
    }
  }
  return largest;
}

/// Waits, for at most `boundMs` of real time, until the largest recording of `folder` whose
/// name holds `part` holds `seconds` of sound: for a call that talks until the engine has
/// recorded what the checks read (a loaded machine records it later, never less of it). The
/// engine's recordings tell their length as they grow; baresip's only once closed.
inline bool waitForRecording(const std::string& folder, const std::string& part, double seconds, int boundMs) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  const size_t wanted = static_cast<size_t>(seconds * 8000);
  for (;;) {
    const std::string recording = fileWith(folder, part);
    if (!recording.empty() && samplesAt8k(recording).size() >= wanted) return true;
    if (std::chrono::steady_clock::now() >= giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

/// How a recording of one tone sounds from 1 s in, for `seconds`: the tone stands at least
/// 20 dB above `other` in the whole stretch, and no 20 ms block of it is silent, or (for a call
/// on a loaded machine, where a late packet may leave one silent) at most `silentShare` of them.
inline std::string toneCheck(const std::vector<int16_t>& samples, double hz, double other, double seconds,
                             double silentShare = 0) {
  const size_t from = 8000, to = from + static_cast<size_t>(seconds * 8000);
  if (samples.size() < to) return "only " + std::to_string(samples.size() / 8) + " ms recorded";
  const std::vector<int16_t> stretch(samples.begin() + from, samples.begin() + to);
  const double ratio = tonecheck::decibels(tonecheck::goertzel(stretch, hz) / (tonecheck::goertzel(stretch, other) + 1));
  if (ratio < 20) return std::to_string(static_cast<int>(hz)) + " Hz only " + std::to_string(ratio) + " dB above " +
                         std::to_string(static_cast<int>(other)) + " Hz";
  size_t blocks = 0, silent = 0, firstGap = 0;
  for (size_t block = 0; block + 160 <= stretch.size(); block += 160, ++blocks) {
    double energy = 0;
    for (size_t i = block; i < block + 160; ++i) energy += double(stretch[i]) * stretch[i];
    if (energy / 160 < 1000 && silent++ == 0) firstGap = block;
  }
  if (silent > silentShare * blocks)
    return std::to_string(silent) + " of " + std::to_string(blocks) + " blocks silent, the first at " +
           std::to_string(1000 + firstGap / 8) + " ms";
  return "";
}

/// The names and sizes of a folder's files, for a failure's message.
inline std::string listing(const std::string& folder) {
  std::string text;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    text += entry.path().filename().string() + " (" + std::to_string(entry.file_size()) + ") ";
  return text;
}

/// Empty when the PNG picture at `path` shows something: at least 20 bright pixels (luma above
/// 200) and a tenth of them or more dark (below 100), as our test camera's white ball on its
/// black ground does; a blank frame, a black one or a uniform grey one does not. `width` and
/// `height` receive its size. Stock GStreamer (pngdec) decodes it into grey beside it.
inline std::string pictureCheck(const std::string& path, int& width, int& height) {
  std::ifstream in(path, std::ios::binary);
  const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (png.size() < 24 || png.compare(1, 3, "PNG") != 0 || png.compare(12, 4, "IHDR") != 0)
    return "no PNG picture (" + std::to_string(png.size()) + " bytes)";
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(png[at + i]);
    return v;
  };
  width = static_cast<int>(u32(16));
  height = static_cast<int>(u32(20));
  const std::string grey = path + ".grey";
  const peers::GstLaunchResult run = peers::gstLaunch(
      "filesrc location=" + path + " ! pngdec ! videoconvert ! video/x-raw,format=GRAY8 ! filesink location=" + grey, 30);
  if (run.status != 0) return "pngdec did not decode it: " + run.output;
  std::ifstream decoded(grey, std::ios::binary);
  const std::string pixels((std::istreambuf_iterator<char>(decoded)), std::istreambuf_iterator<char>());
  const size_t stride = (static_cast<size_t>(width) + 3) & ~size_t(3);  // GStreamer's rows of 4-byte multiples
  if (width <= 0 || height <= 0 || pixels.size() < stride * static_cast<size_t>(height))
    return std::to_string(width) + "x" + std::to_string(height) + " decoded into only " + std::to_string(pixels.size()) + " bytes";
  size_t bright = 0, dark = 0;
  for (size_t row = 0; row < static_cast<size_t>(height); ++row)
    for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
      const auto luma = static_cast<uint8_t>(pixels[row * stride + x]);
      bright += luma > 200;
      dark += luma < 100;
    }
  const size_t all = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (bright < 20 || dark < all / 10)
    return std::to_string(width) + "x" + std::to_string(height) + " with " + std::to_string(bright) + " bright and " +
           std::to_string(dark) + " dark pixels";
  return "";
}

/// G.711 mu-law to a 16-bit sample.
inline int16_t fromMulaw(uint8_t byte) {
  const int value = ~byte & 0xFF;
  const int magnitude = (((value & 0x0F) << 3) + 0x84) << ((value & 0x70) >> 4);
  return static_cast<int16_t>((value & 0x80) ? 0x84 - magnitude : magnitude - 0x84);
}

/// The bytes of tshark's hexadecimal field text ("80:00:1a" or "80001a").
inline std::vector<uint8_t> hexBytes(const std::string& text) {
  std::vector<uint8_t> bytes;
  std::string digits;
  for (char c : text)
    if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
  for (size_t i = 0; i + 1 < digits.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return bytes;
}

/// The share of a block's energy at `hz`: 1 for a pure tone at that pitch, about 2/size for
/// noise.
inline double toneShare(const std::vector<int16_t>& block, double hz) {
  double energy = 0;
  for (int16_t x : block) energy += double(x) * x;
  if (block.empty() || energy == 0) return 0;
  return tonecheck::goertzel(block, hz) / (energy * block.size() / 2);
}

/// Empty when every SDP body of an INVITE or a 200 of the call's own on UDP offers or answers
/// RTP/SAVP with the 32-bit-tag suite only, and there are at least two (offer and answer); else
/// what was seen.
inline std::string savpShortTagCheck(peers::PacketCapture& capture) {
  const std::vector<std::string> bodies = capture.fields(
      "sip && sdp && (sip.Method == \"INVITE\" || sip.Status-Code == 200)", {"sdp.media", "sdp.media_attr"});
  if (bodies.size() < 2) return "fewer than an offer and an answer: " + ::testing::PrintToString(bodies);
  for (const std::string& body : bodies)
    if (body.find("RTP/SAVP") == std::string::npos ||
        body.find("crypto:1 AES_CM_128_HMAC_SHA1_32 inline:") == std::string::npos || body.find("_80") != std::string::npos)
      return "not RTP/SAVP with the 32-bit tag only: " + body;
  return "";
}

/// The PCMU packets of an SRTP call as tshark follows them from the call's own SIP, counted by
/// direction (received: sent to `deviceAddress`).
struct SrtpPackets {
  size_t sent = 0, received = 0;
  /// Packets whose UDP payload is not a 12-byte header, 20 ms of PCMU and a 4-byte tag.
  std::vector<std::string> odd;
  /// Each packet's encrypted payload read as PCMU.
  std::vector<std::vector<int16_t>> asPcmu;

  /// The mean share of the payloads' energy at `hz`: about 1/80 for noise, near 1 for a packet
  /// of one clear tone.
  double meanToneShare(double hz) const {
    double shares = 0;
    for (const std::vector<int16_t>& block : asPcmu) shares += toneShare(block, hz);
    return shares / std::max<size_t>(asPcmu.size(), 1);
  }
};

inline SrtpPackets srtpPackets(peers::PacketCapture& capture, const std::string& deviceAddress) {
  SrtpPackets packets;
  for (const std::string& entry : capture.fields("rtp && rtp.setup && rtp.p_type == 0",
                                                 {"ip.dst", "udp.length", "srtp.enc_payload", "srtp.auth_tag"})) {
    std::istringstream in(entry);
    std::string destination, payload, tag;
    unsigned length = 0;
    in >> destination >> length >> payload >> tag;
    ++(destination == deviceAddress ? packets.received : packets.sent);
    if (length != 8 + 12 + 160 + 4 || hexBytes(tag).size() != 4) packets.odd.push_back(entry);
    packets.asPcmu.emplace_back();
    for (uint8_t byte : hexBytes(payload)) packets.asPcmu.back().push_back(fromMulaw(byte));
  }
  return packets;
}

}  // namespace callcheck
