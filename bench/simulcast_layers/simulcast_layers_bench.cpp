// Simulcast encoding speed on one core, in one run:
//  - BM_LayerBesideX264/<height>: one layer (720p, 360p, 180p) of a 1280x720 input, coded by
//    our encoder (which scales the input itself) and by libx264 (Baseline, veryfast,
//    zerolatency, one thread, same bit rate, fed a picture scaled beforehand, the scaling
//    untimed). Counters: pictures per second of each and their ratio (ours / x264).
//  - BM_SimulcastBin: the vekenc_h264bs element with three pads (1280x720, 640x360,
//    320x180) coding every 720p30 picture; its floor is 33 ms per picture on one core.
// The process is pinned to the core it starts on.
#include <benchmark/benchmark.h>
#include <gst/check/gstharness.h>
#include <gst/gst.h>
#include <sched.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/simulcast_layers/vek_layer_encoder.h"
#include "bench/simulcast_layers/x264_layer_encoder.h"
#include "plugins/simulcast/tests/enc_sequence.h"

namespace {

// Feeds a looped 60-picture sequence to the encoders and derives speed and bit rate from its own
// clocks and byte counts. kLayers supplies sizes and rates to both benchmarks, and its order must
// match the pads src_0 to src_2. The per-layer benchmark runs the two encoders in turn on the same
// picture index; the element benchmark pushes one buffer and drains three harnesses per iteration.
// Pictures are prepared before the timed loops. main sets the core affinity before GStreamer
// starts, because threads inherit it when they are created.
constexpr int kWidth = 1280, kHeight = 720, kPictures = 60;

struct Layer {
    int width, height, kbps;
};
constexpr Layer kLayers[] = {{1280, 720, 1500}, {640, 360, 600}, {320, 180, 200}};

// Finds a layer by its height, the benchmark argument: 360 gives 640x360 at 600 kbit/s. An
// unlisted height falls back to the first layer.
const Layer &layerOf(int height)
{
    for (const Layer &l : kLayers)
        if (l.height == height)
            return l;
    return kLayers[0];
}

// Input pictures, 16-byte aligned as the encoder wants them.
struct AlignedPicture {
    uint8_t *data;
    // aligned_alloc wants a size that is a multiple of the alignment, hence the rounding up: 100
    // bytes reserve 112.
    explicit AlignedPicture(const std::vector<uint8_t> &bytes)
        : data(static_cast<uint8_t *>(std::aligned_alloc(16, (bytes.size() + 15) & ~size_t(15))))
    {
        std::memcpy(data, bytes.data(), bytes.size());
    }
    ~AlignedPicture() { std::free(data); }
    // The destructor frees data, so a copy would free the same block twice.
    AlignedPicture(const AlignedPicture &) = delete;
    AlignedPicture &operator=(const AlignedPicture &) = delete;
};

// Built on the first call and kept until the process ends, so both benchmarks see the same
// pictures and the reference stays valid.
const std::vector<std::vector<uint8_t>> &sequence()
{
    static const std::vector<std::vector<uint8_t>> pictures = [] {
        std::vector<std::vector<uint8_t>> p;
        for (int i = 0; i < kPictures; ++i)
            p.push_back(enc_test::make_picture(enc_test::Pattern::Moving, kWidth, kHeight, i, 11));
        return p;
    }();
    return pictures;
}

// Box-averaged downscale of an I420 picture by an integer factor.
std::vector<uint8_t> scaled(const std::vector<uint8_t> &in, int w, int h, int factor)
{
    const int ow = w / factor, oh = h / factor;
    std::vector<uint8_t> out((size_t)ow * oh * 3 / 2);
    // The planes lie back to back without padding: at 1280x720, U starts at byte 921600 and V at
    // 1152000.
    const uint8_t *planes[3] = {in.data(), in.data() + w * h, in.data() + w * h + (w / 2) * (h / 2)};
    uint8_t *outs[3] = {out.data(), out.data() + ow * oh, out.data() + ow * oh + (ow / 2) * (oh / 2)};
    for (int p = 0; p < 3; ++p) {
        // Chroma planes have half the width and height. The source height is not needed, since the
        // loops run over output pixels.
        const int pw = p ? w / 2 : w, opw = p ? ow / 2 : ow, oph = p ? oh / 2 : oh;
        for (int y = 0; y < oph; ++y)
            for (int x = 0; x < opw; ++x) {
                int sum = 0;
                for (int j = 0; j < factor; ++j)
                    for (int i = 0; i < factor; ++i)
                        sum += planes[p][(y * factor + j) * pw + x * factor + i];
                // Adding half the divisor rounds to nearest: with factor 2 a sum of 42 gives (42 +
                // 2) / 4 = 11, where plain division would give 10.
                outs[p][y * opw + x] = (uint8_t)((sum + factor * factor / 2) / (factor * factor));
            }
    }
    return out;
}

using Clock = std::chrono::steady_clock;

void BM_LayerBesideX264(benchmark::State &state)
{
    const Layer &layer = layerOf((int)state.range(0));
    // Taken from the widths alone, so a layer must shrink both dimensions equally: 1280 / 320 = 4
    // and 720 / 180 = 4.
    const int factor = kWidth / layer.width;
    std::vector<std::unique_ptr<AlignedPicture>> input, prescaled;
    for (const auto &p : sequence()) {
        input.push_back(std::make_unique<AlignedPicture>(p));
        prescaled.push_back(std::make_unique<AlignedPicture>(factor == 1 ? p : scaled(p, kWidth, kHeight, factor)));
    }
    vek_bench::VekLayerEncoder ours(kWidth, kHeight, layer.width, layer.height, layer.kbps);
    vek_bench::X264LayerEncoder x264(layer.width, layer.height, layer.kbps);
    // Checked before the loop because encode() passes the handle to the library without testing
    // it.
    if (!ours.ok() || !x264.ok()) {
        state.SkipWithError("an encoder could not be created");
        return;
    }
    Clock::duration oursTime{}, x264Time{};
    size_t i = 0;
    for (auto _ : state) {
        // Wraps from picture 59 back to 0; both encoders meet that jump in the same iteration.
        const size_t k = i++ % input.size();
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(ours.encode(input[k]->data));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(x264.encode(prescaled[k]->data));
        const auto t2 = Clock::now();
        // Separate sums are needed because the framework's own time covers both encoders together.
        oursTime += t1 - t0;
        x264Time += t2 - t1;
    }
    const double n = (double)i;
    const double oursFps = n / std::chrono::duration<double>(oursTime).count();
    const double x264Fps = n / std::chrono::duration<double>(x264Time).count();
    state.counters["vek_fps"] = oursFps;
    state.counters["x264_fps"] = x264Fps;
    state.counters["ratio"] = oursFps / x264Fps;
    // Mean bytes per picture turned into kbit/s at 30 pictures per second: 6250 bytes give 6250 *
    // 8 * 30 / 1000 = 1500.
    state.counters["vek_kbps"] = (double)ours.bytes * 8.0 * 30.0 / 1000.0 / n;
    state.counters["x264_kbps"] = (double)x264.bytes * 8.0 * 30.0 / 1000.0 / n;
}
BENCHMARK(BM_LayerBesideX264)->Arg(720)->Arg(360)->Arg(180)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SimulcastBin(benchmark::State &state)
{
    GstHarness *h = gst_harness_new_with_padnames("vekenc_h264bs", "sink", "src_0");
    if (!h || !h->element) {
        state.SkipWithError("vekenc_h264bs is not available");
        return;
    }
    // These two harnesses wrap the element that h created. With no sink pad name they feed nothing
    // in and only collect the output of their source pad.
    GstHarness *mid = gst_harness_new_with_element(h->element, nullptr, "src_1");
    GstHarness *low = gst_harness_new_with_element(h->element, nullptr, "src_2");
    GstHarness *outs[3] = {h, mid, low};
    for (int l = 0; l < 3; ++l) {
        const std::string caps = "video/x-h264,width=" + std::to_string(kLayers[l].width) +
                                 ",height=" + std::to_string(kLayers[l].height);
        // The caps a harness accepts tell the pad its layer size, so they are set before the input
        // caps go in.
        gst_harness_set_sink_caps_str(outs[l], caps.c_str());
        GstPad *pad = gst_element_get_static_pad(h->element, ("src_" + std::to_string(l)).c_str());
        g_object_set(pad, "bitrate", (guint)kLayers[l].kbps, nullptr);
        // Looking up the pad returned a new reference, which is released here.
        gst_object_unref(pad);
    }
    gst_harness_set_src_caps_str(h, "video/x-raw,format=I420,width=1280,height=720,framerate=30/1");
    std::vector<std::unique_ptr<AlignedPicture>> input;
    for (const auto &p : sequence())
        input.push_back(std::make_unique<AlignedPicture>(p));
    const gsize size = (gsize)kWidth * kHeight * 3 / 2;
    uint64_t bytes = 0;
    size_t i = 0;
    Clock::duration busy{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // Wraps the picture without copying it. There is no destroy callback because input keeps
        // ownership, so input must outlive the buffers; the read-only flag keeps elements from
        // writing into pictures that later iterations use again.
        GstBuffer *picture = gst_buffer_new_wrapped_full(GST_MEMORY_FLAG_READONLY, input[i % input.size()]->data, size,
                                                         0, size, nullptr, nullptr);
        // Time follows i, not the wrapped index: at i = 60 picture 0 returns with a PTS of 2 s.
        // Multiplying before dividing keeps the precision, 33333333 ns for i = 1.
        GST_BUFFER_PTS(picture) = (GstClockTime)i * GST_SECOND / 30;
        ++i;
        // The push takes over the buffer reference, so picture is not released here.
        gst_harness_push(h, picture);
        // try_pull does not wait: output that is not ready yet is collected in a later iteration.
        for (GstHarness *o : outs)
            while (GstBuffer *b = gst_harness_try_pull(o)) {
                bytes += gst_buffer_get_size(b);
                gst_buffer_unref(b);
            }
        busy += Clock::now() - t0;
    }
    const double n = (double)i;
    const double ms = std::chrono::duration<double, std::milli>(busy).count() / n;
    state.counters["ms_per_picture"] = ms;
    // The limit is 33.33 ms: 33.0 sets the counter to 1, 33.4 to 0.
    state.counters["within_33ms"] = ms <= 1000.0 / 30.0 ? 1 : 0;
    state.counters["kbps_all_pads"] = (double)bytes * 8.0 * 30.0 / 1000.0 / n;
    // The harnesses that borrowed the element go before h, and all three before input releases the
    // wrapped memory.
    gst_harness_teardown(low);
    gst_harness_teardown(mid);
    gst_harness_teardown(h);
}
BENCHMARK(BM_SimulcastBin)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char **argv)
{
    // One core: the figures must not borrow from others.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
    // The last argument 0 keeps a path already set in the environment. This must come before
    // gst_init, which loads the plugin registry.
    setenv("GST_PLUGIN_PATH", SPROCALL_GST_PLUGIN_DIR, 0);
    gst_init(&argc, &argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
