// Pictures decoded ahead on the renderer's worker: the same levels as decoding on the spot, a
// clear error for a file that cannot be read, and nothing for a picture never asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/render/gl/PictureLoader.h"
#include "platform/window/PngWriter.h"

#include "support/PngWrite.h"

namespace {

namespace fs = std::filesystem;

TEST(PictureLoader, DecodesAheadWhatDecodingOnTheSpotGives) {
  const fs::path dir = fs::temp_directory_path() / ("keglaro-pictures-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // 3 x 2 pixels, each its own colour, see-through (kept at 8 bits a channel); rows given bottom
  // first.
  std::vector<unsigned char> px;
  for (int i = 0; i < 6; ++i) px.insert(px.end(), {static_cast<unsigned char>(40 * i), 7, 200, 128});
  const std::string file = (dir / "a.png").string();
  stbi_flip_vertically_on_write(1);
  ASSERT_TRUE(stbi_write_png(file.c_str(), 3, 2, 4, px.data(), 3 * 4));
  stbi_flip_vertically_on_write(0);

  kg::gl::PictureLoader loader;
  loader.request("Textures/a", file);
  loader.request("Textures/missing", (dir / "missing.png").string());
  EXPECT_TRUE(loader.requested("Textures/a"));
  kg::gl::Picture ahead;
  ASSERT_TRUE(loader.take("Textures/a", ahead));
  EXPECT_FALSE(loader.requested("Textures/a"));
  const kg::gl::Picture now = kg::gl::decodePicture(file);
  EXPECT_TRUE(ahead.error.empty()) << ahead.error;
  EXPECT_EQ(ahead.width, 3);
  EXPECT_EQ(ahead.height, 2);
  EXPECT_EQ(ahead.levels, now.levels);
  // The bottom row first, as given, then the smaller level made from the 2 x 2 at the left.
  ASSERT_EQ(ahead.levels.size(), 2u);
  EXPECT_EQ(ahead.levels[0], px);
  EXPECT_EQ(ahead.levels[1], (std::vector<unsigned char>{(0 + 40 + 120 + 160 + 2) / 4, 7, 200, 128}));

  kg::gl::Picture missing;
  ASSERT_TRUE(loader.take("Textures/missing", missing));
  EXPECT_NE(missing.error.find("cannot be read"), std::string::npos) << missing.error;
  kg::gl::Picture none;
  EXPECT_FALSE(loader.take("Textures/never", none));
  std::string key;
  EXPECT_FALSE(loader.takeReady(key, none));
  fs::remove_all(dir);
}

// The worker decodes only a little ahead of what is taken, so a scene's pictures are not all in
// memory at once; one asked for that is still waiting its turn is decoded on the spot.
TEST(PictureLoader, StaysAFewPicturesAheadOfTheTakes) {
  const fs::path dir = fs::temp_directory_path() / ("keglaro-pictures-ahead-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::vector<unsigned char> px(4 * 4 * 4, 200);
  const std::string file = (dir / "p.png").string();
  ASSERT_TRUE(kg::writePngBottomUp(file, px.data(), 4, 4));

  kg::gl::PictureLoader loader;
  constexpr int kCount = 6;
  for (int i = 0; i < kCount; ++i) loader.request("Textures/" + std::to_string(i), file);
  auto readyCount = [&] {
    int n = 0;
    for (int i = 0; i < kCount; ++i) n += loader.ready("Textures/" + std::to_string(i)) ? 1 : 0;
    return n;
  };
  for (int i = 0; i < 500 && readyCount() < kg::gl::PictureLoader::kAhead; ++i) usleep(1000);
  usleep(100 * 1000);  // time enough to decode them all, were it not held back
  EXPECT_EQ(readyCount(), kg::gl::PictureLoader::kAhead);

  kg::gl::Picture last;
  ASSERT_TRUE(loader.take("Textures/" + std::to_string(kCount - 1), last));
  EXPECT_TRUE(last.error.empty()) << last.error;
  EXPECT_EQ(last.width, 4);
  // Each take lets the worker go on; all of them come.
  std::string key;
  kg::gl::Picture p;
  int taken = 1;
  for (int i = 0; i < 2000 && taken < kCount; ++i) {
    if (loader.takeReady(key, p)) {
      ++taken;
    } else {
      usleep(1000);
    }
  }
  EXPECT_EQ(taken, kCount);
  EXPECT_EQ(loader.pendingCount(), 0u);
  fs::remove_all(dir);
}

}  // namespace
