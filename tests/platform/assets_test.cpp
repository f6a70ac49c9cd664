// The generated assets: every resource the game asks for exists and is a well-formed file of
// its kind; sounds are clean mono clips, music is stereo Vorbis of the right length, pictures
// are neither blank nor alike where they must differ, and meshes sit where the layout puts them
// with their faces turned the way their normals say.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/resources/Resources.h"

// Picture decoding for the checks only; static, so it cannot clash with any other copy.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace kg {
namespace {

namespace fs = std::filesystem;

// The assets are generated into the build tree, so these tests need them built first.
const std::string kAssetsDir = std::string(KEGLARO_BINARY_DIR) + "/assets";

// Both directories handed over are the generated one, so a lookup cannot be answered from
// elsewhere.
Resources assets() { return Resources(kAssetsDir, kAssetsDir); }

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string, which
// the readers below turn into an empty result that the tests reject.
std::string readFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Takes the highest byte first and shifts the rest in below it: the bytes 44 AC 00 00 (hex) give
// 0xAC44, or 44100. The caller must make sure that four bytes exist at the offset.
std::uint32_t le32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}
std::uint16_t le16(const std::string& b, std::size_t at) {
  // Without the casts to unsigned char, a byte of 0x80 or more could be negative where char is
  // signed, and would set all the bits above it.
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

// One resource name per line, with empty lines skipped. A missing file gives an empty list, not an
// error.
std::vector<std::string> manifest() {
  std::ifstream in(kAssetsDir + "/manifest.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// Both ends are included: numbered("Textures/floor", 0, 3) gives floor0 to floor3.
std::vector<std::string> numbered(const std::string& prefix, int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

// ---- what the game loads ------------------------------------------------------------------

const std::vector<std::string> kSounds = {"Sounds/buttonClick",
                                          "Sounds/strike1",
                                          "Sounds/strike2",
                                          "Sounds/strike3",
                                          "Sounds/strikeCheers1",
                                          "Sounds/strikeCheers2",
                                          "Sounds/strikeCheers3",
                                          "Sounds/spareCheers1",
                                          "Sounds/gutterball1",
                                          "Sounds/onePinFall1",
                                          "Sounds/keglaro3-music3-outro-sounds",
                                          "Sounds/swoosh1",
                                          "Sounds/ballRolling"};

const std::vector<std::string> kMeshes = {
    "Meshes/ball",          "Meshes/pin",        "Meshes/pinHull",     "Meshes/lane",     "Meshes/approach",
    "Meshes/pinDeck",       "Meshes/gutterLeft", "Meshes/gutterRight", "Meshes/pit",      "Meshes/kickbackLeft",
    "Meshes/kickbackRight", "Meshes/backdrop",   "Meshes/pinSetter",   "Meshes/wiperBar", "Meshes/wiperArm",
    "Meshes/arrow3d",       "Meshes/shadowQuad", "Meshes/quad",        "Meshes/ballLow"};

// Yields 56 names: 16 ball pictures, 17 from the four numbered lists, 8 further surfaces and
// effects, and 15 for the UI. The number also serves below as the least count of pictures that
// must decode.
std::vector<std::string> requiredPictures() {
  std::vector<std::string> p = numbered("Textures/", 0, 15);
  for (const auto& list : {numbered("Textures/floor", 0, 3), numbered("Textures/mask", 0, 3),
                           numbered("Textures/maskParticle", 0, 3), numbered("Textures/Terms/", 0, 4)})
    p.insert(p.end(), list.begin(), list.end());
  for (const char* name :
       {"pin", "approachWood", "gutter", "pitDark", "kickback", "pinSetter", "shadowBlob", "touchTrail"})
    p.push_back(std::string("Textures/") + name);
  for (const char* name : {"button", "buttonRound", "panel", "arrow", "pause", "pinIconUp", "pinIconDown", "logo",
                           "star", "particleSpark", "toggleOn", "toggleOff", "sliderKnob", "sliderBar", "check"})
    p.push_back(std::string("Textures/UI/") + name);
  return p;
}

TEST(GeneratedAssets, EveryResourceTheGameNeedsIsListedAndResolves) {
  // Stops here when nothing was generated, since every later check would fail for that one reason.
  ASSERT_TRUE(fs::is_regular_file(kAssetsDir + "/manifest.txt"))
      << "no assets in " << kAssetsDir << " (the keglaro_assets target makes them)";
  const std::vector<std::string> listed = manifest();
  const std::set<std::string> listedSet(listed.begin(), listed.end());
  // The set drops repeats, so the sizes differ exactly when a name is listed twice.
  EXPECT_EQ(listedSet.size(), listed.size()) << "the manifest repeats a resource";
  std::vector<std::string> required = requiredPictures();
  required.insert(required.end(), kSounds.begin(), kSounds.end());
  required.insert(required.end(), kMeshes.begin(), kMeshes.end());
  required.push_back("Musics/184");
  required.push_back("Musics/keglaro3-music3-outro");
  const Resources res = assets();
  for (const std::string& r : required) {
    EXPECT_TRUE(res.exists(r)) << r;
    EXPECT_TRUE(listedSet.count(r)) << r << " is not in the manifest";
  }
  // The other direction: the manifest may list more than the required names, but whatever it lists
  // must exist.
  for (const std::string& r : listed) EXPECT_TRUE(res.exists(r)) << "the manifest lists " << r << " but it is missing";
}

// ---- sounds -------------------------------------------------------------------------------

struct Wav {
  // The fields stay at zero if the file is not a readable WAV, which the checks on format and bits
  // then catch.
  int channels = 0, rate = 0, bits = 0, format = 0;
  std::vector<float> samples;
};

// Walks the chunks of a RIFF file and keeps the format and the 16-bit samples, scaled to -1..1.
// Unknown chunks are stepped over by their size.
Wav readWav(const std::string& file) {
  const std::string b = readFile(file);
  Wav w;
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return w;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    const std::size_t size = le32(b, at + 4);
    // A chunk that claims more bytes than the file has ends the walk; what was read before it is
    // kept.
    if (at + 8 + size > b.size()) break;
    // The offsets count from the chunk's start, so its 8-byte header comes on top: the bit depth,
    // 14 bytes into the format data, is at 22. This chunk has to come before "data", because the
    // bits are still 0 until then and the samples would be skipped.
    if (id == "fmt ") {
      w.format = le16(b, at + 8);
      w.channels = le16(b, at + 10);
      w.rate = static_cast<int>(le32(b, at + 12));
      w.bits = le16(b, at + 22);
    } else if (id == "data" && w.bits == 16) {
      for (std::size_t i = 0; i + 1 < size; i += 2)
        w.samples.push_back(static_cast<std::int16_t>(le16(b, at + 8 + i)) / 32768.0f);
    }
    // Chunks start on even offsets, so an odd size is followed by a padding byte: a chunk of 5
    // bytes advances by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return w;
}

struct SoundCase {
  const char* path;
  float minSeconds, maxSeconds;
  // Chooses which end check applies: a loop must join up with its own start, the others must begin
  // and end near silence.
  bool loop;
};

TEST(GeneratedAssets, SoundsAreCleanMonoClipsOfTheirLength) {
  const SoundCase cases[] = {
      {"Sounds/buttonClick", 0.02f, 0.2f, false},
      {"Sounds/strike1", 0.9f, 2.0f, false},
      {"Sounds/strike2", 0.9f, 2.0f, false},
      {"Sounds/strike3", 0.9f, 2.0f, false},
      {"Sounds/strikeCheers1", 2.0f, 3.2f, false},
      {"Sounds/strikeCheers2", 2.0f, 3.2f, false},
      {"Sounds/strikeCheers3", 2.0f, 3.2f, false},
      {"Sounds/spareCheers1", 1.2f, 3.0f, false},
      {"Sounds/gutterball1", 1.5f, 3.5f, false},
      {"Sounds/onePinFall1", 0.4f, 1.6f, false},
      {"Sounds/keglaro3-music3-outro-sounds", 2.0f, 4.0f, false},
      {"Sounds/swoosh1", 0.2f, 1.0f, false},
      {"Sounds/ballRolling", 1.5f, 3.0f, true},
  };
  const Resources res = assets();
  for (const SoundCase& c : cases) {
    SCOPED_TRACE(c.path);
    const Wav w = readWav(res.resolve(c.path));
    EXPECT_EQ(w.format, 1);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.rate, 44100);
    // These are ASSERTs because the code below divides by the sample count and reads the first and
    // last samples.
    ASSERT_EQ(w.bits, 16);
    ASSERT_FALSE(w.samples.empty());
    // With one channel, the number of samples is also the number of time steps, so 88200 samples
    // last two seconds.
    const float seconds = static_cast<float>(w.samples.size()) / 44100.0f;
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
    // Sums for the mean, the mean square and the average step between neighbours. A clip of three
    // seconds has over 130000 samples, so they are kept in double to limit rounding.
    double sum = 0, sumSq = 0, deltas = 0;
    float peak = 0;
    for (std::size_t i = 0; i < w.samples.size(); ++i) {
      const float v = w.samples[i];
      sum += v;
      sumSq += static_cast<double>(v) * v;
      peak = std::max(peak, std::fabs(v));
      if (i > 0) deltas += std::fabs(v - w.samples[i - 1]);
    }
    const double n = static_cast<double>(w.samples.size());
    // The root mean square measures loudness over the whole clip, so a single loud sample in near
    // silence does not pass.
    EXPECT_GT(std::sqrt(sumSq / n), 0.01) << "too quiet";
    // The mean of a balanced wave is near zero; a larger one means that the whole wave is shifted
    // up or down.
    EXPECT_LT(std::fabs(sum / n), 0.003) << "DC offset";
    EXPECT_GT(peak, 0.5f) << "not normalised";
    EXPECT_LT(peak, 0.9f) << "too close to clipping";
    // n samples have n - 1 steps between them. The average step is the yardstick for the loop's
    // seam, so a rough sound is allowed a larger jump than a smooth one.
    const float meanDelta = static_cast<float>(deltas / (n - 1));
    if (c.loop) {
      // The jump from the last sample back to the first is no bigger than a usual step.
      EXPECT_LT(std::fabs(w.samples.front() - w.samples.back()), 4.0f * meanDelta) << "the loop clicks";
    } else {
      EXPECT_LT(std::fabs(w.samples.front()), 0.02f) << "starts with a click";
      EXPECT_LT(std::fabs(w.samples.back()), 0.02f) << "ends with a click";
    }
  }
}

// ---- music --------------------------------------------------------------------------------

struct Ogg {
  bool wellFormed = false;
  int channels = 0;
  std::uint32_t rate = 0;
  // In a Vorbis stream the granule position counts the samples per channel up to the end of a
  // page, so the last one gives the length of the piece.
  std::uint64_t lastGranule = 0;
};

// Walks the Ogg pages to the end of the file; reads the Vorbis identification header.
Ogg readOgg(const std::string& file) {
  const std::string b = readFile(file);
  Ogg o;
  std::size_t at = 0;
  bool first = true;
  // A page starts with 27 fixed bytes: the mark at 0, the granule position at 6 and the number of
  // segments at 26. The table of segment sizes follows, then the body. Each early return below
  // leaves wellFormed false.
  while (at + 27 <= b.size()) {
    if (b.compare(at, 4, "OggS") != 0) return o;
    std::uint64_t granule = 0;
    for (int i = 7; i >= 0; --i) granule = (granule << 8) | static_cast<unsigned char>(b[at + 6 + i]);
    const int segments = static_cast<unsigned char>(b[at + 26]);
    if (at + 27 + segments > b.size()) return o;
    std::size_t body = 0;
    // The body's length is stored only as the sum of its segment sizes: 255, 255 and 10 make 520
    // bytes.
    for (int s = 0; s < segments; ++s) body += static_cast<unsigned char>(b[at + 27 + s]);
    const std::size_t start = at + 27 + segments;
    if (start + body > b.size()) return o;
    if (first) {
      // The first packet must be the identification header: type byte 1, the word "vorbis", a
      // four-byte version, then the channels at 11 and the rate at 12. Reading the rate takes
      // bytes 12 to 15, hence the minimum of 16.
      if (body < 16 || b[start] != 1 || b.compare(start + 1, 6, "vorbis") != 0) return o;
      o.channels = static_cast<unsigned char>(b[start + 11]);
      o.rate = le32(b, start + 12);
      first = false;
    }
    // All bits set means that no packet ends on this page, so the value is no position and must
    // not replace the last real one.
    if (granule != ~0ull) o.lastGranule = granule;
    at = start + body;
  }
  // The loop also stops at a tail shorter than a page header, so the position has to match the
  // file size exactly. An empty file fails because no first page was seen.
  o.wellFormed = !first && at == b.size();
  return o;
}

TEST(GeneratedAssets, MusicIsStereoVorbisOfTheRightLength) {
  struct Case {
    const char* path;
    double minSeconds, maxSeconds;
  };
  const Case cases[] = {{"Musics/184", 60.0, 90.0}, {"Musics/keglaro3-music3-outro", 5.0, 12.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Ogg o = readOgg(assets().resolve(c.path));
    ASSERT_TRUE(o.wellFormed);
    EXPECT_EQ(o.channels, 2);
    EXPECT_EQ(o.rate, 44100u);
    // At this rate 60 seconds are 2646000 samples. The count is per channel, so stereo needs no
    // halving.
    const double seconds = static_cast<double>(o.lastGranule) / 44100.0;
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
  }
}

// ---- pictures -----------------------------------------------------------------------------

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  // Rows run from the top, four bytes to a pixel. The pointer goes into rgba, so it is valid only
  // as long as the picture is, and x and y must lie inside it.
  const unsigned char* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

Picture loadPicture(const std::string& file) {
  Picture p;
  int channels = 0;
  // The final 4 asks for RGBA whatever the file holds, so a picture without alpha comes back fully
  // opaque and all checks can step by four bytes.
  unsigned char* data = stbi_load(file.c_str(), &p.width, &p.height, &channels, 4);
  if (data) {
    // The pixels are copied, which lets the decoder's buffer be freed at once. If decoding fails,
    // rgba stays empty.
    p.rgba.assign(data, data + static_cast<std::size_t>(p.width) * p.height * 4);
    stbi_image_free(data);
  }
  return p;
}

// The picture shrunk to 64 x 32 averages, RGB in 0..1.
std::vector<Vec3> thumbnail(const Picture& p) {
  std::vector<Vec3> t(64 * 32, Vec3(0.0f));
  std::vector<int> count(t.size(), 0);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      // Scales the pixel's position to its cell in whole numbers: in a 512 x 256 picture, pixel
      // (300, 100) falls in column 37 of row 12, which is cell 12 * 64 + 37 = 805.
      const std::size_t k = static_cast<std::size_t>(y * 32 / p.height) * 64 + x * 64 / p.width;
      const unsigned char* px = p.at(x, y);
      t[k] += Vec3(px[0], px[1], px[2]) / 255.0f;
      ++count[k];
    }
  // A picture smaller than the grid leaves some cells without pixels; dividing those by 1 keeps
  // them black instead of making them NaN.
  for (std::size_t k = 0; k < t.size(); ++k) t[k] /= static_cast<float>(std::max(count[k], 1));
  return t;
}

TEST(GeneratedAssets, EveryBallPictureLooksDifferent) {
  std::vector<std::vector<Vec3>> thumbs;
  for (const std::string& path : numbered("Textures/", 0, 15)) {
    const Picture p = loadPicture(assets().resolve(path));
    ASSERT_EQ(p.width, 512) << path;
    ASSERT_EQ(p.height, 256) << path;
    thumbs.push_back(thumbnail(p));
  }
  // Compares each pair once, 120 pairs for 16 pictures.
  for (std::size_t a = 0; a < thumbs.size(); ++a)
    for (std::size_t b = a + 1; b < thumbs.size(); ++b) {
      // The mean colour distance per cell, from 0 for equal thumbnails to about 1.73 for black
      // against white. Averaging into cells evens out fine grain, so the pictures must differ in
      // their broad colours.
      float distance = 0;
      for (std::size_t k = 0; k < thumbs[a].size(); ++k) distance += glm::length(thumbs[a][k] - thumbs[b][k]);
      distance /= static_cast<float>(thumbs[a].size());
      EXPECT_GT(distance, 0.1f) << "balls " << a << " and " << b << " look alike";
    }
}

TEST(GeneratedAssets, NoPictureIsBlankAndSpritesAreCutOut) {
  // Pictures drawn on a transparent ground: they must have both clear and solid pixels.
  const std::set<std::string> cutOut = [] {
    std::set<std::string> s;
    for (const auto& list : {numbered("Textures/maskParticle", 0, 3), numbered("Textures/Terms/", 0, 4)})
      s.insert(list.begin(), list.end());
    s.insert({"Textures/shadowBlob", "Textures/touchTrail"});
    return s;
  }();
  int checked = 0;
  // Goes through the manifest instead of the required names, so extra pictures are checked as
  // well.
  for (const std::string& path : manifest()) {
    if (path.rfind("Textures/", 0) != 0) continue;
    SCOPED_TRACE(path);
    const Picture p = loadPicture(assets().resolve(path));
    ASSERT_GT(p.width, 0) << "does not decode";
    double sum[4] = {}, sumSq[4] = {};
    int clear = 0, solid = 0;
    const std::size_t n = static_cast<std::size_t>(p.width) * p.height;
    for (std::size_t i = 0; i < n; ++i) {
      for (int c = 0; c < 4; ++c) {
        const double v = p.rgba[i * 4 + c] / 255.0;
        sum[c] += v;
        sumSq[c] += v * v;
      }
      // Adds one for each pixel that is nearly or fully transparent. Alpha from 8 to 128 counts as
      // neither clear nor solid, which leaves room for soft edges.
      clear += p.rgba[i * 4 + 3] < 8;
      solid += p.rgba[i * 4 + 3] > 128;
    }
    double variance = 0;
    // The mean of the squares less the square of the mean, added up over the four channels. A
    // single flat colour gives 0; one channel that is half 0 and half 1 gives 0.25 by itself.
    // Alpha takes part, so a white shape on a clear ground is not blank.
    for (int c = 0; c < 4; ++c) variance += sumSq[c] / n - (sum[c] / n) * (sum[c] / n);
    EXPECT_GT(variance, 1e-4) << "blank";
    // UI pictures are recognised by their folder, so a new one is held to the sprite rule without
    // being added to the set above.
    const bool sprite = cutOut.count(path) || path.rfind("Textures/UI/", 0) == 0;
    if (sprite) {
      EXPECT_GT(clear, 0) << "no transparent pixels";
      EXPECT_GT(solid, 0) << "nothing solid";
    } else {
      EXPECT_EQ(clear, 0) << "a surface picture with holes";
    }
    ++checked;
  }
  // Without this, an empty manifest would pass with nothing checked.
  EXPECT_GE(checked, static_cast<int>(requiredPictures().size()));
}

TEST(GeneratedAssets, LaneFloorsCarryTheirMarkingsWhereTheLaneMeshPutsThem) {
  // The lane's v runs from the foul line (z = -56, the bottom row) to the pit (z = 95). The
  // foul line is dark against the wood; the arrows near z = -20 darken (or lighten) board 20.
  for (const std::string& path : numbered("Textures/floor", 0, 3)) {
    SCOPED_TRACE(path);
    const Picture p = loadPicture(assets().resolve(path));
    ASSERT_GT(p.height, 0);
    // Turns a place along the lane into a picture row. The lane is 151 long, and v grows upwards
    // while rows count downwards, hence the 1 minus. In a picture 1000 rows high, z = -50 gives
    // row 960. At z = -56 the result is one past the end, which the clamp brings back to the last
    // row.
    auto rowAtZ = [&](float z) {
      return std::clamp(static_cast<int>((1.0f - (z + 56.0f) / 151.0f) * p.height), 0, p.height - 1);
    };
    // The mean of red, green and blue on a scale of 0 to 1, as 765 is 3 * 255.
    auto brightness = [&](int x, int y) {
      const unsigned char* px = p.at(x, y);
      return (px[0] + px[1] + px[2]) / 765.0f;
    };
    const int foul = p.height - 1, wood = rowAtZ(-50.0f);
    // Averaging over the full width keeps one dark or light board from deciding the result.
    float foulMean = 0, woodMean = 0;
    for (int x = 0; x < p.width; ++x) {
      foulMean += brightness(x, foul);
      woodMean += brightness(x, wood);
    }
    EXPECT_LT(foulMean / p.width, 0.6f * woodMean / p.width) << "no dark foul line at the near end";
    // Board 20 is the middle board; its arrow's tip is at z = -18, its base 2.6 further back.
    const int cx = p.width / 2;
    // Both samples lie in the same column, so the board's own colour is the same ground for each:
    // -19 is between the arrow's tip and base, -25 is well behind it.
    const float onArrow = brightness(cx, rowAtZ(-19.0f)), beside = brightness(cx, rowAtZ(-25.0f));
    EXPECT_GT(std::fabs(onArrow - beside), 0.15f) << "no arrow on the middle board at z = -19";
  }
}

// ---- meshes -------------------------------------------------------------------------------

struct Obj {
  std::vector<Vec3> v, vn;
  std::vector<glm::vec2> vt;
  // Positions in v, vt and vn, counted from 0 once readObj has converted them.
  struct Corner {
    int v, vt, vn;
  };
  std::vector<std::array<Corner, 3>> faces;
  // Format errors are recorded in these two flags instead of stopping the read, so that a test can
  // report them.
  bool onlyTriangles = true;
  bool indicesInRange = true;
};

Obj readObj(const std::string& file) {
  std::istringstream in(readFile(file));
  Obj o;
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    std::string tag;
    ls >> tag;
    if (tag == "v") {
      Vec3 p;
      ls >> p.x >> p.y >> p.z;
      o.v.push_back(p);
    } else if (tag == "vn") {
      Vec3 n;
      ls >> n.x >> n.y >> n.z;
      o.vn.push_back(n);
    } else if (tag == "vt") {
      glm::vec2 t;
      ls >> t.x >> t.y;
      o.vt.push_back(t);
    } else if (tag == "f") {
      std::vector<Obj::Corner> corners;
      for (std::string c; ls >> c;) {
        Obj::Corner k{};
        // Only the full v/vt/vn form is accepted. A field that was not read is still 0 and becomes
        // -1 below, which is out of range too.
        if (std::sscanf(c.c_str(), "%d/%d/%d", &k.v, &k.vt, &k.vn) != 3) o.indicesInRange = false;
        // OBJ files count from 1, the vectors from 0.
        --k.v, --k.vt, --k.vn;
        // The sizes are those reached so far, so a face must come after the points it uses.
        // Indices relative to the end, which are negative in OBJ, are marked as out of range.
        if (k.v < 0 || k.v >= static_cast<int>(o.v.size()) || k.vt < 0 || k.vt >= static_cast<int>(o.vt.size()) ||
            k.vn < 0 || k.vn >= static_cast<int>(o.vn.size()))
          o.indicesInRange = false;
        corners.push_back(k);
      }
      // Such a face is left out of the list, so the flag is the only trace of it.
      if (corners.size() != 3) {
        o.onlyTriangles = false;
        continue;
      }
      o.faces.push_back({corners[0], corners[1], corners[2]});
    }
  }
  return o;
}

TEST(GeneratedAssets, MeshesAreWellFormedAndWhereTheLayoutPutsThem) {
  struct Case {
    const char* path;
    Vec3 lo, hi;
    float tolerance;
  };
  // The boxes are tied to one another: the lane ends at x = 4.15 where the gutter begins, the
  // gutter ends at 6.6 where the kickback begins, and the approach meets the lane at z = -56.
  // Moving one piece means moving its neighbours. The pin must keep to 0.01, while pinHull and
  // pinLow are allowed 0.04.
  const Case cases[] = {
      {"Meshes/ball", {-0.85f, -0.85f, -0.85f}, {0.85f, 0.85f, 0.85f}, 0.01f},
      {"Meshes/ballLow", {-0.85f, -0.85f, -0.85f}, {0.85f, 0.85f, 0.85f}, 0.01f},
      {"Meshes/pin", {-0.469f, 0.0f, -0.469f}, {0.469f, 3.0f, 0.469f}, 0.01f},
      {"Meshes/pinHull", {-0.469f, 0.0f, -0.469f}, {0.469f, 3.0f, 0.469f}, 0.04f},
      {"Meshes/lane", {-4.15f, -0.3f, -56.0f}, {4.15f, 0.0f, 95.0f}, 0.01f},
      {"Meshes/approach", {-7.0f, -0.3f, -75.0f}, {7.0f, 0.0f, -56.0f}, 0.01f},
      {"Meshes/pinDeck", {-4.15f, 0.0f, 84.0f}, {4.15f, 0.005f, 95.0f}, 0.01f},
      {"Meshes/gutterLeft", {-6.6f, -0.75f, -56.0f}, {-4.15f, 0.0f, 95.0f}, 0.01f},
      {"Meshes/gutterRight", {4.15f, -0.75f, -56.0f}, {6.6f, 0.0f, 95.0f}, 0.01f},
      {"Meshes/pit", {-7.5f, -3.5f, 95.0f}, {7.5f, 6.0f, 106.0f}, 0.01f},
      {"Meshes/kickbackLeft", {-7.0f, -3.5f, 80.0f}, {-6.6f, 7.0f, 106.0f}, 0.01f},
      {"Meshes/kickbackRight", {6.6f, -3.5f, 80.0f}, {7.0f, 7.0f, 106.0f}, 0.01f},
      {"Meshes/backdrop", {-6.5f, 8.0f, 82.95f}, {6.5f, 14.5f, 82.95f}, 0.01f},
      // The deck closes over standing pins' heads (3 high) at the bottom of its travel (y = 2).
      {"Meshes/pinSetter", {-4.7f, 0.75f, -3.9f}, {4.7f, 9.0f, 3.9f}, 0.01f},
      {"Meshes/wiperBar", {-6.0f, -0.8f, -0.15f}, {6.0f, 0.8f, 0.15f}, 0.01f},
      {"Meshes/wiperArm", {-6.4f, -0.6f, -0.2f}, {6.4f, 6.0f, 0.2f}, 0.01f},
      {"Meshes/pinLow", {-0.469f, 0.0f, -0.469f}, {0.469f, 3.0f, 0.469f}, 0.04f},
      {"Meshes/arrow3d", {-1.0f, -0.75f, -0.2f}, {1.0f, 0.75f, 0.2f}, 0.01f},
      {"Meshes/shadowQuad", {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}, 0.001f},
      {"Meshes/quad", {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, 0.001f},
  };
  // The hall around the lanes: walls 36 either side of the middle lane, the ceiling at 24, the
  // masking over the decks. Their pictures repeat, so only their extent is checked.
  const Case hall[] = {
      {"Meshes/hallWalls", {-36.0f, -3.5f, -112.0f}, {36.0f, 24.0f, 110.0f}, 0.01f},
      {"Meshes/ceiling", {-36.0f, 24.0f, -112.0f}, {36.0f, 24.0f, 83.0f}, 0.01f},
      {"Meshes/maskingUnit", {-36.0f, 7.0f, 83.0f}, {36.0f, 24.0f, 97.0f}, 0.01f},
  };
  for (const Case& c : hall) {
    SCOPED_TRACE(c.path);
    const Obj o = readObj(assets().resolve(c.path));
    ASSERT_FALSE(o.faces.empty());
    // The box starts inside out, so the first corner sets both bounds. Only points that faces use
    // are counted; a stray vertex does not stretch it.
    Vec3 lo(1e9f), hi(-1e9f);
    for (const auto& f : o.faces)
      for (const auto& k : f) {
        lo = glm::min(lo, o.v[k.v]);
        hi = glm::max(hi, o.v[k.v]);
      }
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(lo[axis], c.lo[axis], c.tolerance) << "low bound of axis " << axis;
      EXPECT_NEAR(hi[axis], c.hi[axis], c.tolerance) << "high bound of axis " << axis;
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Obj o = readObj(assets().resolve(c.path));
    ASSERT_FALSE(o.faces.empty());
    EXPECT_TRUE(o.onlyTriangles);
    // An ASSERT, because the loops below use the indices without checking them again.
    ASSERT_TRUE(o.indicesInRange);
    Vec3 lo(1e9f), hi(-1e9f);
    // Collects the normals the faces refer to, so each is measured once and unused ones are
    // ignored.
    std::set<int> used;
    int wrongWay = 0;
    for (const auto& f : o.faces) {
      for (const auto& k : f) {
        lo = glm::min(lo, o.v[k.v]);
        hi = glm::max(hi, o.v[k.v]);
        used.insert(k.vn);
        const glm::vec2 uv = o.vt[k.vt];
        // The small slack allows for coordinates rounded when written as text.
        EXPECT_TRUE(uv.x >= -1e-4f && uv.x <= 1.0001f && uv.y >= -1e-4f && uv.y <= 1.0001f) << "UV outside 0..1";
      }
      // Front faces are counter-clockwise on the game's screen (x right, y up, looking +z),
      // so the right-handed cross product points away from the normals.
      const Vec3 cross = glm::cross(o.v[f[1].v] - o.v[f[0].v], o.v[f[2].v] - o.v[f[0].v]);
      // The three corner normals are added to get the face's overall direction. Corners (0,0,0),
      // (0,1,0), (1,0,0) have the cross product (0,0,-1); with normals (0,0,1) the dot product is
      // negative, as it should be. A triangle without area gives 0 and is counted as wrong.
      if (glm::dot(cross, o.vn[f[0].vn] + o.vn[f[1].vn] + o.vn[f[2].vn]) >= 0.0f) ++wrongWay;
    }
    for (int n : used) EXPECT_NEAR(glm::length(o.vn[n]), 1.0f, 1e-3f);
    EXPECT_EQ(wrongWay, 0) << "faces turned against their normals";
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(lo[axis], c.lo[axis], c.tolerance) << "low bound of axis " << axis;
      EXPECT_NEAR(hi[axis], c.hi[axis], c.tolerance) << "high bound of axis " << axis;
    }
  }
}

TEST(GeneratedAssets, BallHasThreeFingerHolesNearTheTopAndPinHasANeck) {
  // The full ball and the coarser one drawn when it is small on screen.
  for (const char* path : {"Meshes/ball", "Meshes/ballLow"}) {
    const Obj ball = readObj(assets().resolve(path));
    // Points bored into the ball (well inside the surface) all lie in its upper half.
    int bored = 0;
    for (const auto& f : ball.faces)
      for (const auto& k : f) {
        const Vec3 p = ball.v[k.v];
        // The surface lies at 0.85, so a point nearer than 0.75 is at least 0.1 deep and cannot
        // belong to the outer shell.
        if (glm::length(p) < 0.75f) {
          ++bored;
          EXPECT_GT(p.y, 0.0f) << path << ": a hole away from the top";
        }
      }
    // Points are counted once for every face corner that uses them, so this asks for more than 48
    // corners, not 48 separate points.
    EXPECT_GT(bored, 3 * 16) << path;
  }

  const Obj pin = readObj(assets().resolve("Meshes/pin"));
  // The largest distance from the upright axis among the points between two heights. A band
  // without points gives 0, which fails each check below.
  auto widestAt = [&](float y0, float y1) {
    float r = 0;
    for (const Vec3& p : pin.v)
      if (p.y >= y0 && p.y <= y1) r = std::max(r, glm::length(glm::vec2(p.x, p.z)));
    return r;
  };
  EXPECT_NEAR(widestAt(0.0f, 0.02f), 0.2f, 0.02f) << "base";
  // The belly is the widest part, so its radius equals the half width of the pin's box in the
  // layout test.
  EXPECT_NEAR(widestAt(0.6f, 1.1f), 0.469f, 0.005f) << "belly";
  EXPECT_NEAR(widestAt(2.05f, 2.2f), 0.19f, 0.02f) << "neck";
  EXPECT_NEAR(widestAt(2.5f, 2.8f), 0.25f, 0.01f) << "head";
}

TEST(GeneratedAssets, LaneTopMapsTheFloorPictureAlongItsLength) {
  // The floor pictures paint the foul line at v = 0 and the deck near v = 1.
  const Obj lane = readObj(assets().resolve("Meshes/lane"));
  int top = 0;
  for (const auto& f : lane.faces)
    for (const auto& k : f) {
      // Keeps only corners whose normal points almost straight up, which leaves out the sides and
      // the underside.
      if (lane.vn[k.vn].y < 0.99f) continue;
      const Vec3 p = lane.v[k.v];
      const glm::vec2 uv = lane.vt[k.vt];
      // v runs from 0 at z = -56 to 1 at z = 95, so z = 19.5 is halfway. u does the same across
      // the width of 8.3, with x = 0 at 0.5.
      EXPECT_NEAR(uv.y, (p.z + 56.0f) / 151.0f, 1e-4f);
      EXPECT_NEAR(uv.x, (p.x + 4.15f) / 8.3f, 1e-4f);
      ++top;
    }
  // Shows that the loop found a top at all; if every corner were skipped, nothing above would have
  // been tested.
  EXPECT_GT(top, 0);
}

}  // namespace
}  // namespace kg
