// The security library's file and memory glue.

#include "security/sec_glue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "callcontrol/tests/fakes/LogCapture.h"
#include "platform/testsupport/PeerProcess.h"
#include "security/tests/kit/SecTestKit.h"

namespace {

// These tests check the file and memory helpers on real files in a temporary directory that is
// separate for each test. Most helpers return 0 for success and -1 for failure, and modeOf()
// likewise gives -1 when the path cannot be read. Effects are confirmed by a second call, such as
// asking for the length of a deleted file.
int modeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

TEST(SecGlue, DeletingAMissingFileReturnsMinusOneAndNoPathZero) {
  peers::TempDir dir;
  EXPECT_EQ(-1, zprDeleteFile((dir.path() + "/absent").c_str()));
  // No path at all counts as nothing to delete and succeeds, unlike a path whose file is absent.
  EXPECT_EQ(0, zprDeleteFile(nullptr));
  dir.write("present", "x");
  EXPECT_EQ(0, zprDeleteFile((dir.path() + "/present").c_str()));
  EXPECT_EQ(-1, zprFileLength((dir.path() + "/present").c_str()));
}

TEST(SecGlue, CreateDirectoryKeepsAnExistingModeAndMakesNewOnes0700) {
  peers::TempDir dir;
  const std::string existing = dir.path() + "/existing";
  ASSERT_EQ(0, mkdir(existing.c_str(), 0755));
  EXPECT_EQ(0, zprCreateDirectory(existing.c_str()));
  // Success on an existing directory must not tighten its permissions; only a newly made one gets
  // 0700.
  EXPECT_EQ(0755, modeOf(existing));
  const std::string fresh = dir.path() + "/fresh";
  EXPECT_EQ(0, zprCreateDirectory(fresh.c_str()));
  EXPECT_EQ(0700, modeOf(fresh));
}

TEST(SecGlue, FileCopyCopiesAFileOfSeveralBlocks) {
  peers::TempDir dir;
  std::string content(5000, '\0');
  // The pattern includes zero bytes, which a copy based on C strings would stop at, and changes
  // from byte to byte, so shifted data would show.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  dir.write("from", content);
  const std::string from = dir.path() + "/from", to = dir.path() + "/to";
  EXPECT_EQ(0, zprFileCopy(from.c_str(), to.c_str()));
  EXPECT_EQ(content, sectest::readFile(to));
}

TEST(SecGlue, FileCopyOfAMissingFileFailsAndCreatesNothing) {
  peers::TempDir dir;
  LogCapture log({"nuv.ecc.tallow"});
  const std::string from = dir.path() + "/absent", to = dir.path() + "/to";
  EXPECT_EQ(-1, zprFileCopy(from.c_str(), to.c_str()));
  // A failed copy must not leave an empty destination behind.
  EXPECT_EQ(-1, zprFileLength(to.c_str()));
  EXPECT_TRUE(log.contains("File Copy:filename provided is invalid", NUVLogLevel_Error));
}

TEST(SecGlue, FileLengthOfAnEmptyFileIsZero) {
  peers::TempDir dir;
  dir.write("empty", "");
  // An empty file gives 0, so only a negative result means there is no file.
  EXPECT_EQ(0, zprFileLength((dir.path() + "/empty").c_str()));
  EXPECT_EQ(-1, zprFileLength(nullptr));
}

TEST(SecGlue, ProtectFileSetsMode0600) {
  peers::TempDir dir;
  dir.write("f", "x");
  const std::string path = dir.path() + "/f";
  // Sets the mode explicitly so the starting point does not depend on the umask.
  chmod(path.c_str(), 0644);
  EXPECT_EQ(0, zprProtectFile(path.c_str()));
  EXPECT_EQ(0600, modeOf(path));
  EXPECT_EQ(-1, zprProtectFile((dir.path() + "/absent").c_str()));
  EXPECT_EQ(-1, zprProtectFile(nullptr));
}

TEST(SecGlue, ReallocGrowsABlockAndZeroesTheNewPart) {
  uint8_t* block = static_cast<uint8_t*>(zprMalloc(32));
  ASSERT_NE(nullptr, block);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(0, block[i]);
  // Filling the old part with a non-zero value makes it distinguishable from the zeroed growth.
  // The old size passed to zprRealloc marks where that growth begins.
  std::memset(block, 0xAB, 32);
  uint8_t* grown = static_cast<uint8_t*>(zprRealloc(block, 32, 4096));
  ASSERT_NE(nullptr, grown);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(0xAB, grown[i]);
  // ASSERT stops at the first wrong byte, where EXPECT could report 4064 of them.
  for (int i = 32; i < 4096; ++i) ASSERT_EQ(0, grown[i]) << i;
  zprFree(grown);
}

TEST(SecGlue, RawManufacturingDataIsNotAvailable) {
  LogCapture log({"nuv.ecc.tallow"});
  uint8_t buffer[16];
  EXPECT_EQ(0, zprGetRawSecureDataLen());
  EXPECT_EQ(0, zprReadRawSecureData(buffer, sizeof(buffer)));
  // Both calls log the message, the length query as well as the read.
  EXPECT_EQ(2u, log.count("MIC cert/key file not supported"));
}

}  // namespace
