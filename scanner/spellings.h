// Constant-time lookup of a text among a fixed set of short spellings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace morvik {

/// An open-addressing hash table over `N` spellings, filled at compile time.
/// The hash takes the first and last byte and the length, which is enough to
/// leave most slots of a table four times larger than the set empty, so that
/// a text that is not in the set is usually refused after one slot.
template <std::size_t N>
class SpellingTable {
 public:
  static constexpr std::size_t kSlots = 256;
  static_assert(N < kSlots / 2);

  constexpr explicit SpellingTable(const std::array<std::string_view, N>& spellings) : spellings_(spellings) {
    for (std::size_t k = 0; k < N; ++k) {
      if (spellings[k].empty() || spellings[k].size() >= 64) throw "spellings are 1 to 63 bytes long";
      lengths_[static_cast<unsigned char>(spellings[k][0])] |= std::uint64_t{1} << spellings[k].size();
      std::size_t h = hash(spellings[k]);
      while (slot_[h] != 0) h = (h + 1) % kSlots;
      slot_[h] = static_cast<std::uint8_t>(k + 1);
    }
  }

  /// The index of `text` among the spellings, or -1.
  constexpr int find(std::string_view text) const {
    // Most texts are refused by their length and first byte alone.
    if (text.empty() || text.size() >= 64) return -1;
    if (((lengths_[static_cast<unsigned char>(text.front())] >> text.size()) & 1) == 0) return -1;
    for (std::size_t h = hash(text); slot_[h] != 0; h = (h + 1) % kSlots) {
      const std::string_view candidate = spellings_[slot_[h] - 1];
      if (candidate.size() == text.size() && candidate == text) return slot_[h] - 1;
    }
    return -1;
  }

 private:
  static constexpr std::size_t hash(std::string_view s) {
    const auto first = static_cast<unsigned char>(s.front());
    const auto last = static_cast<unsigned char>(s.back());
    return (first * 5u + last * 3u + s.size() * 11u) % kSlots;
  }

  std::array<std::string_view, N> spellings_;
  std::array<std::uint8_t, kSlots> slot_{};
  std::array<std::uint64_t, 256> lengths_{};  // bit n: a spelling of length n begins with the byte
};

}  // namespace morvik
