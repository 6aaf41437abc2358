// Start-up of the security library: load helper, file-based start-up, locks, call-agent mode.

#include "security/sec_init.h"

#include <pthread.h>
#include <sys/stat.h>

#include "security/tests/SecTestFixture.h"

namespace sectest {
namespace {

// These tests cover the ways the security library starts: from data handed over in a load helper,
// and from a directory that may hold sec.cfg with the call-agent mode. They also cover the lock
// set and the registration of the LSC crypt contexts. All of this is library state that stays in
// place between calls, so the tests first set a known starting value or restore the old one at the
// end. The function here supplies the thread number that the lock set asks for.
unsigned long threadId() { return static_cast<unsigned long>(pthread_self()); }

class SecInitTest : public SecLibraryTest {
 protected:
  std::string configFile() { return secure_.path() + "/sec.cfg"; }
};

TEST_F(SecInitTest, ALoadHelperWithNothingStartsEmpty) {
  // An LSC is installed first, so the empty slot afterwards is the work of the load and not just
  // the initial state.
  installLsc(kit_->credential("init-lsc"));
  SecLoadHelper helper = {nullptr, 0, nullptr, 0, nullptr, 0};
  ASSERT_EQ(0, secInitSecurityLoadHelper(&helper));
  SecBuffer buffer = {nullptr, 0};
  EXPECT_EQ(-1, secGetCertificate(SEC_CERT_LSC, &buffer));
  SecTrustListInfo info;
  secGetTrustListInfo(&info);
  EXPECT_EQ(0u, info.ctlCount + info.ryvlCount + info.configCount);
}

TEST_F(SecInitTest, ALoadHelperWithBadMembersIsRefused) {
  EXPECT_EQ(-1, secInitSecurityLoadHelper(nullptr));
  EXPECT_TRUE(log_.contains("NULL value specified for loadHelper."));
  // A null member is allowed only with size 0; a size of 10 without data is refused before
  // anything is parsed.
  SecLoadHelper helper = {nullptr, 10, nullptr, 0, nullptr, 0};
  EXPECT_EQ(-1, secInitSecurityLoadHelper(&helper));
  EXPECT_TRUE(log_.contains("NULL value specified for loadHelper member with size value != 0."));
  // This member has both data and a size, so it passes the first check and fails in the list
  // parser.
  const std::string junk(200, 'j');
  helper = {u8(junk), static_cast<uint32_t>(junk.size()), nullptr, 0, nullptr, 0};
  EXPECT_EQ(-1, secInitSecurityLoadHelper(&helper));
  EXPECT_TRUE(log_.contains("A failure occurred processing CTL data returned by client.", NUVLogLevel_Error));
}

TEST_F(SecInitTest, ALoadHelperLscIsDecryptedOnTheWayIn) {
  const Credential& lsc = kit_->credential("init-lsc");
  int length = 0;
  uint8_t* stored = secGetSecureLscEncryptContext()->crypt(u8(lsc.keyDer), static_cast<int>(lsc.keyDer.size()), &length);
  ASSERT_NE(nullptr, stored);
  SecLoadHelper helper = {nullptr, 0, u8(lsc.certDer), static_cast<uint32_t>(lsc.certDer.size()), stored,
                          static_cast<uint32_t>(length)};
  EXPECT_EQ(0, secInitSecurityLoadHelper(&helper));
  // The caller keeps ownership of the encrypted key and frees it once the load has returned. The
  // certificate can still be read afterwards.
  std::free(stored);
  SecBuffer buffer = {nullptr, 0};
  ASSERT_EQ(0, secGetCertificate(SEC_CERT_LSC, &buffer));
  EXPECT_EQ(lsc.certDer, bytesOf(buffer.data, buffer.length));
  zprFree(buffer.data);
}

TEST_F(SecInitTest, CallAgentModeFile) {
  ASSERT_EQ(0, secInitSecurity(secure_.path().c_str()));
  EXPECT_EQ(1, secGetCallAgentMode()) << "no sec.cfg";
  // Mode 2 is accepted but leaves no file, which is checked before mode 0 creates one.
  EXPECT_EQ(0, secSetCallAgentMode(2));
  EXPECT_NE(0, access(configFile().c_str(), F_OK)) << "mode 2 writes nothing";
  EXPECT_EQ(0, secSetCallAgentMode(0));
  // One record: tag 0, the little-endian length 04 00, then the mode in four bytes, seven in all.
  EXPECT_EQ(std::string("\x00\x04\x00\x00\x00\x00\x00", 7), readFile(configFile()));
  struct stat st;
  ASSERT_EQ(0, stat(configFile().c_str(), &st));
  EXPECT_EQ(0600, static_cast<int>(st.st_mode & 0777));
  EXPECT_EQ(0, secGetCallAgentMode());
}

// start is the mode in force before the file is read; it shows whether a bad file leaves the mode
// alone. logged is null where no error is expected.
struct ConfigCase {
  const char* name;
  std::string bytes;
  int start;
  int mode;
  const char* logged;
};

TEST_F(SecInitTest, ReadingTheCallAgentMode) {
  // Records are read in order, so a later mode record replaces an earlier one, and 05 01 00 07 is
  // stepped over by its length of 1. The five-byte file announces four bytes but holds two. It is
  // run from mode 0 and from mode 1 to show that the mode is kept, not reset to a default.
  const ConfigCase cases[] = {
      {"one record", std::string("\x00\x04\x00\x00\x00\x00\x00", 7), 1, 0, nullptr},
      {"two records, the second wins",
       std::string("\x00\x04\x00\x00\x00\x00\x00\x00\x04\x00\x01\x00\x00\x00", 14), 0, 1, nullptr},
      {"other tags skipped", std::string("\x05\x01\x00\x07\x00\x04\x00\x00\x00\x00\x00", 11), 1, 0, nullptr},
      {"five bytes", std::string("\x00\x04\x00\x00\x00", 5), 0, 0, "Invalid config file format"},
      {"five bytes from mode 1", std::string("\x00\x04\x00\x00\x00", 5), 1, 1, "Invalid config file format"},
      {"wrong length", std::string("\x00\x02\x00\x00\x00", 5), 1, 1, "Unexpected len(2) for SEC_CFG_SEC_MODE_TAG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(0, secInitSecurity(secure_.path().c_str()));
    // Setting the mode may itself write sec.cfg, so the bytes of the case are written after it.
    secSetCallAgentMode(c.start);
    writeFile(configFile(), c.bytes);
    // The first start may have read the file of the previous case and logged about it; only the
    // second start is under test.
    log_.clear();
    ASSERT_EQ(0, secInitSecurity(secure_.path().c_str()));
    EXPECT_EQ(c.mode, secGetCallAgentMode());
    if (c.logged) { EXPECT_TRUE(log_.contains(c.logged, NUVLogLevel_Error)); }
  }
}

TEST_F(SecInitTest, LibraryLockSet) {
  EXPECT_EQ(-1, secInitSecurityLibraryLock(nullptr));
  EXPECT_TRUE(log_.contains("init sec lib lock: NULL context id fun"));
  ASSERT_EQ(0, secInitSecurityLibraryLock(threadId));
  EXPECT_TRUE(secSecurityLibraryLocked());
  // Repeated starts are not counted: a single clear below removes the set, and a second clear
  // fails.
  EXPECT_EQ(0, secInitSecurityLibraryLock(threadId)) << "a second start keeps the set";
  EXPECT_EQ(0, secClearSecurityLibraryLock());
  EXPECT_FALSE(secSecurityLibraryLocked());
  EXPECT_EQ(-1, secClearSecurityLibraryLock());
  EXPECT_TRUE(log_.contains("clear sec lib lock: NULL mutex buff"));
}

TEST_F(SecInitTest, LscCryptContextsRegisterOnlyWhenGiven) {
  SecLscCryptContext* before = secGetSecureLscDecryptContext();
  ASSERT_NE(nullptr, before);
  // Passing null registers nothing and returns the context already in force.
  EXPECT_EQ(before, secInitSecureLscDecrypt(nullptr));
  SecLscCryptContext mine = {nullptr};
  EXPECT_EQ(&mine, secInitSecureLscDecrypt(&mine));
  // mine lives on this test's stack, so the earlier context must be put back before the function
  // returns.
  secInitSecureLscDecrypt(before);
  EXPECT_EQ(before, secGetSecureLscDecryptContext());
}

}  // namespace
}  // namespace sectest
