// Inside the renderer only: which font file the interface texts use. A font that is missing or
// damaged (it does not open, or opens but draws nothing) is passed over for the next one.
#pragma once

#include <string>
#include <vector>

namespace kg::gl {

struct FontChoice {
  std::string file;  // empty: none of the candidates works
  /// The candidates passed over, each as "FILE (why)".
  std::vector<std::string> refused;
};

/// The first of `candidates` that opens with SDL_ttf and draws a sample text.
FontChoice pickFont(const std::vector<std::string>& candidates);

/// The font files fontconfig offers for `pattern` ("DejaVu Sans:bold"), its best match first,
/// then the others in its order of preference (at most `limit`).
std::vector<std::string> fontCandidates(const char* pattern, std::size_t limit = 32);

}  // namespace kg::gl
