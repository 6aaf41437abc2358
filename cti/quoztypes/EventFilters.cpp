#include "cti/quoztypes/EventFilters.h"

namespace {

template <size_t N>
void flagRange(FieldVisitor& f, std::array<bool, N>& flags, size_t first, size_t last) {
  for (size_t i = first; i <= last; ++i) f.flag(flags[i]);
}

}  // namespace

// ---- ProviderEventFilter ---------------------------------------------------------------------

ProviderEventFilter::ProviderEventFilter(bool report0, bool report1, bool report2)
    : reportFlags{report0, report1, report2} {}

void ProviderEventFilter::fields(FieldVisitor& f) { flagRange(f, reportFlags, 0, 2); }

ProviderEventFilter ProviderEventFilter::providerOpenFilter() { return {true, true, true}; }

// ---- DeviceEventFilter -----------------------------------------------------------------------

DeviceEventFilter::DeviceEventFilter(const std::array<bool, kFlags>& reportFlags)
    : reportFlags(reportFlags) {}

void DeviceEventFilter::fields(FieldVisitor& f) {
  flagRange(f, reportFlags, 0, 26);
  f.from(0x90000);
  flagRange(f, reportFlags, 27, 28);
  f.from(0xA0000);
  flagRange(f, reportFlags, 29, 29);
  f.from(0xE0000);
  flagRange(f, reportFlags, 30, 30);
}

DeviceEventFilter DeviceEventFilter::deviceOpenFilter() {
  DeviceEventFilter filter;
  for (size_t i : {0, 3, 12, 28}) filter.reportFlags[i] = true;
  return filter;
}

// ---- LineEventFilter -------------------------------------------------------------------------

LineEventFilter::LineEventFilter(const std::array<bool, kLeadFlags>& leadFlags, int32_t filterValue,
                                 const std::array<bool, kReportFlags>& reportFlags)
    : leadFlags(leadFlags), filterValue(filterValue), reportFlags(reportFlags) {}

void LineEventFilter::fields(FieldVisitor& f) {
  flagRange(f, leadFlags, 0, 2);
  f.int32(filterValue);
  flagRange(f, reportFlags, 0, 17);
  f.from(0x90000);
  flagRange(f, reportFlags, 18, 26);
  f.from(0xA0000);
  flagRange(f, reportFlags, 27, 28);
  f.from(0xE0000);
  flagRange(f, reportFlags, 29, 34);
}

LineEventFilter LineEventFilter::lineOpenFilter() {
  LineEventFilter filter;
  filter.leadFlags = {true, false, true};
  for (size_t i = 0; i <= 17; ++i) filter.reportFlags[i] = true;
  return filter;
}
