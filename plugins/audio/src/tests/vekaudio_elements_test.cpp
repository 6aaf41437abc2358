// The small elements with GstHarness: converter modes and sizes, DTMF, probe, level meter and
// the voice-activity element's pacing.
#include <gst/audio/audio.h>
#include <gst/check/gstharness.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plugins/audio/src/tests/vekaudio_test_env.h"

using vekaudiotest::initOnce;

namespace {

// Mono float at 48 kHz: 10 ms is 480 samples or 1,920 bytes, the size many of the buffers below
// have.
const char* kF32 = "audio/x-raw, format=F32LE, layout=interleaved, rate=48000, channels=1";

// Copies the samples, so a temporary vector may be passed. The caller owns the buffer until it
// pushes it, since gst_harness_push takes the reference. Without `pts` the buffer carries no
// timestamp.
GstBuffer* floats(const std::vector<float>& v, GstClockTime pts = GST_CLOCK_TIME_NONE) {
  GstBuffer* b = gst_buffer_new_memdup(v.data(), v.size() * sizeof(float));
  GST_BUFFER_PTS(b) = pts;
  return b;
}

// Borrows the buffer: the caller still has to unref it. The returned vector is a copy and stays
// valid after that.
std::vector<float> readFloats(GstBuffer* b) {
  GstMapInfo map;
  gst_buffer_map(b, &map, GST_MAP_READ);
  std::vector<float> v(map.size / 4);
  std::memcpy(v.data(), map.data, v.size() * 4);
  gst_buffer_unmap(b, &map);
  return v;
}

// `offset` is the index of the first sample in a longer tone. sine(384, f, a, 576) therefore goes
// on in phase where sine(576, f, a) stopped, and two buffers join without a click.
std::vector<float> sine(int n, double freq, double amp, int offset = 0) {
  std::vector<float> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[size_t(i)] = float(amp * std::sin(2 * M_PI * freq * (i + offset) / 48000.0));
  return v;
}

// --- vekaudioconvert -------------------------------------------------------------------------

struct ConvertCase {
  const char* name;
  const char* in;
  const char* out;
  bool accepted;
};

TEST(VekAudioconvert, NegotiatesTheTableOfRates) {
  initOnce();
  const ConvertCase cases[] = {
      {"48k float to 8k s16", "audio/x-raw,format=F32LE,layout=interleaved,rate=48000,channels=1",
       "audio/x-raw,format=S16LE,layout=interleaved,rate=8000,channels=1", true},
      {"48k float to 32k float", "audio/x-raw,format=F32LE,layout=interleaved,rate=48000,channels=1",
       "audio/x-raw,format=F32LE,layout=interleaved,rate=32000,channels=1", true},
      {"16k s16 to 8k s16", "audio/x-raw,format=S16LE,layout=interleaved,rate=16000,channels=1",
       "audio/x-raw,format=S16LE,layout=interleaved,rate=8000,channels=1", true},
      {"24k refused", "audio/x-raw,format=S16LE,layout=interleaved,rate=24000,channels=1",
       "audio/x-raw,format=S16LE,layout=interleaved,rate=8000,channels=1", false},
  };
  for (const ConvertCase& c : cases) {
    SCOPED_TRACE(c.name);
    GstHarness* h = gst_harness_new("vekaudioconvert");
    gst_harness_set_caps_str(h, c.in, c.out);
    GstAudioInfo info;
    GstCaps* caps = gst_caps_from_string(c.in);
    gst_audio_info_from_caps(&info, caps);
    gst_caps_unref(caps);
    // The size follows the input caps, so each case pushes whole blocks: 480 * 4 = 1,920 bytes for
    // 48 kHz float, 160 * 2 = 320 for 16 kHz S16.
    const gsize bytes = gsize(info.rate / 100) * gsize(info.bpf);  // 10 ms
    GstBuffer* in = gst_buffer_new_allocate(nullptr, bytes, nullptr);
    gst_buffer_memset(in, 0, 0, bytes);
    // A refused pair of caps is seen here, in the flow return of the first buffer; setting the
    // caps on the harness returns no result to check.
    const GstFlowReturn ret = gst_harness_push(h, in);
    EXPECT_EQ(ret == GST_FLOW_OK, c.accepted) << gst_flow_get_name(ret);
    gst_harness_teardown(h);
  }
}

TEST(VekAudioconvert, TransformSizeUsesWholeMilliseconds) {
  initOnce();
  GstElement* e = gst_element_factory_make("vekaudioconvert", nullptr);
  ASSERT_NE(e, nullptr);
  gst_element_set_state(e, GST_STATE_READY);
  GstCaps* in = gst_caps_from_string("audio/x-raw,format=S16LE,layout=interleaved,rate=48000,channels=1");
  GstCaps* out = gst_caps_from_string("audio/x-raw,format=F32LE,layout=interleaved,rate=8000,channels=1");
  gsize other = 0;
  GstBaseTransformClass* klass = GST_BASE_TRANSFORM_GET_CLASS(e);
  // Calls the class method directly, with no data flowing. 960 bytes of S16 are 480 samples, 10 ms
  // at 48 kHz; 10 ms at 8 kHz is 80 samples, and as float 320 bytes.
  ASSERT_TRUE(klass->transform_size(GST_BASE_TRANSFORM(e), GST_PAD_SINK, in, 960, out, &other));
  EXPECT_EQ(other, 320u);
  gst_caps_unref(in);
  gst_caps_unref(out);
  gst_element_set_state(e, GST_STATE_NULL);
  gst_object_unref(e);
}

// Owns one converter harness for the length of a test. run() suits input that yields a buffer at
// once, because gst_harness_pull waits for one; the caller unrefs what it returns. Tests that push
// several buffers or events use `h` directly and collect the output with pullAll().
struct ConvertRun {
  GstHarness* h;
  ConvertRun(const char* in, const char* out) {
    initOnce();
    h = gst_harness_new("vekaudioconvert");
    gst_harness_set_caps_str(h, in, out);
  }
  ~ConvertRun() { gst_harness_teardown(h); }
  GstBuffer* run(GstBuffer* in) {
    EXPECT_EQ(gst_harness_push(h, in), GST_FLOW_OK);
    return gst_harness_pull(h);
  }
};

TEST(VekAudioconvert, StereoS16AveragesIntoMonoFloat) {
  ConvertRun r("audio/x-raw,format=S16LE,layout=interleaved,rate=48000,channels=2", kF32);
  std::vector<gint16> in(960 * 2);
  // Unequal channels tell an average from a sum or from a copy of one side: (1000 + 3000) / 2 =
  // 2000. The expected float also fixes the divisor at 32767, not 32768.
  for (size_t i = 0; i < 960; ++i) in[2 * i] = 1000, in[2 * i + 1] = 3000;
  GstBuffer* out = r.run(gst_buffer_new_memdup(in.data(), in.size() * 2));
  ASSERT_NE(out, nullptr);
  const std::vector<float> v = readFloats(out);
  ASSERT_EQ(v.size(), 960u);
  for (float x : v) ASSERT_FLOAT_EQ(x, 2000.0f / 32767.0f);
  gst_buffer_unref(out);
}

// Every output buffer of the run (after EOS, which finishes a partial block), in order.
std::vector<GstBuffer*> pullAll(GstHarness* h) {
  // gst_harness_try_pull does not wait, so an empty queue ends the loop. An EOS that should finish
  // a block must be pushed before this call. The references pass to the caller, for unrefAll().
  std::vector<GstBuffer*> out;
  while (GstBuffer* b = gst_harness_try_pull(h)) out.push_back(b);
  return out;
}

// Joins the samples so that runs cut into different buffers can be compared. The buffers are only
// read here and keep their references.
std::vector<gint16> concatS16(const std::vector<GstBuffer*>& buffers) {
  std::vector<gint16> all;
  for (GstBuffer* b : buffers) {
    GstMapInfo map;
    gst_buffer_map(b, &map, GST_MAP_READ);
    const gint16* s = reinterpret_cast<const gint16*>(map.data);
    all.insert(all.end(), s, s + map.size / 2);
    gst_buffer_unmap(b, &map);
  }
  return all;
}

void unrefAll(std::vector<GstBuffer*>& buffers) {
  for (GstBuffer* b : buffers) gst_buffer_unref(b);
  buffers.clear();
}

TEST(VekAudioconvert, TwelveMillisecondsGiveTenAndCarryTheRest) {
  ConvertRun r(kF32, "audio/x-raw,format=S16LE,layout=interleaved,rate=16000,channels=1");
  // 576 samples are 12 ms. With blocks of 5 ms, 240 samples in and 80 out, two blocks fit and 96
  // input samples stay in the converter. The timestamp and duration must describe the 10 ms sent,
  // not the 12 ms received.
  GstBuffer* out = r.run(floats(sine(576, 1000, 0.5), 0));
  ASSERT_NE(out, nullptr);
  std::vector<GstBuffer*> first = {out};
  const std::vector<gint16> v = concatS16(first);
  EXPECT_EQ(v.size(), 160u);  // two whole blocks; 2 ms wait for the next buffer
  EXPECT_GT(*std::max_element(v.begin() + 80, v.end()), 15000);  // the tone, not silence
  EXPECT_EQ(GST_BUFFER_PTS(out), 0u);
  EXPECT_EQ(GST_BUFFER_DURATION(out), 10 * GST_MSECOND);
  unrefAll(first);
}

TEST(VekAudioconvert, BuffersOfAnyLengthConvertAsOneStream) {
  // A stock source's 1024 samples (21.3 ms) at a time: the output is the same as for the whole
  // stretch in one buffer, and its timestamps run on without a gap.
  const char* out = "audio/x-raw,format=S16LE,layout=interleaved,rate=16000,channels=1";
  // 10,240 samples are ten pieces of 1,024, so the loop below never reads past the end. They are
  // not a multiple of 240, which leaves 160 samples for EOS to finish.
  const std::vector<float> tone = sine(10240, 1000, 0.5);
  ConvertRun whole(kF32, out);
  ASSERT_EQ(gst_harness_push(whole.h, floats(tone, 0)), GST_FLOW_OK);
  gst_harness_push_event(whole.h, gst_event_new_eos());
  std::vector<GstBuffer*> reference = pullAll(whole.h);
  ConvertRun pieces(kF32, out);
  for (size_t at = 0; at < tone.size(); at += 1024) {
    const std::vector<float> piece(tone.begin() + long(at), tone.begin() + long(at + 1024));
    // The scaled timestamps round down to whole nanoseconds: the second piece starts at 21,333,333
    // ns. The output times must still be exact multiples of 5 ms, so this rounding may not show in
    // them.
    ASSERT_EQ(gst_harness_push(pieces.h, floats(piece, gst_util_uint64_scale(at, GST_SECOND, 48000))), GST_FLOW_OK);
  }
  gst_harness_push_event(pieces.h, gst_event_new_eos());
  std::vector<GstBuffer*> split = pullAll(pieces.h);
  const std::vector<gint16> want = concatS16(reference), got = concatS16(split);
  EXPECT_EQ(want.size(), 43u * 80u);  // 42 2/3 blocks, the last finished with silence
  EXPECT_TRUE(want == got);
  GstClockTime next = 0;
  for (GstBuffer* b : split) {
    EXPECT_EQ(GST_BUFFER_PTS(b), next);
    next += GST_BUFFER_DURATION(b);
  }
  EXPECT_EQ(next, 43u * 5 * GST_MSECOND);
  unrefAll(reference);
  unrefAll(split);
}

TEST(VekAudioconvert, RepeatedCapsKeepTheRestOfABlock) {
  const char* out = "audio/x-raw,format=S16LE,layout=interleaved,rate=16000,channels=1";
  ConvertRun r(kF32, out);
  ASSERT_EQ(gst_harness_push(r.h, floats(sine(576, 1000, 0.5), 0)), GST_FLOW_OK);
  // Comes while 2 ms wait in the converter. If the caps dropped them, the next 8 ms would give one
  // block and the total would be 240 samples instead of 320.
  gst_harness_set_caps_str(r.h, kF32, out);  // the same caps again, mid-stream
  // Both the phase offset of 576 samples and the 12 ms timestamp continue the first buffer, so
  // nothing but the repeated caps could break the stream.
  ASSERT_EQ(gst_harness_push(r.h, floats(sine(384, 1000, 0.5, 576), 12 * GST_MSECOND)), GST_FLOW_OK);
  std::vector<GstBuffer*> got = pullAll(r.h);
  EXPECT_EQ(concatS16(got).size(), 20u * 16u);  // 12 + 8 ms: four whole blocks, no silence between
  unrefAll(got);
}

TEST(VekAudioconvert, ADiscontinuityFinishesThePartialBlockWithSilence) {
  ConvertRun r(kF32, "audio/x-raw,format=F32LE,layout=interleaved,rate=32000,channels=1");
  // 600 samples are two blocks of 240 and 120 left over, which is the 2.5 ms the discontinuity has
  // to finish.
  ASSERT_EQ(gst_harness_push(r.h, floats(std::vector<float>(600, 0.25f), 0)), GST_FLOW_OK);  // 12.5 ms
  GstBuffer* later = floats(std::vector<float>(480, 0.25f), GST_SECOND);
  // The flag and the jump to one second go together. The waiting samples belong to the old time,
  // so they must leave as a block of their own at 10 ms; joined to the new data they would be
  // played almost a second late.
  GST_BUFFER_FLAG_SET(later, GST_BUFFER_FLAG_DISCONT);
  ASSERT_EQ(gst_harness_push(r.h, later), GST_FLOW_OK);
  std::vector<GstBuffer*> out = pullAll(r.h);
  ASSERT_EQ(out.size(), 3u);
  const GstClockTime pts[3] = {0, 10 * GST_MSECOND, GST_SECOND};
  const GstClockTime duration[3] = {10 * GST_MSECOND, 5 * GST_MSECOND, 10 * GST_MSECOND};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(GST_BUFFER_PTS(out[i]), pts[i]);
    EXPECT_EQ(GST_BUFFER_DURATION(out[i]), duration[i]);
  }
  EXPECT_TRUE(GST_BUFFER_FLAG_IS_SET(out[2], GST_BUFFER_FLAG_DISCONT));
  // The finished block: 2.5 ms of the signal (80 samples at 32 kHz), then silence.
  const std::vector<float> tail = readFloats(out[1]);
  ASSERT_EQ(tail.size(), 160u);
  // Sample 40 lies in the middle of the 80 signal samples and sample 159 at the end of the
  // silence, both away from the edge between them. The limits are loose for that reason: well
  // above zero against nearly zero.
  EXPECT_GT(std::fabs(tail[40]), 0.1f);
  EXPECT_LT(std::fabs(tail[159]), 0.01f);
  unrefAll(out);
}

TEST(VekAudioconvert, FloatBeyondFullScaleSaturates) {
  ConvertRun r(kF32, "audio/x-raw,format=S16LE,layout=interleaved,rate=48000,channels=1");
  // Input and output rates are equal, so s[0] and s[1] match the first two input samples. Without
  // a clamp, 1.5 * 32767 = 49150 cut to 16 bits would turn into -16386, a loud click of the wrong
  // sign. The two limits differ because S16 reaches one step further below zero.
  std::vector<float> in(480, 1.5f);
  for (size_t i = 1; i < in.size(); i += 2) in[i] = -1.5f;
  GstBuffer* out = r.run(floats(in));
  ASSERT_NE(out, nullptr);
  GstMapInfo map;
  gst_buffer_map(out, &map, GST_MAP_READ);
  const gint16* s = reinterpret_cast<const gint16*>(map.data);
  EXPECT_EQ(s[0], 32767);
  EXPECT_EQ(s[1], -32768);
  gst_buffer_unmap(out, &map);
  gst_buffer_unref(out);
}

TEST(VekAudioconvert, LongBuffersWorkInBlocksAndKeepTheTone) {
  // 200 ms of stereo 16-bit: 19,200 samples, beyond the 5,760-sample scratch.
  ConvertRun r("audio/x-raw,format=S16LE,layout=interleaved,rate=48000,channels=2",
               "audio/x-raw,format=S16LE,layout=interleaved,rate=16000,channels=2");
  std::vector<gint16> in(9600 * 2);
  for (size_t i = 0; i < 9600; ++i) in[2 * i] = in[2 * i + 1] = gint16(10000 * std::sin(2 * M_PI * 1000 * i / 48000.0));
  GstBuffer* out = r.run(gst_buffer_new_memdup(in.data(), in.size() * 2));
  ASSERT_NE(out, nullptr);
  GstMapInfo map;
  gst_buffer_map(out, &map, GST_MAP_READ);
  // 9,600 frames at 48 kHz become 3,200 at 16 kHz, each of two 16-bit samples: one output buffer
  // of 12,800 bytes, although the work is done in pieces.
  EXPECT_EQ(map.size, 3200u * 4);
  const gint16* s = reinterpret_cast<const gint16*>(map.data);
  int peak = 0;
  // Looks at the left channel in the second half, past the start of the stream. At 16 kHz a 1 kHz
  // period has 16 samples, so one falls within 2 % of the crest and the tolerance of 600 leaves
  // room for the filter.
  for (size_t i = 1600; i < 3200; ++i) peak = std::max(peak, std::abs(int(s[2 * i])));
  EXPECT_NEAR(peak, 10000, 600);
  gst_buffer_unmap(out, &map);
  gst_buffer_unref(out);
}

// --- vekdtmfadd --------------------------------------------------------------------------------

GstEvent* dtmf(const char* fields) {
  // Text lets a test leave a field out or give it a bad value. The event takes over the structure,
  // and pushing the event hands that on too, so callers free nothing.
  GstStructure* s = gst_structure_from_string((std::string("dtmf-event, ") + fields).c_str(), nullptr);
  return gst_event_new_custom(GST_EVENT_CUSTOM_UPSTREAM, s);
}

TEST(VekDTMFAdd, AmplitudeFollowsTheVolume) {
  initOnce();
  struct Case {
    int volume;
    // The volume is an attenuation in dB: the gain is 10^(-volume / 20), so 6 gives 0.501187 and
    // 20 gives 0.1.
    double gain;
  } cases[] = {{0, 1.0}, {6, 0.501187}, {20, 0.1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    GstHarness* h = gst_harness_new("vekdtmfadd");
    gst_harness_set_src_caps_str(h, kF32);
    gst_harness_play(h);
    const std::string f = "type=(int)1, start=(boolean)true, number=(int)5, volume=(int)" + std::to_string(c.volume);
    // Sent before the buffer, because the tone starts with the next buffer that passes. The
    // harness must be playing by then: in PAUSED the element passes the event on instead.
    EXPECT_TRUE(gst_harness_push_upstream_event(h, dtmf(f.c_str())));
    ASSERT_EQ(gst_harness_push(h, floats(std::vector<float>(480, 0.25f))), GST_FLOW_OK);
    GstBuffer* out = gst_harness_pull(h);
    const std::vector<float> v = readFloats(out);
    for (int t = 0; t < 480; ++t) {
      // Digit 5 is the pair 770 and 1336 Hz, each at half amplitude so that the sum stays within
      // full scale. The input's 0.25 does not appear: the tone replaces the audio. Counting t from
      // 0 also requires both phases to start at zero in the first sample.
      const double expected = (std::sin(2 * M_PI * 770 * t / 48000.0) + std::sin(2 * M_PI * 1336 * t / 48000.0)) / 2 * c.gain;
      ASSERT_NEAR(v[size_t(t)], expected, 1e-5) << t;
    }
    gst_buffer_unref(out);
    EXPECT_TRUE(gst_harness_push_upstream_event(h, dtmf("type=(int)1, start=(boolean)false, number=(int)5, volume=(int)0")));
    ASSERT_EQ(gst_harness_push(h, floats(std::vector<float>(480, 0.25f))), GST_FLOW_OK);
    out = gst_harness_pull(h);
    // The stop holds from the very first sample of the next buffer, with no tail of the tone.
    EXPECT_EQ(readFloats(out)[0], 0.25f);
    gst_buffer_unref(out);
    gst_harness_teardown(h);
  }
}

TEST(VekDTMFAdd, MalformedOrOutOfRangeEventsStartNothing) {
  initOnce();
  // One fault in each case: no volume, a type other than 1, and numbers just outside 0 to 15 on
  // either side.
  for (const char* fields : {"type=(int)1, start=(boolean)true, number=(int)5",
                             "type=(int)2, start=(boolean)true, number=(int)5, volume=(int)0",
                             "type=(int)1, start=(boolean)true, number=(int)16, volume=(int)0",
                             "type=(int)1, start=(boolean)true, number=(int)-1, volume=(int)0"}) {
    SCOPED_TRACE(fields);
    GstHarness* h = gst_harness_new("vekdtmfadd");
    gst_harness_set_src_caps_str(h, kF32);
    gst_harness_play(h);
    // Setting up the harness may send upstream events of its own, so the test compares counts
    // instead of expecting zero.
    const guint before = gst_harness_upstream_events_received(h);
    EXPECT_FALSE(gst_harness_push_upstream_event(h, dtmf(fields)));
    EXPECT_EQ(gst_harness_upstream_events_received(h), before);  // consumed
    ASSERT_EQ(gst_harness_push(h, floats(std::vector<float>(480, 0.25f))), GST_FLOW_OK);
    GstBuffer* out = gst_harness_pull(h);
    EXPECT_EQ(readFloats(out)[100], 0.25f);
    gst_buffer_unref(out);
    gst_harness_teardown(h);
  }
}

TEST(VekDTMFAdd, EventOutsidePlayingIsForwarded) {
  initOnce();
  GstHarness* h = gst_harness_new("vekdtmfadd");
  gst_harness_set_src_caps_str(h, kF32);
  // The one difference from the cases above, which play. The event itself is well formed, so the
  // state alone decides that it goes upstream.
  gst_element_set_state(h->element, GST_STATE_PAUSED);
  const guint before = gst_harness_upstream_events_received(h);
  gst_harness_push_upstream_event(h, dtmf("type=(int)1, start=(boolean)true, number=(int)5, volume=(int)0"));
  EXPECT_EQ(gst_harness_upstream_events_received(h), before + 1);
  gst_harness_teardown(h);
}

// --- vekdetect -------------------------------------------------------------------------------

TEST(VekDetect, LogCountsBuffersAndNullPathWritesNothing) {
  initOnce();
  char tmpl[] = "/tmp/vekdetect-XXXXXX";
  // mkdtemp writes the final name into its argument, which is why the template is a writable array
  // and not a string literal.
  const std::string dir = mkdtemp(tmpl);
  const std::string log = dir + "/log.txt", data = dir + "/data.bin";
  GstHarness* h = gst_harness_new("vekdetect");
  g_object_set(h->element, "logfile", log.c_str(), "datafile", data.c_str(), nullptr);
  gst_harness_set_src_caps_str(h, kF32);
  for (int i = 0; i < 3; ++i) {
    // Four floats make 16 bytes, so the data file's size shows how many buffers went into it.
    ASSERT_EQ(gst_harness_push(h, floats(std::vector<float>(4, float(i)), i * GST_SECOND / 100)), GST_FLOW_OK);
    gst_buffer_unref(gst_harness_pull(h));
  }
  // Clears the path between buffers. The fourth buffer still gets its line in the log, numbered 3,
  // but adds nothing to the data file, which stays at 3 * 16 = 48 bytes.
  g_object_set(h->element, "datafile", nullptr, nullptr);
  ASSERT_EQ(gst_harness_push(h, floats(std::vector<float>(4, 9.0f))), GST_FLOW_OK);
  gst_buffer_unref(gst_harness_pull(h));
  // The element goes before the files are read, so nothing it may still hold back is missed.
  gst_harness_teardown(h);
  std::ifstream in(log);
  // std::stoi stops at the first character that is not part of the number, so this checks the
  // count at the start of each line and ignores the rest.
  std::vector<int> first;
  std::string line;
  while (std::getline(in, line)) first.push_back(std::stoi(line));
  EXPECT_EQ(first, (std::vector<int>{0, 1, 2, 3}));
  std::ifstream bin(data, std::ios::binary | std::ios::ate);
  EXPECT_EQ(int(bin.tellg()), 3 * 16);
  std::remove(log.c_str());
  std::remove(data.c_str());
  rmdir(dir.c_str());
}

// --- vekhexumvad -----------------------------------------------------------------------------

struct Levels {
  GstHarness* h;
  Levels() {
    initOnce();
    h = gst_harness_new("vekhexumvad");
    gst_harness_set_src_caps_str(h, kF32);
    // The tests rely on metering being on from the first buffer; one of them turns it off again
    // later.
    g_object_set(h->element, "enable", TRUE, nullptr);
  }
  ~Levels() { gst_harness_teardown(h); }
  // The level event sent with one buffer.
  int push(const std::vector<float>& block) {
    EXPECT_EQ(gst_harness_push(h, floats(block)), GST_FLOW_OK);
    gst_buffer_unref(gst_harness_pull(h));
    // Stays -1 when no level event came, a value no unsigned level can give, so silence at level 0
    // and a disabled element remain distinct.
    int level = -1;
    // Empties the queue, since stream events such as caps and segment arrive there as well. An
    // event left behind would be taken for the result of the next push.
    while (GstEvent* e = gst_harness_try_pull_event(h)) {
      const GstStructure* s = gst_event_get_structure(e);
      guint v = 0;
      if (s && gst_structure_has_name(s, "ZelAudioMetaData") && gst_structure_get_uint(s, "vad-level", &v)) level = int(v);
      gst_event_unref(e);
    }
    return level;
  }
};

TEST(VekHexumVad, SmoothedLevelsRiseTenThenTwentyEight) {
  Levels l;
  std::vector<float> silence(480, 0.0f), loud(480);
  for (size_t i = 0; i < loud.size(); ++i) loud[i] = i % 2 ? 1.0f : -1.0f;  // P = 1: g far above 10,000
  EXPECT_EQ(l.push(silence), 0);
  EXPECT_EQ(l.push(loud), 10);  // levels 0 then 99: m = 50, smoothed 10.0
  // The smoothed value moves a fifth of the way to the mean m of the last two levels: 0 + (50 - 0)
  // / 5 = 10, then 10 + (99 - 10) / 5 = 27.8, reported as 28.
  EXPECT_EQ(l.push(loud), 28);  // 99, 99: m = 99, smoothed 27.8
}

TEST(VekHexumVad, ConstantLevelIsReportedAndDisabledSendsNothing) {
  Levels l;
  // The constant replaces the level in the event but not the measurement: the "vad-level" property
  // read below still gives 99 for the sine.
  g_object_set(l.h->element, "const-vad-level", 42, nullptr);
  EXPECT_EQ(l.push(sine(480, 1000, 0.5)), 42);
  gint c = 0;
  guint measured = 0;
  g_object_get(l.h->element, "const-vad-level", &c, "vad-level", &measured, nullptr);
  EXPECT_EQ(c, 42);
  EXPECT_EQ(measured, 99u);
  g_object_set(l.h->element, "enable", FALSE, nullptr);
  // The buffer still comes through, as push() pulls it; just the event is absent.
  EXPECT_EQ(l.push(sine(480, 1000, 0.5)), -1);
}

TEST(VekHexumVad, ShortBuffersAreMeasuredAsFarAsTheyGo) {
  Levels l;
  // With smoothing on, a jump from 0 to 99 would report 10 at first. Turned off, each push shows
  // the level of its own ten samples.
  g_object_set(l.h->element, "smoothed", FALSE, nullptr);
  EXPECT_EQ(l.push(std::vector<float>(10, 0.0f)), 0);
  EXPECT_EQ(l.push(std::vector<float>(10, 1.0f)), 99);
}

}  // namespace
