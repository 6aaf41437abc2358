// Encodes a raw I420 file with OpenH264 (baseline, one thread, bit-rate mode) for the
// encoder comparison script: openh264_tool W H N KBPS in.yuv out.264; prints "fps".
#include <wels/codec_api.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Loads the pictures first, then encodes them against the clock, so reading the input does not
// count towards fps while writing the output does. Returns 2 for missing arguments and 1 when a
// file or the encoder cannot be opened.
int main(int argc, char **argv)
{
    if (argc < 7) {
        std::fprintf(stderr, "usage: openh264_tool W H N KBPS in.yuv out.264\n");
        return 2;
    }
    const int w = std::atoi(argv[1]), h = std::atoi(argv[2]), n = std::atoi(argv[3]), kbps = std::atoi(argv[4]);
    FILE *in = std::fopen(argv[5], "rb");
    FILE *out = std::fopen(argv[6], "wb");
    if (!in || !out)
        return 1;
    ISVCEncoder *enc = nullptr;
    if (WelsCreateSVCEncoder(&enc) != 0 || !enc)
        return 1;
    SEncParamExt param;
    enc->GetDefaultParams(&param);
    param.iUsageType = CAMERA_VIDEO_REAL_TIME;
    param.fMaxFrameRate = 30;
    param.iPicWidth = w;
    param.iPicHeight = h;
    // OpenH264 takes bits per second: 768 becomes 768000. The single spatial layer below gets the
    // same size, rate and target as the whole stream.
    param.iTargetBitrate = kbps * 1000;
    param.iRCMode = RC_BITRATE_MODE;
    param.bEnableFrameSkip = false;  // every picture coded, so PSNR compares like with like
    param.iMultipleThreadIdc = 1;
    param.iSpatialLayerNum = 1;
    param.sSpatialLayers[0].iVideoWidth = w;
    param.sSpatialLayers[0].iVideoHeight = h;
    param.sSpatialLayers[0].fFrameRate = 30;
    param.sSpatialLayers[0].iSpatialBitrate = kbps * 1000;
    if (enc->InitializeExt(&param) != 0)
        return 1;
    // I420 is a full luma plane plus two quarter-size chroma planes: 640x480 takes 460800 bytes.
    const size_t size = (size_t)w * h * 3 / 2;
    std::vector<std::vector<uint8_t>> pics;
    for (int i = 0; i < n; ++i) {
        std::vector<uint8_t> p(size);
        // A short read ends the sequence, so a file with fewer than n pictures is encoded as far
        // as it goes.
        if (std::fread(p.data(), 1, size, in) != size)
            break;
        pics.push_back(std::move(p));
    }
    const auto t0 = std::chrono::steady_clock::now();
    for (size_t i = 0; i < pics.size(); ++i) {
        SSourcePicture pic;
        std::memset(&pic, 0, sizeof(pic));
        pic.iPicWidth = w;
        pic.iPicHeight = h;
        pic.iColorFormat = videoFormatI420;
        pic.iStride[0] = w;
        pic.iStride[1] = pic.iStride[2] = w / 2;
        pic.pData[0] = pics[i].data();
        // The planes lie back to back: for 640x480, U starts at 307200 and V at 384000.
        pic.pData[1] = pics[i].data() + w * h;
        pic.pData[2] = pics[i].data() + w * h * 5 / 4;
        // Milliseconds at 30 fps: 0, 33, 66, 100.
        pic.uiTimeStamp = (long long)(i * 1000 / 30);
        SFrameBSInfo info;
        std::memset(&info, 0, sizeof(info));
        if (enc->EncodeFrame(&pic, &info) != cmResultSuccess)
            continue;
        for (int l = 0; l < info.iLayerNum; ++l) {
            const SLayerBSInfo &layer = info.sLayerInfo[l];
            int bytes = 0;
            for (int k = 0; k < layer.iNalCount; ++k)
                bytes += layer.pNalLengthInByte[k];
            // A layer's NAL units are contiguous in pBsBuf, so one write of their summed lengths
            // covers them.
            std::fwrite(layer.pBsBuf, 1, (size_t)bytes, out);
        }
    }
    const double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::fprintf(stderr, "fps %.2f\n", (double)pics.size() / sec);
    enc->Uninitialize();
    WelsDestroySVCEncoder(enc);
    std::fclose(in);
    std::fclose(out);
    return 0;
}
