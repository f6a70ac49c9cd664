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

/// The length in bytes of the well-formed UTF-8 sequence at the start of `s` (1 to 4), or 0
/// when it is not one: a stray continuation byte, a cut-off sequence, an overlong form, a
/// surrogate or a value above U+10FFFF.
inline std::size_t sequenceLength(std::string_view s) {
  if (s.empty()) return 0;
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(0);
  if (c < 0x80u) return 1;
  std::size_t n = 0;
  unsigned char lo = 0x80u, hi = 0xBFu;  // the allowed range of the second byte
  if (c >= 0xC2u && c <= 0xDFu) {
    n = 2;
  } else if (c >= 0xE0u && c <= 0xEFu) {
    n = 3;
    if (c == 0xE0u) lo = 0xA0u;  // no overlong forms
    if (c == 0xEDu) hi = 0x9Fu;  // no surrogates
  } else if (c >= 0xF0u && c <= 0xF4u) {
    n = 4;
    if (c == 0xF0u) lo = 0x90u;
    if (c == 0xF4u) hi = 0x8Fu;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (s.size() < n || b(1) < lo || b(1) > hi) return 0;
  for (std::size_t i = 2; i < n; ++i)
    if ((b(i) & 0xC0u) != 0x80u) return 0;
  return n;
}

/// `s` with every byte that does not belong to a well-formed sequence left out.
inline std::string sanitized(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = sequenceLength(s.substr(i));
    if (n == 0) {
      ++i;
      continue;
    }
    out.append(s.substr(i, n));
    i += n;
  }
  return out;
}

inline bool valid(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = sequenceLength(s.substr(i));
    if (n == 0) return false;
    i += n;
  }
  return true;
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
