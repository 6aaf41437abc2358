#pragma once
// An integer quantity with a value that marks it as not set. The media code uses
// Units<int, -1>: a bandwidth in bit/s where -1 means "not set". Written to a stream it prints
// the plain integer, so an unset value prints as -1.

#include <climits>
#include <ostream>

namespace nuv {
namespace ecc {

template <typename T, T Unset>
class Units {
 public:
  Units() : value_(Unset) {}
  Units(T value) : value_(value) {}  // implicit: call sites pass plain integers

  T value() const { return value_; }
  operator T() const { return value_; }
  bool isSet() const { return value_ != Unset; }
  static constexpr T unset() { return Unset; }

 private:
  T value_;
};

template <typename T, T Unset>
std::ostream& operator<<(std::ostream& out, const Units<T, Unset>& units) {
  return out << units.value();
}

/// A bandwidth in kbit/s as bit/s: -1 (none) stays -1, and figures too large for an int saturate
/// at INT_MAX (INT_MIN below) instead of wrapping into a different, possibly negative, limit.
inline Units<int, -1> kbpsToBps(long long kbps) {
  if (kbps == -1) return Units<int, -1>();
  if (kbps > INT_MAX / 1000) return INT_MAX;
  if (kbps < INT_MIN / 1000) return INT_MIN;
  return static_cast<int>(kbps * 1000);
}

}  // namespace ecc
}  // namespace nuv
