// Speed of the encoder's deblocking filter per picture: both builds, on an intra picture
// (every edge filtered, the worst case) and on a typical P picture (skips, some coded
// blocks, motion), at 640x480, 1280x720 and 1920x1088; and the generic kernels in their
// vector and plain forms.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "plugins/simulcast/codec/common/com_deblock.h"
#include "plugins/simulcast/codec/common/com_deblock_ssse3.h"
#include "plugins/simulcast/tests/deblock_picture.h"

namespace {

// Times deblocking on synthetic macroblock data. Picture builds the input, with its size counted
// in macroblocks: random pixels, one info record per macroblock and sixteen motion vectors for
// each. BM_DeblockFrame hands all of it to the whole-picture filter, while BM_KernelsGeneric
// derives the edge parameters once before its loop and times only the luma and chroma kernels. One
// Picture serves all iterations of a run.
struct Picture {
    deblock_picture pic;
    std::vector<vek_h264_mbinfo> mbs;
    std::vector<vek_h264_mv> mvs;
    int cls;

    Picture(int w, int h, int cls, bool intra) : pic(w, h), mbs(size_t(w) * h), mvs(16 * size_t(w) * h), cls(cls)
    {
        // The constant seed gives both builds the same input, which makes their figures
        // comparable.
        std::mt19937 rng(1);
        pic.randomize_blocks(rng, 128, 10, 3);
        for (int m = 0; m < w * h; ++m) {
            auto &mb = mbs[m];
            // QP spreads over 28 to 35.
            mb.qp = static_cast<uint8_t>(28 + rng() % 8);
            // Neighbours exist only inside the picture: macroblock 0 gets neither flag, and
            // macroblock w, the first of the second row, gets TOP alone.
            mb.flags = (m % w ? VEK_H264_MBINFO_LEFT : 0) | (m / w ? VEK_H264_MBINFO_TOP : 0);
            // In the mixed picture 9 means intra (about 10%), 0 to 4 the skip branch (50%) and 5
            // to 8 a random coded-block mask (40%).
            const int kind = intra ? 9 : int(rng() % 10);
            if (kind == 9) {
                mb.flags |= VEK_H264_MBINFO_INTRA;
                mb.mode = 5;
                for (int k = 0; k < 16; ++k)
                    mvs[16 * m + k] = mv_null;
                continue;
            }
            // All sixteen blocks share this vector, so vectors differ only across macroblock
            // borders, not inside one.
            const vek_h264_mv v{static_cast<int16_t>(rng() % 9), static_cast<int16_t>(rng() % 9), 0};
            for (int k = 0; k < 16; ++k)
                mvs[16 * m + k] = v;
            if (kind < 5) {
                mb.mode = -1;
                mb.deblock_type = 1;
            } else {
                mb.mode = 0;
                // ANDing three draws leaves each bit set with probability 1/8, on average two
                // coded blocks of sixteen.
                mb.coded_blocks = static_cast<uint16_t>(rng() & rng() & rng());
            }
        }
    }
};

template <bool Ssse3>
void BM_DeblockFrame(benchmark::State &state)
{
    const int w = int(state.range(0)), h = int(state.range(1)), cls = int(state.range(2));
    Picture p(w, h, cls, state.range(3) != 0);
    for (auto _ : state) {
        // The frame functions take height before width, the kernels below width before height;
        // both are ints, so the compiler would not notice a swap.
        if (Ssse3)
            vek_h264_deblock_frame_ssse3(&p.pic.view, p.mbs.data(), p.mvs.data(), h, w, cls);
        else
            vek_h264_deblock_frame(&p.pic.view, p.mbs.data(), p.mvs.data(), h, w, cls);
        // Makes the compiler treat the filtered pixels as read, so it cannot drop the stores.
        benchmark::ClobberMemory();
    }
    state.counters["pictures/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The kernels alone, vector form against the plain C++ form they are tested against: the
// figure that justifies keeping the vector form.
template <bool Plain>
void BM_KernelsGeneric(benchmark::State &state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    Picture p(w, h, 16, state.range(3) != 0);
    std::vector<vek_h264_edge_params> params(size_t(w) * h);
    vek_h264_build_edge_params(params.data(), p.mbs.data(), p.mvs.data(), h, w);
    for (auto _ : state) {
        if (Plain) {
            vek_h264_sse2::deblock_luma_plain(params.data(), p.pic.view.y, w, h);
            vek_h264_sse2::deblock_chroma_plain(params.data(), p.pic.view.u, w, h);
        } else {
            vek_h264_sse2::VEK_H264_DEBLOCKING_FILTER_LUMA(params.data(), p.pic.view.y, w, h);
            vek_h264_sse2::VEK_H264_DEBLOCKING_FILTER_CHROMA(params.data(), p.pic.view.u, w, h);
        }
        benchmark::ClobberMemory();
    }
    state.counters["pictures/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void Sizes(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"w", "h", "class", "intra"});
    for (int intra : {1, 0}) {
        // In macroblocks of 16x16 pixels: 40x30 is 640x480, 80x45 is 1280x720 and 120x68 is
        // 1920x1088.
        b->Args({40, 30, 7, intra});
        b->Args({80, 45, 14, intra});
        b->Args({120, 68, 15, intra});
    }
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK_TEMPLATE(BM_DeblockFrame, false)->Apply(Sizes);
BENCHMARK_TEMPLATE(BM_DeblockFrame, true)->Apply(Sizes);
BENCHMARK_TEMPLATE(BM_KernelsGeneric, false)->Apply(Sizes);
BENCHMARK_TEMPLATE(BM_KernelsGeneric, true)->Apply(Sizes);

} // namespace

BENCHMARK_MAIN();
