#include "platform/render/gl/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/core/FrameProbe.h"
#include "platform/core/Log.h"
#include "platform/render/gl/FontChoice.h"
#include "platform/resources/ImageDecode.h"

namespace kg::gl {

namespace {
// fontconfig's configuration and its font list, read once for the process: reading them costs
// about 4 ms (every file under /etc/fonts parsed again), and the texts ask for three fonts as
// the first frame is drawn. Kept to the end; nothing in the game changes the fonts installed.
FcConfig* fontConfig() {
  static const struct Config {
    FcConfig* config = FcInitLoadConfigAndFonts();
    ~Config() {
      if (config) FcConfigDestroy(config);
    }
  } loaded;
  return loaded.config;
}
}  // namespace

std::vector<std::string> fontCandidates(const char* pattern, std::size_t limit) {
  std::vector<std::string> files;
  FcConfig* config = fontConfig();
  if (!config) return files;
  if (FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern))) {
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pat, &result)) {
      FcChar8* path = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
        files.emplace_back(reinterpret_cast<const char*>(path));
      }
      FcPatternDestroy(match);
    }
    if (FcFontSet* sorted = FcFontSort(config, pat, FcFalse, nullptr, &result)) {
      for (int i = 0; i < sorted->nfont && files.size() < limit; ++i) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &path) != FcResultMatch || !path) continue;
        const std::string file = reinterpret_cast<const char*>(path);
        if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
      }
      FcFontSetDestroy(sorted);
    }
    FcPatternDestroy(pat);
  }
  return files;
}

FontChoice pickFont(const std::vector<std::string>& candidates) {
  FontChoice choice;
  if (TTF_Init() != 0) {
    for (const std::string& file : candidates) choice.refused.push_back(file + " (" + TTF_GetError() + ")");
    return choice;
  }
  for (const std::string& file : candidates) {
    TTF_Font* font = TTF_OpenFont(file.c_str(), 16);
    if (!font) {
      choice.refused.push_back(file + " (" + TTF_GetError() + ")");
      continue;
    }
    // A damaged file can open and still draw nothing.
    SDL_Surface* sample = TTF_RenderUTF8_Blended(font, "Ag", SDL_Color{255, 255, 255, 255});
    const bool draws = sample && sample->w > 0 && sample->h > 0;
    const std::string why = sample ? "it draws nothing" : TTF_GetError();
    if (sample) SDL_FreeSurface(sample);
    TTF_CloseFont(font);
    if (draws) {
      choice.file = file;
      break;
    }
    choice.refused.push_back(file + " (" + why + ")");
  }
  TTF_Quit();
  return choice;
}

namespace {

// Blocks not drawn for this many frames are freed: a screen that comes back within a couple
// of seconds finds its texts ready, and a text that changes every frame does not pile up.
constexpr int kKeepFrames = 120;

// Byte length of the UTF-8 sequence that starts with `lead`.
std::size_t utf8Step(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;
}

// The code point of the UTF-8 sequence at `s[i]` (the caller steps by utf8Step); 0xFFFD for a
// broken one.
std::uint32_t codePointAt(const std::string& s, std::size_t i, std::size_t n) {
  const auto b = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[i + k])); };
  if (i + n > s.size()) return 0xFFFDu;
  switch (n) {
    case 1: return b(0);
    case 2: return ((b(0) & 0x1Fu) << 6) | (b(1) & 0x3Fu);
    case 3: return ((b(0) & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
    default: return ((b(0) & 0x07u) << 18) | ((b(1) & 0x3Fu) << 12) | ((b(2) & 0x3Fu) << 6) | (b(3) & 0x3Fu);
  }
}

// Letters of the scripts written right to left (Hebrew, Arabic, Syriac, Thaana and their forms).
bool rightToLeft(std::uint32_t c) {
  return (c >= 0x0590u && c <= 0x08FFu) || (c >= 0xFB1Du && c <= 0xFDFFu) || (c >= 0xFE70u && c <= 0xFEFFu);
}
// Spaces and punctuation between two right-to-left letters stay with them.
bool neutral(std::uint32_t c) { return c == ' ' || c == '-' || c == '.' || c == ',' || c == '\''; }

struct Key {
  std::string text;
  int pixelSize;
  bool bold;
  int wrapWidth;
  TextAlign align;
  int lineSpacingMilli;
  bool operator<(const Key& o) const {
    return std::tie(text, pixelSize, bold, wrapWidth, align, lineSpacingMilli) <
           std::tie(o.text, o.pixelSize, o.bold, o.wrapWidth, o.align, o.lineSpacingMilli);
  }
};

Key keyOf(const std::string& text, int pixelSize, bool bold, int wrapWidth, TextAlign align, float lineSpacing) {
  return {text, std::min(pixelSize, 512), bold, std::max(wrapWidth, 0), align,
          static_cast<int>(std::lround(lineSpacing * 1000.0f))};
}

struct Entry {
  TextBlock block;
  int lastUsed = 0;
};

}  // namespace

struct TextCache::Impl {
  bool ttfReady = false;
  bool warned = false;
  TTF_Font* regular = nullptr;
  TTF_Font* bold = nullptr;
  TTF_Font* symbols = nullptr;  // for what the main font lacks (emoji, symbols); may be missing
  std::map<Key, Entry> entries;
  int frame = 0;
  std::size_t rasterised = 0;

  Impl() {
    if (TTF_Init() != 0) {
      logWarning(std::string("interface texts are not drawn: the font library does not start: ") + TTF_GetError());
      warned = true;
      return;
    }
    ttfReady = true;
    regular = open("DejaVu Sans");
    bold = open("DejaVu Sans:bold");
    if (!bold) bold = regular;
    symbols = openQuietly("Symbola");
  }

  TTF_Font* openQuietly(const char* pattern) {
    const std::vector<std::string> files = fontCandidates(pattern, 1);
    // fontconfig's nearest match when the font is not installed is no use as a fallback.
    if (files.empty() || files[0].find(pattern) == std::string::npos) return nullptr;
    return TTF_OpenFont(files[0].c_str(), 16);
  }

  // One line as runs of one font and one direction, left to right on screen: a name in Hebrew
  // or Arabic runs right to left inside the line; a glyph the main font lacks comes from the
  // symbol font.
  struct Run {
    std::string text;
    TTF_Font* font;
    bool rtl;
  };
  std::vector<Run> runsOf(TTF_Font* font, const std::string& line) const {
    std::vector<Run> runs;
    std::size_t pendingNeutral = 0;  // bytes of neutrals at the end of an RTL run, not yet settled
    for (std::size_t i = 0; i < line.size();) {
      const std::size_t n = utf8Step(static_cast<unsigned char>(line[i]));
      const std::uint32_t c = codePointAt(line, i, n);
      TTF_Font* f = font;
      if (symbols && c > 0x7Fu && !TTF_GlyphIsProvided32(font, c) && TTF_GlyphIsProvided32(symbols, c)) f = symbols;
      const bool isNeutral = neutral(c);
      bool rtl = rightToLeft(c);
      if (isNeutral && !runs.empty() && runs.back().rtl && runs.back().font == f) rtl = true;
      if (runs.empty() || runs.back().font != f || runs.back().rtl != rtl) {
        // Neutrals that ended an RTL run belong to the run that follows when that one is not RTL.
        if (!runs.empty() && runs.back().rtl && pendingNeutral > 0) {
          const std::string tail = runs.back().text.substr(runs.back().text.size() - pendingNeutral);
          runs.back().text.erase(runs.back().text.size() - pendingNeutral);
          if (runs.back().text.empty()) runs.pop_back();
          if (!runs.empty() && runs.back().font == f && !runs.back().rtl && !rtl) {
            runs.back().text += tail;
          } else {
            runs.push_back({tail, f, false});
          }
        }
        if (runs.empty() || runs.back().font != f || runs.back().rtl != rtl) runs.push_back({std::string(), f, rtl});
      }
      runs.back().text.append(line, i, n);
      pendingNeutral = rtl && isNeutral ? pendingNeutral + n : 0;
      i += n;
    }
    if (!runs.empty() && runs.back().rtl && pendingNeutral > 0) {
      const std::string tail = runs.back().text.substr(runs.back().text.size() - pendingNeutral);
      runs.back().text.erase(runs.back().text.size() - pendingNeutral);
      if (runs.back().text.empty()) runs.pop_back();
      runs.push_back({tail, font, false});
    }
    return runs;
  }

  void setDirection(TTF_Font* font, bool rtl) const {
    TTF_SetFontDirection(font, rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
  }

  // A line drawn run by run, each on the main font's baseline.
  SDL_Surface* renderLine(TTF_Font* font, const std::string& line) const {
    const std::vector<Run> runs = runsOf(font, line);
    if (runs.size() == 1 && !runs[0].rtl && runs[0].font == font)
      return TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
    std::vector<SDL_Surface*> parts;
    int w = 0, h = TTF_FontHeight(font);
    for (const Run& r : runs) {
      if (r.font != font) TTF_SetFontSize(r.font, currentSize);
      setDirection(r.font, r.rtl);
      SDL_Surface* part = TTF_RenderUTF8_Blended(r.font, r.text.c_str(), SDL_Color{255, 255, 255, 255});
      setDirection(r.font, false);
      parts.push_back(part);
      if (part) {
        w += part->w;
        h = std::max(h, part->h + std::max(0, TTF_FontAscent(font) - TTF_FontAscent(r.font)));
      }
    }
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, std::max(w, 1), std::max(h, 1), 32, SDL_PIXELFORMAT_ARGB8888);
    int x = 0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
      SDL_Surface* part = parts[k];
      if (!part) continue;
      if (out) {
        SDL_SetSurfaceBlendMode(part, SDL_BLENDMODE_NONE);
        SDL_Rect at{x, std::max(0, TTF_FontAscent(font) - TTF_FontAscent(runs[k].font)), part->w, part->h};
        SDL_BlitSurface(part, nullptr, out, &at);
      }
      x += part->w;
      SDL_FreeSurface(part);
    }
    return out;
  }

  int currentSize = 16;  // the pixel size of the block being laid out

  ~Impl() {
    for (auto& [key, e] : entries) glDeleteTextures(1, &e.block.texture);
    if (symbols) TTF_CloseFont(symbols);
    if (bold && bold != regular) TTF_CloseFont(bold);
    if (regular) TTF_CloseFont(regular);
    if (ttfReady) TTF_Quit();
  }

  // Each font file passed over is reported once, whichever style asked for it.
  std::vector<std::string> reported;

  TTF_Font* open(const char* pattern) {
    const std::vector<std::string> candidates = fontCandidates(pattern);
    const FontChoice choice = pickFont(candidates);
    for (const std::string& refused : choice.refused) {
      if (std::find(reported.begin(), reported.end(), refused) != reported.end()) continue;
      reported.push_back(refused);
      logWarning("font " + refused + " is missing or damaged; " +
                 (choice.file.empty() ? std::string("no other font to use") : "using " + choice.file + " instead"));
    }
    if (choice.file.empty()) {
      if (candidates.empty()) logWarning(std::string("font '") + pattern + "' not found through fontconfig");
      return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(choice.file.c_str(), 16);
    if (!font) logWarning("font " + choice.file + " does not open: " + TTF_GetError());
    return font;
  }

  int width(TTF_Font* font, const std::string& s) const {
    if (s.empty()) return 0;
    int total = 0;
    for (const Run& r : runsOf(font, s)) {
      int w = 0, h = 0;
      if (r.font != font) TTF_SetFontSize(r.font, currentSize);
      setDirection(r.font, r.rtl);
      if (TTF_SizeUTF8(r.font, r.text.c_str(), &w, &h) == 0) total += w;
      setDirection(r.font, false);
    }
    return total;
  }

  // Greedy word wrap of one paragraph; a word wider than a line is cut between characters.
  void wrapParagraph(TTF_Font* font, const std::string& para, int wrapWidth, std::vector<std::string>& lines) const {
    if (wrapWidth <= 0 || width(font, para) <= wrapWidth) {
      lines.push_back(para);
      return;
    }
    std::string line;
    std::size_t start = 0;
    while (start <= para.size()) {
      std::size_t space = para.find(' ', start);
      if (space == std::string::npos) space = para.size();
      std::string word = para.substr(start, space - start);
      const std::string candidate = line.empty() ? word : line + " " + word;
      if (width(font, candidate) <= wrapWidth) {
        line = candidate;
      } else {
        if (!line.empty()) lines.push_back(std::exchange(line, {}));
        while (width(font, word) > wrapWidth) {
          // As many characters as fit (at least one).
          std::size_t cut = utf8Step(static_cast<unsigned char>(word[0]));
          while (cut < word.size()) {
            const std::size_t next = cut + utf8Step(static_cast<unsigned char>(word[cut]));
            if (width(font, word.substr(0, next)) > wrapWidth) break;
            cut = next;
          }
          lines.push_back(word.substr(0, cut));
          word.erase(0, cut);
        }
        line = word;
      }
      start = space + 1;
    }
    lines.push_back(line);
  }

  TextBlock render(const Key& key) {
    probe::Scope p("text raster");
    TTF_Font* font = key.bold ? bold : regular;
    TTF_SetFontSize(font, key.pixelSize);
    currentSize = key.pixelSize;
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
      const std::size_t nl = key.text.find('\n', start);
      wrapParagraph(font, key.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start),
                    key.wrapWidth, lines);
      if (nl == std::string::npos) break;
      start = nl + 1;
    }

    const int fontHeight = TTF_FontHeight(font);
    const float skip = static_cast<float>(TTF_FontLineSkip(font)) * static_cast<float>(key.lineSpacingMilli) / 1000.0f;
    std::vector<SDL_Surface*> rendered;
    int blockWidth = 0;
    for (const std::string& line : lines) {
      SDL_Surface* s = line.empty() ? nullptr : renderLine(font, line);
      rendered.push_back(s);
      if (s) blockWidth = std::max(blockWidth, s->w);
    }
    const int n = static_cast<int>(lines.size());
    const int blockHeight = std::max(1, static_cast<int>(std::lround(skip * static_cast<float>(n - 1))) + fontHeight);
    blockWidth = std::max(blockWidth, 1);

    // Coverage only; row 0 of the buffer is the bottom of the block.
    std::vector<unsigned char> alpha(static_cast<std::size_t>(blockWidth) * static_cast<std::size_t>(blockHeight), 0);
    for (int i = 0; i < n; ++i) {
      SDL_Surface* s = rendered[static_cast<std::size_t>(i)];
      if (!s) continue;
      SDL_Surface* argb =
          s->format->format == SDL_PIXELFORMAT_ARGB8888 ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
      if (argb) {
        const int x0 = key.align == TextAlign::Left     ? 0
                       : key.align == TextAlign::Center ? (blockWidth - argb->w) / 2
                                                        : blockWidth - argb->w;
        const int y0 = static_cast<int>(std::lround(skip * static_cast<float>(i)));  // from the top
        SDL_LockSurface(argb);
        for (int y = 0; y < argb->h; ++y) {
          const int by = y0 + y;
          if (by < 0 || by >= blockHeight) continue;
          const auto* src = reinterpret_cast<const Uint32*>(static_cast<const unsigned char*>(argb->pixels) +
                                                            static_cast<std::ptrdiff_t>(y) * argb->pitch);
          unsigned char* dst =
              alpha.data() + static_cast<std::size_t>(blockHeight - 1 - by) * static_cast<std::size_t>(blockWidth);
          for (int x = 0; x < argb->w; ++x) {
            const int bx = x0 + x;
            if (bx >= 0 && bx < blockWidth) dst[bx] = std::max(dst[bx], static_cast<unsigned char>(src[x] >> 24));
          }
        }
        SDL_UnlockSurface(argb);
        if (argb != s) SDL_FreeSurface(argb);
      }
      SDL_FreeSurface(s);
    }

    TextBlock b;
    b.width = blockWidth;
    b.height = blockHeight;
    glGenTextures(1, &b.texture);
    glBindTexture(GL_TEXTURE_2D, b.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, blockWidth, blockHeight, 0, GL_RED, GL_UNSIGNED_BYTE, alpha.data());
    // Smaller levels for a text drawn shrunk (a scale animation draws the picture at rest),
    // averaged here rather than by the driver, which would draw and wait for each of them.
    int w = blockWidth, h = blockHeight, level = 0;
    while (w > 1 || h > 1) {
      const int sw = std::max(1, w / 2), sh = std::max(1, h / 2);
      alpha = halvePixels(alpha.data(), w, h, 1);
      w = sw;
      h = sh;
      glTexImage2D(GL_TEXTURE_2D, ++level, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, alpha.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    return b;
  }
};

TextCache::TextCache() : impl_(std::make_unique<Impl>()) {}
TextCache::~TextCache() = default;

const TextBlock* TextCache::get(const std::string& text, int pixelSize, bool bold, int wrapWidth, TextAlign align,
                                float lineSpacing) {
  if (text.find_first_not_of(" \n\t") == std::string::npos || pixelSize <= 0) return nullptr;
  Impl& m = *impl_;
  if (!(bold ? m.bold : m.regular)) {
    if (!m.warned) logWarning("interface texts are not drawn: no font");
    m.warned = true;
    return nullptr;
  }
  const Key key = keyOf(text, pixelSize, bold, wrapWidth, align, lineSpacing);
  auto it = m.entries.find(key);
  if (it == m.entries.end()) {
    it = m.entries.emplace(key, Entry{m.render(key), 0}).first;
    ++m.rasterised;
  }
  it->second.lastUsed = m.frame;
  return &it->second.block;
}

bool TextCache::has(const std::string& text, int pixelSize, bool bold, int wrapWidth, TextAlign align,
                    float lineSpacing) {
  Impl& m = *impl_;
  const auto it = m.entries.find(keyOf(text, pixelSize, bold, wrapWidth, align, lineSpacing));
  if (it == m.entries.end()) return false;
  it->second.lastUsed = m.frame;
  return true;
}

std::size_t TextCache::rasterCount() const { return impl_->rasterised; }

void TextCache::endFrame() {
  Impl& m = *impl_;
  ++m.frame;
  for (auto it = m.entries.begin(); it != m.entries.end();) {
    if (m.frame - it->second.lastUsed > kKeepFrames) {
      glDeleteTextures(1, &it->second.block.texture);
      it = m.entries.erase(it);
    } else {
      ++it;
    }
  }
}

std::size_t TextCache::size() const { return impl_->entries.size(); }

}  // namespace kg::gl
