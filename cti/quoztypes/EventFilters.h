#pragma once
// The event filters with which the open requests tell the server which provider, device and
// line events to report. Each travels nested, at its own version (0x80000 as the provider
// model builds it), whatever the request's version. Fixed sizes in words:
//
//   filter                <0x90000  0x90000  0xA0000  >=0xE0000
//   ProviderEventFilter       3        3        3         3
//   DeviceEventFilter        27       29       30        31
//   LineEventFilter          22       31       33        39

#include <array>
#include <cstdint>

#include "cti/protocolelement/ProtocolElement.h"

class ProviderEventFilter : public ProtocolElement {
 public:
  ProviderEventFilter() = default;
  ProviderEventFilter(bool report0, bool report1, bool report2);
  void fields(FieldVisitor& f) override;

  /// What the provider-open request carries: all three flags true.
  static ProviderEventFilter providerOpenFilter();

  std::array<bool, 3> reportFlags{};
};

class DeviceEventFilter : public ProtocolElement {
 public:
  static constexpr size_t kFlags = 31;

  DeviceEventFilter() = default;
  /// The 31 flags in index order.
  explicit DeviceEventFilter(const std::array<bool, kFlags>& reportFlags);
  void fields(FieldVisitor& f) override;

  /// What the device-open and device-registration requests carry: flags 0, 3, 12 and 28
  /// true. At version 0x80000 flag 28 stays off the wire.
  static DeviceEventFilter deviceOpenFilter();

  // 0-26 always, 27-28 from 0x90000, 29 from 0xA0000, 30 from 0xE0000.
  std::array<bool, kFlags> reportFlags{};
};

class LineEventFilter : public ProtocolElement {
 public:
  static constexpr size_t kLeadFlags = 3;
  static constexpr size_t kReportFlags = 35;

  LineEventFilter() = default;
  LineEventFilter(const std::array<bool, kLeadFlags>& leadFlags, int32_t filterValue,
                  const std::array<bool, kReportFlags>& reportFlags);
  void fields(FieldVisitor& f) override;

  /// What the line-open request carries: lead flags (true, false, true), filterValue 0,
  /// report flags 0-17 true and 18-34 false.
  static LineEventFilter lineOpenFilter();

  std::array<bool, kLeadFlags> leadFlags{};
  int32_t filterValue = 0;  // the fourth word, between the lead and the report flags
  // 0-17 always, 18-26 from 0x90000, 27-28 from 0xA0000, 29-34 from 0xE0000.
  std::array<bool, kReportFlags> reportFlags{};
};
