// Addresses the web module agrees to fetch, and pictures decoded from untrusted bytes: a fixed
// set of cases, then a few thousand mutated and random inputs under the sanitizers.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "platform/resources/ImageDecode.h"
#include "platform/web/Web.h"

namespace {

TEST(WebAddress, OnlyHttpAndHttpsWithAHostTrimmed) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"http://127.0.0.1:8080/a.png", "http://127.0.0.1:8080/a.png"},
      {"  https://example.org/x.jpg \r\n", "https://example.org/x.jpg"},
      {"HTTP://Host/x", "HTTP://Host/x"},
      {"file:///etc/passwd", ""},
      {"ftp://127.0.0.1/x.png", ""},
      {"gopher://h/", ""},
      {"http://", ""},
      {"http:///x", ""},
      {"http://a b/x", ""},
      {"http://a/\x01x", ""},
      {"", ""},
      {"   ", ""},
      {"javascript:alert(1)", ""},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(kg::checkWebAddress(c.in, error), c.out) << c.in;
    EXPECT_EQ(error.empty(), std::string(c.out).size() > 0) << c.in;
  }
  std::string error;
  EXPECT_EQ(kg::checkWebAddress("http://h/" + std::string(3000, 'a'), error), "");
  // A bad address fails at once, without the network.
  const auto r = kg::WebRequest::get("file:///etc/passwd");
  ASSERT_TRUE(r->isDone());
  EXPECT_NE(r->error().find("only http and https"), std::string::npos);
}

std::vector<unsigned char> readFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ImageDecode, GoodPicturesDecodeAndHugeOnesAreRefusedFromTheHeader) {
  const auto png = readFile(KEGLARO_BINARY_DIR "/assets/Textures/Promo/newGame.png");
  ASSERT_GT(png.size(), 100u);
  kg::DecodedImage img;
  std::string error;
  ASSERT_TRUE(kg::decodeImage(png.data(), png.size(), img, error)) << error;
  EXPECT_EQ(img.width, 540);
  EXPECT_EQ(img.height, 960);
  EXPECT_EQ(img.rgba.size(), 540u * 960u * 4u);

  // A header that claims 100000 x 100000 pixels.
  std::vector<unsigned char> huge = png;
  huge[16] = 0; huge[17] = 1; huge[18] = 0x86; huge[19] = 0xA0;
  huge[20] = 0; huge[21] = 1; huge[22] = 0x86; huge[23] = 0xA0;
  EXPECT_FALSE(kg::decodeImage(huge.data(), huge.size(), img, error));
  EXPECT_NE(error.find("too large"), std::string::npos);
  for (const std::string& junk : {std::string(), std::string("hello"), std::string("GIF89a....")}) {
    EXPECT_FALSE(kg::decodeImage(reinterpret_cast<const unsigned char*>(junk.data()), junk.size(), img, error));
    EXPECT_TRUE(img.empty());
  }
}

// Mutated pictures: flipped bits, cut short, bytes overwritten, random prefixes. Each either
// decodes to a picture whose size matches its pixels or fails with a reason; none crashes.
TEST(ImageDecode, FuzzedPicturesNeverCrash) {
  const auto png = readFile(KEGLARO_BINARY_DIR "/assets/Textures/UI/pinIconUp.png");
  ASSERT_GT(png.size(), 100u);
  std::mt19937 rng(1234);
  int decoded = 0;
  for (int n = 0; n < 3000; ++n) {
    std::vector<unsigned char> bytes = png;
    switch (n % 4) {
      case 0:
        for (int k = 0; k < 1 + static_cast<int>(rng() % 8); ++k) bytes[rng() % bytes.size()] ^= static_cast<unsigned char>(1u << (rng() % 8));
        break;
      case 1: bytes.resize(rng() % bytes.size()); break;
      case 2:
        for (int k = 0; k < 16; ++k) bytes[8 + rng() % 40] = static_cast<unsigned char>(rng());
        break;
      case 3:
        bytes.assign(rng() % 600, 0);
        for (auto& b : bytes) b = static_cast<unsigned char>(rng());
        if (bytes.size() > 8 && rng() % 2) std::copy(png.begin(), png.begin() + 8, bytes.begin());
        break;
    }
    kg::DecodedImage img;
    std::string error;
    if (kg::decodeImage(bytes.data(), bytes.size(), img, error)) {
      ++decoded;
      EXPECT_EQ(img.rgba.size(), static_cast<std::size_t>(img.width) * img.height * 4);
      EXPECT_LE(img.width, kg::kMaxImageSide);
    } else {
      EXPECT_FALSE(error.empty());
      EXPECT_TRUE(img.empty());
    }
  }
  EXPECT_LT(decoded, 3000);
}

}  // namespace
