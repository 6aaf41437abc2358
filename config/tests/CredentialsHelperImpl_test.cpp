#include "config/CredentialsHelperImpl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "config/SecureStringReader.h"

namespace {

using namespace nuv::ecc;

TEST(CredentialsHelperImpl, HoldsUserAndPassword) {
  CredentialsHelperImpl credentials("alice", "s3cret");
  SecureStringReader user, password;
  EXPECT_TRUE(credentials.hasUsername());
  EXPECT_TRUE(credentials.copyUsername(user));
  EXPECT_TRUE(credentials.copyPassword(password));
  EXPECT_STREQ("alice", user);
  EXPECT_STREQ("s3cret", password);
  EXPECT_EQ(7u, password.getBufSize());
}

TEST(CredentialsHelperImpl, EmptyUserNameMeansNoUserName) {
  CredentialsHelperImpl credentials("", "s3cret");
  EXPECT_FALSE(credentials.hasUsername());
  CredentialsHelperImpl none;
  EXPECT_FALSE(none.hasUsername());
  credentials.setCredentials("bob", "");
  EXPECT_TRUE(credentials.hasUsername());
}

TEST(CredentialsHelperImpl, NoSingleSignOn) {
  CredentialsHelperImpl credentials("alice", "s3cret");
  SecureStringReader token;
  EXPECT_FALSE(credentials.getKerberosToken("HTTP", "cc1.example.net", token));
  EXPECT_STREQ("", token);
  EXPECT_EQ(SsoModeEnum::eNotSet, credentials.getSsoMode());
}

// Copies and replacements on two threads never see a half-replaced value.
TEST(CredentialsHelperImpl, CopiesWhileCredentialsChange) {
  CredentialsHelperImpl credentials("user-a", "password-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; i < 20000; ++i) {
      if (i % 2) credentials.setCredentials("user-a", "password-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
      else credentials.setCredentials("user-b", "pw-b");
    }
    stop = true;
  });
  int copies = 0;
  while (!stop) {
    SecureStringReader password;
    ASSERT_TRUE(credentials.copyPassword(password));
    const std::string text = static_cast<const char*>(password);
    ASSERT_TRUE(text == "password-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa" || text == "pw-b") << text;
    ++copies;
  }
  writer.join();
  EXPECT_GT(copies, 0);
}

}  // namespace
