// Constant-time lookup of a text among a fixed set of short spellings.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace morvik {

/// An open-addressing hash table over `N` spellings of at most 15 bytes,
/// filled at compile time. The hash takes the first and last byte and the
/// length, which leaves most slots of a table four times larger than the set
/// empty, and a filter on the first byte and the length refuses most texts
/// before the table is asked at all.
template <std::size_t N>
class SpellingTable {
 public:
  static constexpr std::size_t kSlots = 256;
  static constexpr std::size_t kLongest = 15;
  static_assert(N < kSlots / 2);

  constexpr explicit SpellingTable(const std::array<std::string_view, N>& spellings) {
    for (std::size_t k = 0; k < N; ++k) {
      const std::string_view s = spellings[k];
      if (s.empty() || s.size() > kLongest) throw "spellings are 1 to 15 bytes long";
      lengths_[static_cast<unsigned char>(s[0])] |= static_cast<std::uint16_t>(1u << s.size());
      entries_[k] = {{pack(s, 0), pack(s, 8)}, static_cast<std::uint8_t>(s.size())};
      std::size_t h = hash(static_cast<unsigned char>(s.front()), static_cast<unsigned char>(s.back()), s.size());
      while (slot_[h] != 0) h = (h + 1) % kSlots;
      slot_[h] = static_cast<std::uint8_t>(k + 1);
    }
  }

  /// False when no spelling begins with `first`.
  constexpr bool may_begin(unsigned char first) const { return lengths_[first] != 0; }

  /// False when no spelling of `size` bytes begins with `first`.
  constexpr bool may_contain(unsigned char first, std::size_t size) const {
    return size <= kLongest && ((lengths_[first] >> size) & 1) != 0;
  }

  /// The index of `text` among the spellings, or -1.
  constexpr int find(std::string_view text) const {
    if (text.empty() || !may_contain(static_cast<unsigned char>(text[0]), text.size())) return -1;
    const std::uint64_t words[2] = {pack(text, 0), pack(text, 8)};
    return find_words(words, text);
  }

  /// The same for text that may be read 16 bytes from its start, such as a
  /// token in the input buffer: it is compared in two 8-byte words.
  int find_padded(const char* text, std::size_t size) const {
    if (size == 0 || !may_contain(static_cast<unsigned char>(text[0]), size)) return -1;
    std::uint64_t words[2];
    std::memcpy(words, text, sizeof words);
    words[0] &= kMasks[size][0];
    words[1] &= kMasks[size][1];
    const auto first = static_cast<unsigned char>(text[0]);
    const auto last = static_cast<unsigned char>(text[size - 1]);
    for (std::size_t h = hash(first, last, size); slot_[h] != 0; h = (h + 1) % kSlots) {
      const Entry& e = entries_[slot_[h] - 1];
      if (e.words[0] == words[0] && e.words[1] == words[1] && e.size == size) return slot_[h] - 1;
    }
    return -1;
  }

 private:
  struct Entry {
    std::uint64_t words[2];
    std::uint8_t size;
  };

  static constexpr std::size_t hash(unsigned char first, unsigned char last, std::size_t size) {
    return (first * 5u + last * 3u + size * 11u) % kSlots;
  }

  // Bytes from `from` of `s`, as they lie in memory in one 8-byte word,
  // zeros past the end.
  static constexpr std::uint64_t pack(std::string_view s, std::size_t from) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < 8 && from + i < s.size(); ++i) {
      const std::size_t shift = std::endian::native == std::endian::little ? 8 * i : 8 * (7 - i);
      word |= std::uint64_t{static_cast<unsigned char>(s[from + i])} << shift;
    }
    return word;
  }

  // The bits of the word from `from` that hold the first `size` bytes.
  static constexpr std::uint64_t mask(std::size_t size, std::size_t from) {
    if (size <= from) return 0;
    const std::size_t bytes = size - from;
    if (bytes >= 8) return ~std::uint64_t{0};
    const std::uint64_t low = (std::uint64_t{1} << (8 * bytes)) - 1;
    return std::endian::native == std::endian::little ? low : ~(~std::uint64_t{0} >> (8 * bytes));
  }

  // For each size, the masks of both words.
  static constexpr std::array<std::array<std::uint64_t, 2>, kLongest + 1> kMasks = [] {
    std::array<std::array<std::uint64_t, 2>, kLongest + 1> t{};
    for (std::size_t n = 0; n <= kLongest; ++n) t[n] = {mask(n, 0), mask(n, 8)};
    return t;
  }();

  constexpr int find_words(const std::uint64_t (&words)[2], std::string_view text) const {
    const auto first = static_cast<unsigned char>(text.front());
    const auto last = static_cast<unsigned char>(text.back());
    for (std::size_t h = hash(first, last, text.size()); slot_[h] != 0; h = (h + 1) % kSlots) {
      const Entry& e = entries_[slot_[h] - 1];
      if (e.size == text.size() && e.words[0] == words[0] && e.words[1] == words[1]) return slot_[h] - 1;
    }
    return -1;
  }

  std::array<Entry, N> entries_{};
  std::array<std::uint8_t, kSlots> slot_{};
  std::array<std::uint16_t, 256> lengths_{};  // bit n: a spelling of n bytes begins with the byte
};

/// Lookup among a few spellings of at most four bytes, each kept as the
/// 32-bit value of its bytes together with its length: one multiply gives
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
  int find_padded(const char* text, std::size_t size) const {
    if (size == 0 || size > kLongest) return -1;
    std::uint32_t word;
    std::memcpy(&word, text, sizeof word);
    return check((word & kMasks[size]) | std::uint64_t{size} << 32);
  }

 private:
  static constexpr std::uint64_t key(std::string_view s) {
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const std::size_t shift = std::endian::native == std::endian::little ? 8 * i : 8 * (3 - i);
      word |= std::uint32_t{static_cast<unsigned char>(s[i])} << shift;
    }
    return word | std::uint64_t{s.size()} << 32;
  }

  static constexpr std::array<std::uint32_t, kLongest + 1> kMasks = [] {
    std::array<std::uint32_t, kLongest + 1> t{};
    for (std::size_t n = 1; n <= kLongest; ++n) {
      const std::uint32_t low = n == 4 ? ~std::uint32_t{0} : (std::uint32_t{1} << (8 * n)) - 1;
      t[n] = std::endian::native == std::endian::little ? low : ~(~std::uint32_t{0} >> (8 * n));
    }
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
