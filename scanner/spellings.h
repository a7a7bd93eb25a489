// SPDX-License-Identifier: MIT
// Constant-time lookup of a text among a fixed set of short spellings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scanner/byte_rules.h"

namespace morvik {

/// Lookup among a few spellings of at most four bytes, each kept as the
/// little-endian 32-bit value of its bytes together with its length: one multiply gives
/// its slot, with a multiplier chosen at compile time so that no two
/// spellings share one, and one comparison decides.
template <std::size_t N>
class ShortSpellingTable {
 public:
  static constexpr std::size_t kLongest = 4;
  static constexpr unsigned kSlotBits = 6;
  static_assert(N < (std::size_t{1} << kSlotBits) / 2);

  constexpr explicit ShortSpellingTable(const std::array<std::string_view, N>& spellings) {
    for (std::size_t k = 0; k < N; ++k) {
      if (spellings[k].empty() || spellings[k].size() > kLongest) throw "short spellings are 1 to 4 bytes long";
      keys_[k] = key(spellings[k]);
    }
    // Odd multipliers from a fixed start until one spreads the keys apart.
    for (multiplier_ = 0x9E3779B97F4A7C15u;; multiplier_ += 2) {
      slots_ = {};
      bool apart = true;
      for (std::size_t k = 0; k < N && apart; ++k) {
        std::uint8_t& slot = slots_[slot_of(keys_[k])];
        apart = slot == 0;
        slot = static_cast<std::uint8_t>(k + 1);
      }
      if (apart) return;
    }
  }

  /// The index of `text` among the spellings, or -1.
  constexpr int find(std::string_view text) const {
    if (text.empty() || text.size() > kLongest) return -1;
    return check(key(text));
  }

  /// The same for text that may be read 4 bytes from its start, such as a
  /// token in the input buffer.
  int find_padded(const void* text, std::size_t size) const {
    if (size == 0 || size > kLongest) return -1;
    return check((load_little_endian<std::uint32_t>(text) & kMasks[size]) | std::uint64_t{size} << 32);
  }

 private:
  static constexpr std::uint64_t key(std::string_view s) {
    return pack_little_endian<std::uint32_t>(s, 0) | std::uint64_t{s.size()} << 32;
  }

  // For each size, the bits of a little-endian word that hold that many bytes.
  static constexpr std::array<std::uint32_t, kLongest + 1> kMasks = [] {
    std::array<std::uint32_t, kLongest + 1> t{};
    for (std::size_t n = 1; n <= kLongest; ++n) t[n] = pack_little_endian<std::uint32_t>("\xff\xff\xff\xff", 4 - n);
    return t;
  }();

  constexpr std::size_t slot_of(std::uint64_t k) const { return static_cast<std::size_t>((k * multiplier_) >> (64 - kSlotBits)); }

  constexpr int check(std::uint64_t k) const {
    const int index = slots_[slot_of(k)] - 1;
    return index >= 0 && keys_[static_cast<std::size_t>(index)] == k ? index : -1;
  }

  std::array<std::uint64_t, N> keys_{};
  std::array<std::uint8_t, std::size_t{1} << kSlotBits> slots_{};
  std::uint64_t multiplier_ = 0;
};

}  // namespace morvik
