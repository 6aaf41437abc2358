#include <gtest/gtest.h>
#include "sipstack/sdp/sdp.h"
TEST(SdpBase64, Placeholder) { EXPECT_EQ(base64_est_decode_size_bytes(4), 3); }
