#include "callcontrol/src/common/CurlPP.h"

#include <gtest/gtest.h>

#include "callcontrol/src/common/HttpHelperImpl.h"
#include "callcontrol/tests/fakes/LogCapture.h"

using namespace nuv::ecc;

namespace {

struct HostCase {
  const char* url;
  const char* host;
};

TEST(CurlPPTest, HostComesFromLibcurlUrlParser) {
  const HostCase cases[] = {
      {"https://server.example.com:8443/path/file", "server.example.com"},
      {"https://server.example.com/path", "server.example.com"},
      {"http://10.1.2.3:6970/QNT001122334455.cnf.xml", "10.1.2.3"},
      {"tftp://tftp.example.com/file", "tftp.example.com"},
      {"https://[2001:db8::1]:8443/x", "2001:db8::1"},
      {"https://[2001:db8:0:0:0:0:0:1]/x", "2001:db8::1"},  // normalised by libcurl
      {"https://[::1]/", "::1"},
      // A user part in the URL does not become the host.
      {"https://user:pw@real.example.com/x", "real.example.com"},
      {"HTTPS://Mixed.Example.COM/", "Mixed.Example.COM"},
      // The host is the one libcurl connects to, not the text before the first colon.
      {"https://trusted.example:443@other.example/x", "other.example"},
      {"https://other.example/path:with:colons/[x]", "other.example"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(c.host, CurlPP::extractHostFromHttpUrl(c.url));
  }
}

TEST(CurlPPTest, UnusableUrlsGiveEmptyHostWithWarning) {
  LogCapture log;
  EXPECT_EQ("", CurlPP::extractHostFromHttpUrl(""));
  EXPECT_TRUE(log.contains("url is empty", NUVLogLevel_Warning));
  for (const char* url : {"https://", "not a url at all", "https://[::1/x"}) {
    SCOPED_TRACE(url);
    EXPECT_EQ("", CurlPP::extractHostFromHttpUrl(url));
    EXPECT_TRUE(log.contains(std::string("url not in expected format ") + url,
                             NUVLogLevel_Warning));
  }
}

TEST(CurlPPTest, SchemeIsLowerCase) {
  EXPECT_EQ("https", CurlPP::extractSchemeFromUrl("HTTPS://a.example/"));
  EXPECT_EQ("http", CurlPP::extractSchemeFromUrl("http://a.example/"));
  EXPECT_EQ("tftp", CurlPP::extractSchemeFromUrl("tftp://a.example/f"));
  EXPECT_EQ("", CurlPP::extractSchemeFromUrl(""));
}

TEST(CurlPPTest, StringOptionsRefuseEmptyText) {
  CurlPP request;
  EXPECT_EQ(CURLE_FAILED_INIT, request.setOption(CURLOPT_URL, std::string()));
  EXPECT_EQ(CURLE_FAILED_INIT, request.setOption(CURLOPT_URL, static_cast<const char*>(nullptr)));
  EXPECT_EQ(CURLE_OK, request.setOption(CURLOPT_URL, std::string("http://127.0.0.1/")));
  EXPECT_EQ(CURLE_FAILED_INIT, request.setHTTPHeader({"", "value"}));
  EXPECT_EQ(CURLE_OK, request.setHTTPHeader({"X-Test", "1"}));
  EXPECT_EQ("a%20b%2Fc", request.urlEncode("a b/c"));
}

struct MappingCase {
  int curl;
  HttpResponseEnum::HttpResponse expected;
};

TEST(CurlPPTest, CurlResultMapping) {
  const MappingCase cases[] = {
      {0, HttpResponseEnum::eSuccess},
      {5, HttpResponseEnum::eCouldNotResolveProxy},
      {6, HttpResponseEnum::eCouldNotResolveHost},
      {7, HttpResponseEnum::eFailedToConnect},
      {28, HttpResponseEnum::eTimeout},
      {42, HttpResponseEnum::eCancelled},
      {51, HttpResponseEnum::eFailedToValidateServerCert},
      {60, HttpResponseEnum::eFailedToValidateServerCert},
      {67, HttpResponseEnum::eAuthenticationError},
      {68, HttpResponseEnum::eNotFound},
      {70, HttpResponseEnum::eDiskFull},
      {47, HttpResponseEnum::eUnknownError},  // too many redirects
      {35, HttpResponseEnum::eUnknownError},
      {1, HttpResponseEnum::eUnknownError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.curl);
    EXPECT_EQ(c.expected, HttpHelperImpl::httpResponseFromCurlResult(static_cast<CURLcode>(c.curl)));
  }
}

TEST(CurlPPTest, ResponseNames) {
  EXPECT_EQ("eFailedToValidateServerCert",
            HttpResponseEnum::toString(HttpResponseEnum::eFailedToValidateServerCert));
  EXPECT_EQ("Unknown HTTP error: 15",
            HttpResponseEnum::toString(static_cast<HttpResponseEnum::HttpResponse>(15)));
}

}  // namespace
