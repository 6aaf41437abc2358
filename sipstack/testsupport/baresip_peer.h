#pragma once
// baresip as a far user agent of the peer tests, headless: the test writes its configuration
// folder (one account, file-based audio from a WAV file of silence or of one tone, no sound
// card, auto-answer),
// starts it with -f <folder> (optionally with SRTP required and the calls' audio recorded to
// WAV files), and drives it through its ctrl_tcp module: netstring-framed JSON
// commands ("dial", "hold", "resume", "hangup") and the events it reports back
// (REGISTER_OK, CALL_ESTABLISHED, CALL_CLOSED ...). With video on, it sends and takes H.264
// (avcodec) from a moving test picture (fakevideo), and its snapshot module saves the last
// picture it decoded on command.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/testsupport/PeerProcess.h"

namespace siptest {

/// The ports baresip takes its media from (RTP and RTCP): apart from the device's under test and
/// from the kernel's ephemeral ones, so that a packet capture can name them.
constexpr unsigned short kBaresipMediaPortFirst = 23000, kBaresipMediaPortLast = 23999;

/// BaresipSetup::source_seconds of a tone that lasts as long as the call.
constexpr int kEndlessSource = 0;

struct BaresipSetup {
  std::string user = "2001";
  std::string display_name;       // the name its requests give in From; none when empty
  std::string registrar;          // "127.0.0.2:5060": registers there when set
  std::string password = "secret-1001";
  unsigned short sip_port = 0;    // 0: a free one
  bool auto_answer = true;
  std::string media_encryption;  // the account's mediaenc ("srtp-mand"); loads the srtp module
  std::string record_dir;        // when set, the sndfile module records each call's audio there
  int tone_hz = 0;               // the audio source: a tone of this pitch, silence when 0
  int source_seconds = 60;       // how long the source lasts: baresip ends a call when it runs out
                                 // (kEndlessSource: a tone of tone_hz that never does, from ausine)
  std::string player = "aubridge,nowhere";  // "alsa,null": ALSA's null PCM (loads the alsa module)
  bool video = false;                       // H.264 from fakevideo's test picture, shown nowhere
  std::string video_size = "352x288";       // the picture baresip sends
  /// baresip's rtp_bandwidth in kbit/s ("512-1128"): its offers and answers then carry b=AS,
  /// 128 on audio and the rest of the maximum on video. None when empty.
  std::string rtp_bandwidth;
};

class BaresipPeer {
 public:
  ~BaresipPeer() {
    if (control_ != -1) close(control_);
  }

  /// Empty when baresip and the modules the tests load are installed; else why not.
  static std::string missing() {
    if (peers::findProgram("baresip").empty()) return "baresip is not installed (scripts/install-deps installs it)";
    for (const char* module : {"g711", "aufile", "aubridge", "account", "menu", "ctrl_tcp"}) {
      if (!std::ifstream(module_path() + "/" + module + ".so")) return std::string("baresip lacks its module ") + module;
    }
    return {};
  }

  /// Empty when the video modules are installed too; else why not.
  static std::string missing_video() {
    std::string why = missing();
    for (const char* module : {"avcodec", "fakevideo", "snapshot"}) {
      if (why.empty() && !std::ifstream(module_path() + "/" + module + ".so"))
        why = std::string("baresip lacks its video module ") + module + " (baresip-ffmpeg, scripts/install-deps)";
    }
    return why;
  }

  /// Writes the folder, starts baresip and connects to its control socket. The ports are
  /// picked free a moment before baresip binds them, so a test running beside this one can
  /// take one in between (an outgoing connection's ephemeral port, say): baresip then never
  /// listens, and it is started again on fresh ports.
  bool start(const BaresipSetup& setup, const std::string& log_file, std::string& error) {
    setup_ = setup;
    log_file_ = log_file;
    std::string failures;
    for (int attempt = 1; attempt <= 3; ++attempt) {
      if (attempt > 1) process_.stop();
      if (!setup.sip_port) setup_.sip_port = free_sip_port();
      unsigned short control_port = peers::freeTcpPort();
      auto own_sip_port = [&](unsigned short port) { return port == setup_.sip_port || port == setup_.sip_port + 1; };
      for (int i = 0; i < 50 && own_sip_port(control_port); ++i) control_port = peers::freeTcpPort();
      if (start_once(control_port, error)) return true;
      failures += "attempt " + std::to_string(attempt) + ": " + error + "; its log ends with:" + log_tail() + "\n";
    }
    error = failures;
    return false;
  }

  unsigned short sip_port() const { return setup_.sip_port; }

  /// Sends one command ("dial", "sip:1001@127.0.0.2:5060"); its answer arrives with poll().
  bool command(const std::string& name, const std::string& params = "") {
    std::string json = "{\"command\":\"" + name + "\",\"params\":\"" + params + "\",\"token\":\"t" +
                       std::to_string(++token_) + "\"}";
    std::string framed = std::to_string(json.size()) + ":" + json + ",";
    return send(control_, framed.data(), framed.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(framed.size());
  }

  /// Reads what baresip has reported so far (does not wait).
  void poll() {
    struct pollfd p = {control_, POLLIN, 0};
    while (control_ != -1 && ::poll(&p, 1, 0) > 0) {
      char buffer[8192];
      ssize_t n = recv(control_, buffer, sizeof(buffer), 0);
      if (n <= 0) break;
      pending_.append(buffer, static_cast<size_t>(n));
    }
    // Netstrings: "<length>:<json>,".
    for (;;) {
      size_t colon = pending_.find(':');
      if (colon == std::string::npos) break;
      size_t length = std::stoul(pending_.substr(0, colon));
      if (pending_.size() < colon + 1 + length + 1) break;
      messages_.push_back(pending_.substr(colon + 1, length));
      pending_.erase(0, colon + 1 + length + 1);
    }
  }

  /// How many events of this type ("CALL_ESTABLISHED") baresip reported.
  size_t count(const std::string& type) {
    poll();
    size_t n = 0;
    for (const auto& message : messages_) n += message.find("\"type\":\"" + type + "\"") != std::string::npos;
    return n;
  }

  /// Every message so far, one a line (for failure reports).
  std::string transcript() {
    poll();
    std::string text;
    for (const auto& message : messages_) text += message + "\n";
    return text;
  }

  std::string log() const {
    std::ifstream in(log_file_);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

 private:
  /// One try at start() on these ports.
  bool start_once(unsigned short control_port, std::string& error) {
    const bool alsa = setup_.player.rfind("alsa,", 0) == 0;
    // A file source ends the call when it runs out; ausine never does, but makes 48 kHz stereo
    // only, which baresip resamples for the codec.
    const bool endless = setup_.source_seconds == kEndlessSource && setup_.tone_hz > 0;
    if (!endless) write_source(dir_.path() + "/source.wav", setup_.source_seconds, setup_.tone_hz);
    const std::string source = endless ? "ausine," + std::to_string(setup_.tone_hz) + "\n"
                                              "ausrc_srate\t\t48000\nausrc_channels\t\t2\n"
                                       : "aufile," + dir_.path() + "/source.wav\n";
    dir_.write("config", "poll_method\t\tepoll\n"
                         "sip_listen\t\t127.0.0.1:" + std::to_string(setup_.sip_port) + "\n"
                         "sip_trans_def\t\tudp\n"
                         "rtp_ports\t\t" + std::to_string(kBaresipMediaPortFirst) + "-" +
                         std::to_string(kBaresipMediaPortLast) + "\n"
                         "net_interface\t\t127.0.0.1\n"
                         "audio_source\t\t" + source +
                         "audio_player\t\t" + setup_.player + "\n"
                         "audio_alert\t\t" + setup_.player + "\n"
                         "module_path\t\t" + module_path() + "\n"
                         "module\t\t\tg711.so\nmodule\t\t\taufile.so\nmodule\t\t\taubridge.so\n" +
                         (endless ? "module\t\t\tausine.so\n" : "") +
                         (alsa ? "module\t\t\talsa.so\n" : "") +
                         (setup_.media_encryption.empty() ? "" : "module\t\t\tsrtp.so\n") +
                         (setup_.record_dir.empty() ? "" : "module\t\t\tsndfile.so\nsnd_path\t\t" + setup_.record_dir + "\n") +
                         video_config() +
                         "module_app\t\taccount.so\nmodule_app\t\tmenu.so\nmodule_app\t\tctrl_tcp.so\n"
                         "ctrl_tcp_listen\t\t127.0.0.1:" + std::to_string(control_port) + "\n");
    std::string account = (setup_.display_name.empty() ? "" : "\"" + setup_.display_name + "\" ") + "<sip:" +
                          setup_.user + "@" + (setup_.registrar.empty() ? "127.0.0.1" : setup_.registrar) +
                          ">;auth_pass=" + setup_.password + ";regint=" + (setup_.registrar.empty() ? "0" : "600");
    if (setup_.auto_answer) account += ";answermode=auto";
    if (!setup_.media_encryption.empty()) account += ";mediaenc=" + setup_.media_encryption;
    dir_.write("accounts", account + "\n");
    dir_.write("contacts", "");
    if (!process_.start({peers::findProgram("baresip"), "-v", "-f", dir_.path()}, log_file_)) {
      error = "baresip did not start";
      return false;
    }
    if (!peers::waitForTcpPort(control_port, 10000)) {
      error = "baresip's control socket does not listen; see " + log_file_;
      return false;
    }
    if (control_ != -1) close(control_);
    control_ = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(control_port);
    if (connect(control_, reinterpret_cast<struct sockaddr*>(&at), sizeof(at)) != 0) {
      error = "no connection to baresip's control socket";
      return false;
    }
    return true;
  }

  /// The configuration lines of the video modules (none without video) and the bandwidth.
  std::string video_config() const {
    std::string text;
    if (setup_.video)
      text = "module\t\t\tavcodec.so\nmodule\t\t\tfakevideo.so\nmodule\t\t\tsnapshot.so\n"
             "video_source\t\tfakevideo,nil\nvideo_display\t\tfakevideo,nil\n"
             "video_size\t\t" + setup_.video_size + "\nvideo_fps\t\t15\n";
    if (!setup_.rtp_bandwidth.empty()) text += "rtp_bandwidth\t\t" + setup_.rtp_bandwidth + "\n";
    return text;
  }

  /// A port for baresip's SIP: it listens on UDP and TCP there and on TCP one above (TLS), and
  /// gives up at start when any of the three is taken. A UDP port the kernel handed out can
  /// still be some TCP connection's local port on the loopback, so the TCP side is tried too.
  static unsigned short free_sip_port() { return peers::freeSipPort(1); }

  /// The last lines of baresip's log (for failure reports).
  std::string log_tail() const {
    const std::string text = log();
    size_t from = text.size();
    for (int lines = 0; lines <= 15 && from != 0; ++lines) {
      const size_t newline = text.rfind('\n', from - 1);
      from = newline == std::string::npos ? 0 : newline;
    }
    return text.substr(from);
  }

  static std::string module_path() { return "/usr/lib/baresip/modules"; }

  /// A mono 8 kHz 16-bit WAV file of silence or of one tone at a third of full scale (the audio
  /// source: no sound card is needed).
  static void write_source(const std::string& path, int seconds, int tone_hz) {
    const uint32_t samples = 8000u * static_cast<uint32_t>(seconds);
    const uint32_t data = samples * 2;
    std::string header = "RIFF";
    auto u32 = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) header.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](uint16_t v) {
      header.push_back(static_cast<char>(v & 0xff));
      header.push_back(static_cast<char>(v >> 8));
    };
    u32(36 + data);
    header += "WAVEfmt ";
    u32(16);
    u16(1);      // PCM
    u16(1);      // mono
    u32(8000);   // sample rate
    u32(16000);  // byte rate
    u16(2);      // block align
    u16(16);     // bits per sample
    header += "data";
    u32(data);
    std::ofstream out(path, std::ios::binary);
    std::string samples_bytes(data, '\0');
    for (uint32_t i = 0; tone_hz > 0 && i < samples; ++i) {
      const auto v = static_cast<int16_t>(10000.0 * std::sin(2.0 * M_PI * tone_hz * i / 8000.0));
      samples_bytes[2 * i] = static_cast<char>(v & 0xff);
      samples_bytes[2 * i + 1] = static_cast<char>((v >> 8) & 0xff);
    }
    out << header << samples_bytes;
  }

  BaresipSetup setup_;
  std::string log_file_;
  peers::TempDir dir_;
  peers::ChildProcess process_;
  int control_ = -1;
  int token_ = 0;
  std::string pending_;
  std::vector<std::string> messages_;
};

}  // namespace siptest
