// Counting and cutting UTF-8 text by characters (code points), for texts and input fields.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kg::utf8 {

/// Characters in `s`: every byte that does not continue a sequence starts one.
inline std::size_t length(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0u) != 0x80u;
  return n;
}

/// Removes the last character (all of its bytes); nothing on an empty text.
inline void popBack(std::string& s) {
  while (!s.empty()) {
    const unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0u) != 0x80u) break;
  }
}

/// The first `count` characters of `s`.
inline std::string_view prefix(std::string_view s, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0u) != 0x80u) {
      if (seen == count) return s.substr(0, i);
      ++seen;
    }
  }
  return s;
}

}  // namespace kg::utf8
