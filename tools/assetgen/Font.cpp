/*
 * Lays a string out as line segments in font units and paints it from the distance to those
 * segments. The constructor of TextShape looks each character up in a fixed stroke table and
 * places its points along a moving pen; distance() then measures a point against the result.
 * drawText builds one such shape, maps pixels back into font units, and turns the distances into
 * pixels. Its layers go on from the back forward, shadow, outline, rim and fill, and each covers
 * the middle of the one before, so their order must stay.
 */
#include "Font.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace kg::assetgen {

namespace {

using Stroke = std::vector<glm::vec2>;
// Points are the centre lines of the strokes, not the ink edge: the ink reaches one stroke weight
// further on every side. That is why `width` may be 0, as for '!' and '.', whose ink is then
// exactly two weights wide.
struct GlyphDef {
  char c;
  float width;
  std::vector<Stroke> strokes;
};

// Each letter as polylines on a grid `width` wide and 6 tall; a one-point stroke is a dot.
// Curves are cut into chamfers: with round stroke ends they read as rounded blocks.
const std::vector<GlyphDef>& glyphDefs() {
  // Built on the first call and only read afterwards. The language makes this first initialisation
  // thread-safe, so jobs on several threads can share the table.
  static const std::vector<GlyphDef> defs = {
      {'A', 4, {{{0, 0}, {0, 4.6f}, {1.4f, 6}, {2.6f, 6}, {4, 4.6f}, {4, 0}}, {{0, 2.7f}, {4, 2.7f}}}},
      {'B',
       4,
       {{{0, 3}, {0, 6}, {3, 6}, {4, 5.1f}, {4, 3.9f}, {3, 3}, {0, 3}, {0, 0}, {3, 0}, {4, 0.9f}, {4, 2.1f}, {3, 3}}}},
      {'C', 4, {{{4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}, {3, 0}, {4, 1}}}},
      {'D', 4, {{{0, 0}, {0, 6}, {2.4f, 6}, {4, 4.4f}, {4, 1.6f}, {2.4f, 0}, {0, 0}}}},
      {'E', 3.6f, {{{3.6f, 6}, {0, 6}, {0, 0}, {3.6f, 0}}, {{0, 3}, {2.8f, 3}}}},
      {'F', 3.6f, {{{3.6f, 6}, {0, 6}, {0, 0}}, {{0, 3}, {2.8f, 3}}}},
      {'G', 4, {{{4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 2.8f}, {2.2f, 2.8f}}}},
      {'H', 4, {{{0, 0}, {0, 6}}, {{4, 0}, {4, 6}}, {{0, 3}, {4, 3}}}},
      {'I', 2, {{{1, 0}, {1, 6}}, {{0, 6}, {2, 6}}, {{0, 0}, {2, 0}}}},
      {'J', 4, {{{4, 6}, {4, 1}, {3, 0}, {1, 0}, {0, 1}}}},
      {'K', 4, {{{0, 0}, {0, 6}}, {{4, 6}, {1.2f, 3}, {4, 0}}, {{0, 3}, {1.2f, 3}}}},
      {'L', 3.6f, {{{0, 6}, {0, 0}, {3.6f, 0}}}},
      {'M', 5, {{{0, 0}, {0, 6}, {2.5f, 3.2f}, {5, 6}, {5, 0}}}},
      {'N', 4, {{{0, 0}, {0, 6}, {4, 0}, {4, 6}}}},
      {'O', 4, {{{1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 1}, {3, 0}, {1, 0}}}},
      {'P', 4, {{{0, 0}, {0, 6}, {3, 6}, {4, 5}, {4, 3.6f}, {3, 2.6f}, {0, 2.6f}}}},
      {'Q',
       4,
       {{{1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 1}, {3, 0}, {1, 0}}, {{2.6f, 1.6f}, {4.2f, -0.4f}}}},
      {'R', 4, {{{0, 0}, {0, 6}, {3, 6}, {4, 5}, {4, 4}, {3, 3}, {0, 3}}, {{2.2f, 3}, {4, 0}}}},
      {'S', 4, {{{4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 4}, {1, 3}, {3, 3}, {4, 2}, {4, 1}, {3, 0}, {1, 0}, {0, 1}}}},
      {'T', 4, {{{0, 6}, {4, 6}}, {{2, 6}, {2, 0}}}},
      {'U', 4, {{{0, 6}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 6}}}},
      {'V', 4, {{{0, 6}, {0, 3}, {2, 0}, {4, 3}, {4, 6}}}},
      {'W', 5, {{{0, 6}, {0.4f, 0}, {2.5f, 3}, {4.6f, 0}, {5, 6}}}},
      {'X', 4, {{{0, 6}, {0, 5}, {4, 1}, {4, 0}}, {{4, 6}, {4, 5}, {0, 1}, {0, 0}}}},
      {'Y', 4, {{{0, 6}, {0, 5}, {2, 3}, {4, 5}, {4, 6}}, {{2, 3}, {2, 0}}}},
      {'Z', 4, {{{0, 6}, {4, 6}, {4, 5}, {0, 1}, {0, 0}, {4, 0}}}},
      {'0',
       4,
       {{{1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 1}, {3, 0}, {1, 0}}, {{1.2f, 1.6f}, {2.8f, 4.4f}}}},
      {'1', 3, {{{0, 4.8f}, {1.5f, 6}, {1.5f, 0}}, {{0, 0}, {3, 0}}}},
      {'2', 4, {{{0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 4}, {0, 0.6f}, {0, 0}, {4, 0}}}},
      {'3',
       4,
       {{{0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 4}, {3, 3}, {4, 2}, {4, 1}, {3, 0}, {1, 0}, {0, 1}}, {{1.6f, 3}, {3, 3}}}},
      {'4', 4, {{{3, 0}, {3, 6}, {0, 2}, {4, 2}}}},
      {'5', 4, {{{4, 6}, {0, 6}, {0, 3.4f}, {3, 3.4f}, {4, 2.4f}, {4, 1}, {3, 0}, {0, 0}}}},
      {'6', 4, {{{4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 2.4f}, {3, 3.4f}, {0, 3.4f}}}},
      {'7', 4, {{{0, 6}, {4, 6}, {4, 5}, {1.6f, 0}}}},
      {'8',
       4,
       {{{1, 3},
         {0, 4},
         {0, 5},
         {1, 6},
         {3, 6},
         {4, 5},
         {4, 4},
         {3, 3},
         {1, 3},
         {0, 2},
         {0, 1},
         {1, 0},
         {3, 0},
         {4, 1},
         {4, 2},
         {3, 3}}}},
      {'9', 4, {{{0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 3.6f}, {1, 2.6f}, {4, 2.6f}}}},
      {'!', 0, {{{0, 6}, {0, 2.4f}}, {{0, 0}}}},
      {'?', 4, {{{0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 4}, {2, 2.6f}, {2, 2.2f}}, {{2, 0}}}},
      {'.', 0, {{{0, 0}}}},
      {',', 0.6f, {{{0.6f, 0.2f}, {0, -1.2f}}}},
      {'-', 3, {{{0, 3}, {3, 3}}}},
      {'\'', 0, {{{0, 6}, {0, 4.4f}}}},
      {':', 0, {{{0, 0.4f}}, {{0, 4}}}},
  };
  return defs;
}

// A linear search over the table, which holds capitals only, so the caller must raise the case
// first. The pointer stays valid because the table is static and never changes; null means the
// character is laid out as a blank.
const GlyphDef* findGlyph(char c) {
  for (const GlyphDef& g : glyphDefs())
    if (g.c == c) return &g;
  return nullptr;
}

}  // namespace

// With weight 0.75 and gap 0.7, "AB" starts with the pen at 0.75 and A inks 0 to 5.5. The pen
// moves on by 4, then by 0.7 + 1.5 to 6.95, so B inks 6.2 to 11.7 and the width is 11.7. Empty
// text still has a width of two weights.
TextShape::TextShape(std::string_view text, float weight, float letterGap) : weight_(weight) {
  float pen = weight;  // the first stroke's left edge sits at x = 0
  bool first = true;
  for (char raw : text) {
    // toupper is undefined for negative values, which a plain char can hold, hence the detour
    // through unsigned char.
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(raw)));
    const GlyphDef* def = findGlyph(c);
    // The pen follows centre lines, so the half stroke of both neighbours is added to make
    // `letterGap` the clear space between the inks.
    if (!first) pen += letterGap + 2.0f * weight;
    first = false;
    // A blank stores no glyph but still takes the gap on both sides: with the default weight and
    // gap a single space leaves 2.4 + 2 * 0.7 + 2 * 0.75 = 5.3 units between inks.
    if (!def) {  // space and unknown characters
      pen += 2.4f;
      continue;
    }
    Glyph g{pen - weight, pen + def->width + weight, {}};
    for (const Stroke& s : def->strokes) {
      // A dot becomes a segment of zero length, since the loop over point pairs would produce
      // nothing for a single point. sdSegment handles that case.
      if (s.size() == 1) {
        g.segments.push_back({s[0] + glm::vec2(pen, 0), s[0] + glm::vec2(pen, 0)});
        continue;
      }
      for (std::size_t i = 0; i + 1 < s.size(); ++i)
        g.segments.push_back({s[i] + glm::vec2(pen, 0), s[i + 1] + glm::vec2(pen, 0)});
    }
    glyphs_.push_back(std::move(g));
    pen += def->width;
  }
  width_ = pen + weight;
}

// The line is the union of its strokes, so the smallest distance wins. Text without a drawn glyph
// returns the starting 1e9, far enough out that nothing is painted.
float TextShape::distance(glm::vec2 p) const {
  float best = 1e9f;
  for (const Glyph& g : glyphs_) {
    // A glyph farther in x than the best distance so far cannot be nearer.
    const float dx = std::max(g.x0 - p.x, p.x - g.x1);
    // Between the two sides dx is negative and still a valid lower bound: a point cannot lie
    // deeper in the ink than its distance to the nearer side.
    if (dx > best) continue;
    for (const Segment& s : g.segments) best = std::min(best, sdSegment(p, s.a, s.b) - weight_);
  }
  return best;
}

// `capPx` and `maxWidthPx` must be positive, because the resulting scale is a divisor.
void drawText(Image& image, std::string_view text, glm::vec2 centre, float capPx, float maxWidthPx,
              const TextStyle& style) {
  const TextShape shape(text, style.weight);
  float scale = capPx / 6.0f;  // pixels per font unit
  const float slantExtra = std::fabs(style.slant) * 6.0f;
  // Height shrinks along with width. A shape 20 units wide with slant 0.12 counts as 20.72; at 36
  // px capitals (scale 6) it needs 124 px, so a limit of 100 brings the scale to 4.83 and the
  // capitals to 29 px. Outline, rim and shadow are in pixels and neither shrink nor count towards
  // the limit.
  if ((shape.width() + slantExtra) * scale > maxWidthPx) scale = maxWidthPx / (shape.width() + slantExtra);
  const float inkHeight = 6.0f + 2.0f * style.weight;
  // Pixel (y down) to font units (y up), centred on the ink box.
  auto toFont = [&](glm::vec2 px) {
    glm::vec2 f((px.x - centre.x) / scale + shape.width() * 0.5f - style.weight, (centre.y - px.y) / scale + 3.0f);
    // The shear pivots on half the capital height, so a positive slant moves tops right and feet
    // left by equal amounts.
    f.x -= style.slant * (f.y - 3.0f);
    return f;
  };
  auto dist = [&](glm::vec2 px) { return shape.distance(toFont(px)) * scale; };
  const float border = style.outlinePx + style.rimPx;
  // The box only limits which pixels are visited. It includes the length of the shadow offset, so
  // a shadow thrown up or left is covered although `lo` is not moved for it.
  const float margin = border + style.shadowBlurPx * 2.0f + glm::length(style.shadowOffsetPx) + 4.0f;
  const glm::vec2 half((shape.width() + slantExtra) * scale * 0.5f + margin, inkHeight * scale * 0.5f + margin);
  const glm::vec2 lo = centre - half, hi = centre + half;

  // The shadow gets a layer of its own so that the blur touches nothing already in the picture.
  if (style.shadow.a > 0.0f) {
    Image shadow(image.width(), image.height(), Rgba(glm::vec3(style.shadow), 0.0f));
    shadow.fill(
        lo, hi + style.shadowOffsetPx, [&](glm::vec2 p) { return dist(p - style.shadowOffsetPx) - border; },
        style.shadow);
    if (style.shadowBlurPx > 0.0f) shadow.blur(style.shadowBlurPx);
    image.overlay(shadow);
  }
  // This fills the whole letter grown by rim plus outline, not a ring. The later layers hide its
  // middle, so a translucent fill would let this colour show through.
  if (border > 0.0f)
    image.fill(
        lo, hi, [&](glm::vec2 p) { return dist(p) - border; }, style.outline);
  if (style.rimPx > 0.0f)
    image.fill(
        lo, hi, [&](glm::vec2 p) { return dist(p) - style.rimPx; }, style.rim);
  // The gradient spans the capital height alone; ink beyond it, from the stroke weight, takes the
  // clamped end colours.
  const float topY = centre.y - 3.0f * scale, bottomY = centre.y + 3.0f * scale;
  image.paint(lo, hi, dist, [&](glm::vec2 p) {
    const float t = std::clamp((p.y - topY) / (bottomY - topY), 0.0f, 1.0f);
    Rgba c = glm::mix(style.top, style.bottom, t);
    // Gloss: a lighter upper half with a soft edge a little above the middle.
    const float g = style.gloss * (1.0f - glm::smoothstep(0.38f, 0.46f, t));
    c = Rgba(glm::mix(glm::vec3(c), glm::vec3(1.0f), g), c.a);
    // A thin darker rim just inside the edge gives the letters some body.
    const float d = -dist(p);
    // The darkening is 25% at the edge and fades out 0.35 font units inside. At scale 6 that is
    // 2.1 px, so a pixel 1.05 px deep is multiplied by 0.875.
    const float rim = 1.0f - std::clamp(d / (0.35f * scale), 0.0f, 1.0f);
    c = Rgba(glm::vec3(c) * (1.0f - 0.25f * rim), c.a);
    return c;
  });
}

}  // namespace kg::assetgen
