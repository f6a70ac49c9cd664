// The interface font: a missing or damaged font file is passed over, with the reason, for the
// next one that opens and draws.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/render/gl/FontChoice.h"

namespace {

namespace fs = std::filesystem;

TEST(Fonts, AMissingOrDamagedFontIsPassedOverForOneThatDraws) {
  const std::vector<std::string> offered = kg::gl::fontCandidates("DejaVu Sans");
  ASSERT_FALSE(offered.empty()) << "fontconfig offers no font";
  const std::string good = offered.front();
  std::ifstream in(good, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Large enough that cutting at 64 bytes and overwriting from 512 on both do real damage.
  ASSERT_GT(bytes.size(), 4096u);

  const fs::path dir = fs::temp_directory_path() / ("keglaro-fonts-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The temporary stream closes at the end of the statement, so the file is complete before
  // pickFont opens it.
  std::ofstream(dir / "cut.ttf", std::ios::binary) << bytes.substr(0, 64);
  std::string scrambled = bytes;  // the table directory kept, every table behind it garbage
  // A fixed pattern, the same on every run: byte 512 becomes 512 * 31 % 251 = 59.
  for (std::size_t i = 512; i < scrambled.size(); ++i) scrambled[i] = static_cast<char>(i * 31 % 251);
  std::ofstream(dir / "scrambled.ttf", std::ios::binary) << scrambled;
  std::ofstream(dir / "empty.ttf", std::ios::binary);

  // The good font comes last, so the four bad ones must be refused before it is reached.
  const kg::gl::FontChoice choice = kg::gl::pickFont({(dir / "missing.ttf").string(), (dir / "empty.ttf").string(),
                                                      (dir / "cut.ttf").string(), (dir / "scrambled.ttf").string(),
                                                      good});
  EXPECT_EQ(choice.file, good);
  ASSERT_EQ(choice.refused.size(), 4u);
  // rfind from position 0 can match only at the start: the entry must begin with the path and an
  // opening bracket.
  EXPECT_EQ(choice.refused[0].rfind((dir / "missing.ttf").string() + " (", 0), 0u) << choice.refused[0];
  EXPECT_EQ(choice.refused[3].rfind((dir / "scrambled.ttf").string() + " (", 0), 0u) << choice.refused[3];

  // With nothing usable offered, the file name stays empty and the refusal is still listed.
  const kg::gl::FontChoice none = kg::gl::pickFont({(dir / "cut.ttf").string()});
  EXPECT_TRUE(none.file.empty());
  EXPECT_EQ(none.refused.size(), 1u);
  fs::remove_all(dir);
}

TEST(Fonts, FontconfigOffersFallbacksAfterTheBestMatch) {
  const std::vector<std::string> offered = kg::gl::fontCandidates("DejaVu Sans:bold");
  ASSERT_FALSE(offered.empty());
  // Searched for anywhere in the path, since font directories differ between systems.
  EXPECT_NE(offered.front().find("DejaVuSans-Bold"), std::string::npos) << offered.front();
  EXPECT_GT(offered.size(), 1u) << "a fallback after the best match";
}

}  // namespace
