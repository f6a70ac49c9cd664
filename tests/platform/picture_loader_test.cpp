// Pictures decoded ahead on the renderer's worker: the same pixels as decoding on the spot, a
// clear error for a file that cannot be read, and nothing for a picture never asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/render/gl/PictureLoader.h"
#include "platform/window/PngWriter.h"

namespace {

namespace fs = std::filesystem;

TEST(PictureLoader, DecodesAheadWhatDecodingOnTheSpotGives) {
  const fs::path dir = fs::temp_directory_path() / ("keglaro-pictures-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // 3 x 2 pixels, each its own colour; rows given bottom first.
  std::vector<unsigned char> px;
  for (int i = 0; i < 6; ++i) px.insert(px.end(), {static_cast<unsigned char>(40 * i), 7, 200, 255});
  const std::string file = (dir / "a.png").string();
  ASSERT_TRUE(kg::writePngBottomUp(file, px.data(), 3, 2));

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
  EXPECT_EQ(ahead.rgba, now.rgba);
  // The top row first: the last pixel given (top right) comes third.
  EXPECT_EQ(ahead.rgba[2 * 4], 40 * 5);

  kg::gl::Picture missing;
  ASSERT_TRUE(loader.take("Textures/missing", missing));
  EXPECT_NE(missing.error.find("cannot be read"), std::string::npos) << missing.error;
  kg::gl::Picture none;
  EXPECT_FALSE(loader.take("Textures/never", none));
  std::string key;
  EXPECT_FALSE(loader.takeReady(key, none));
  fs::remove_all(dir);
}

}  // namespace
