#pragma once
// Where the call-control manager gets its HTTP client: the libcurl HttpHelperImpl, unless a
// test has installed a maker of a scripted helper. The maker is read once per manager, when
// it is constructed.

#include <functional>
#include <memory>

#include "callcontrol/src/common/ManagedHttpHelper.h"

namespace nuv {
namespace ecc {

class HttpHelperFactory {
 public:
  typedef std::function<std::unique_ptr<ManagedHttpHelper>()> Maker;

  /// A new helper from the installed maker, or a new HttpHelperImpl.
  static std::unique_ptr<ManagedHttpHelper> make();
  /// Installs the maker of later helpers; an empty one restores HttpHelperImpl. For tests.
  static void setMaker(Maker maker);
};

}  // namespace ecc
}  // namespace nuv
