// Command-line helper of the encoder comparison script:
//   vek_h264_tool gen W H N out.yuv          writes the synthetic moving sequence
//   vek_h264_tool enc W H N KBPS in.yuv out.264
//                                            encodes it; prints "fps <value>" on stderr
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/simulcast/encoder_session.h"
#include "plugins/simulcast/tests/enc_sequence.h"

// Two independent modes, chosen by the first argument. In gen mode each picture is made and
// written in turn; in enc mode all pictures are read into memory first, so the timed loop holds
// encoding alone and no file access. The bitstream gathers in the session and is written after the
// clock has stopped. The exit code is 0 on success, 1 when a file cannot be opened and 2 for
// arguments that fit neither mode.
int main(int argc, char **argv)
{
    if (argc >= 6 && !std::strcmp(argv[1], "gen")) {
        const int w = std::atoi(argv[2]), h = std::atoi(argv[3]), n = std::atoi(argv[4]);
        FILE *f = std::fopen(argv[5], "wb");
        if (!f)
            return 1;
        for (int i = 0; i < n; ++i) {
            const auto p = enc_test::make_picture(enc_test::Pattern::Moving, w, h, i, 11);
            std::fwrite(p.data(), 1, p.size(), f);
        }
        std::fclose(f);
        return 0;
    }
    if (argc >= 8 && !std::strcmp(argv[1], "enc")) {
        const int w = std::atoi(argv[2]), h = std::atoi(argv[3]), n = std::atoi(argv[4]), kbps = std::atoi(argv[5]);
        FILE *in = std::fopen(argv[6], "rb");
        if (!in)
            return 1;
        std::vector<std::vector<uint8_t>> pics;
        // One luma byte per pixel plus two quarter-size chroma planes: 640x480 gives 460800 bytes.
        const size_t size = (size_t)w * h * 3 / 2;
        for (int i = 0; i < n; ++i) {
            std::vector<uint8_t> p(size);
            // A short read ends the input early: with N = 100 and a file of 60 whole pictures, 60
            // are encoded, and the rate divides by pics.size(), not by N.
            if (std::fread(p.data(), 1, size, in) != size)
                break;
            pics.push_back(std::move(p));
        }
        std::fclose(in);
        vek_bench::EncoderSession s(w, h, kbps);
        s.keep_stream = true;
        const auto t0 = std::chrono::steady_clock::now();
        for (const auto &p : pics)
            s.encode(p.data());
        const double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        FILE *out = std::fopen(argv[7], "wb");
        if (!out)
            return 1;
        std::fwrite(s.stream.data(), 1, s.stream.size(), out);
        std::fclose(out);
        std::fprintf(stderr, "fps %.2f\n", (double)pics.size() / sec);
        return 0;
    }
    std::fprintf(stderr, "usage: vek_h264_tool gen W H N out.yuv | enc W H N KBPS in.yuv out.264\n");
    return 2;
}
