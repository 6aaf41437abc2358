#pragma once
// Quoz protocol versions and the server releases they stand for. Every element starts at
// 0x80000; optional fields of messages and records start at 0x90000, 0xA0000, 0xA0002,
// 0xB0000, 0xC0000 or 0xE0000 (written as literals in the field lists, as the layouts give
// them).

#include <cstdint>

namespace quoz {

constexpr uint32_t kVersion50 = 0x80000;   // release "5.0"
constexpr uint32_t kVersion60 = 0x90000;   // "6.0"
constexpr uint32_t kVersion70 = 0xA0000;   // "7.0"
constexpr uint32_t kVersion713 = 0xA0002;  // "7.1.3"
constexpr uint32_t kVersion80 = 0xB0000;   // "8.0"
constexpr uint32_t kVersion85 = 0xC0000;   // "8.5"
constexpr uint32_t kVersion861 = 0xD0000;  // "8.6.1"
constexpr uint32_t kVersion862 = 0xD0001;  // "8.6.2"
constexpr uint32_t kVersion90 = 0xE0000;   // "9.0"

/// The version every element holds when constructed.
constexpr uint32_t kDefaultVersion = kVersion50;

}  // namespace quoz
