#include "platform/render/texture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

namespace sw {
namespace {

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 3x2 picture with every channel different so that swapped channels, flipped rows or a
// dropped alpha all show up.
std::vector<uint8_t> SamplePixels() {
  return {
      255, 0,  0,  255, 0,   255, 0,   128, 0, 0, 255, 0,    // top row
      10,  20, 30, 40,  200, 150, 100, 255, 1, 2, 3,   254,  // bottom row
  };
}

std::vector<uint8_t> EncodeSample(const std::string& name) {
  std::string path = ::testing::TempDir() + name;
  std::vector<uint8_t> px = SamplePixels();
  EXPECT_TRUE(WritePng(path, 3, 2, px.data()));
  std::vector<uint8_t> bytes = ReadAll(path);
  std::remove(path.c_str());
  return bytes;
}

TEST(Texture, IdsAreUniqueAndPixelAccessIsBoundsChecked) {
  std::set<uint64_t> ids;
  for (int i = 0; i < 50; ++i) ids.insert(Texture(1, 1).id);
  ids.insert(Texture().id);
  EXPECT_EQ(ids.size(), 51u);
  EXPECT_EQ(ids.count(0), 0u);

  Texture t(4, 3);
  ASSERT_EQ(t.rgba.size(), 4u * 3u * 4u);
  EXPECT_EQ(t.GetPixel(1, 1), (Color{0, 0, 0, 0}));  // a new texture is transparent
  t.SetPixel(3, 2, Color{1, 0.5f, 0, 1});
  Color c = t.GetPixel(3, 2);
  EXPECT_FLOAT_EQ(c.r, 1);
  EXPECT_NEAR(c.g, 0.5f, 1.0f / 255);
  EXPECT_FLOAT_EQ(c.b, 0);
  EXPECT_FLOAT_EQ(c.a, 1);
  // The last pixel is the last four bytes: rows run top to bottom, left to right.
  EXPECT_EQ(t.rgba[t.rgba.size() - 4], 255);

  // Out of range writes are dropped and reads are transparent.
  std::vector<uint8_t> before = t.rgba;
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {100000, 100000}}) {
    t.SetPixel(x, y, Color{1, 1, 1, 1});
    EXPECT_EQ(t.GetPixel(x, y), (Color{0, 0, 0, 0})) << x << "," << y;
  }
  EXPECT_EQ(t.rgba, before);

  // Values outside [0, 1] are clamped, not wrapped.
  t.SetPixel(0, 0, Color{2, -1, 0.5f, 1.5f});
  EXPECT_EQ(t.rgba[0], 255);
  EXPECT_EQ(t.rgba[1], 0);
  EXPECT_EQ(t.rgba[3], 255);

  uint64_t v = t.version;
  t.Apply();
  EXPECT_NE(t.version, v);
}

TEST(Texture, PngRoundTripKeepsEveryChannel) {
  std::vector<uint8_t> png = EncodeSample("roundtrip.png");
  ASSERT_GT(png.size(), 8u);
  std::string error;
  auto tex = DecodeImage(png, &error);
  ASSERT_TRUE(tex) << error;
  EXPECT_EQ(tex->width, 3);
  EXPECT_EQ(tex->height, 2);
  EXPECT_EQ(tex->rgba, SamplePixels());
  EXPECT_NE(tex->id, 0u);
  Color c = tex->GetPixel(1, 1);
  EXPECT_NEAR(c.r, 200 / 255.0f, 1e-6);
  EXPECT_NEAR(c.g, 150 / 255.0f, 1e-6);
  EXPECT_NEAR(c.b, 100 / 255.0f, 1e-6);
}

TEST(Texture, LoadImageFileNamesTheTextureAndTheFileInErrors) {
  std::string path = ::testing::TempDir() + "0walter-up.png";
  std::vector<uint8_t> px = SamplePixels();
  ASSERT_TRUE(WritePng(path, 3, 2, px.data()));
  std::string error;
  auto tex = LoadImageFile(path, &error);
  ASSERT_TRUE(tex) << error;
  EXPECT_EQ(tex->name, "0walter-up");
  EXPECT_EQ(tex->rgba, px);
  std::remove(path.c_str());

  std::string missing = ::testing::TempDir() + "no-such-picture.png";
  EXPECT_FALSE(LoadImageFile(missing, &error));
  EXPECT_NE(error.find(missing), std::string::npos) << error;

  const std::string dir = ::testing::TempDir();  // a directory is not a picture
  error.clear();
  EXPECT_FALSE(LoadImageFile(dir, &error));
  EXPECT_NE(error.find(dir), std::string::npos) << error;

  std::string junk = ::testing::TempDir() + "junk.png";
  {
    std::ofstream out(junk, std::ios::binary);
    out << "this is not a picture";
  }
  error.clear();
  EXPECT_FALSE(LoadImageFile(junk, &error));
  EXPECT_NE(error.find(junk), std::string::npos) << error;
  std::remove(junk.c_str());
}

TEST(Texture, GreyAndOpaqueImagesAreExpandedToRgba) {
  // Written with 4 channels but fully opaque grey: whatever stb_image_write chooses, the decoder
  // must hand back straight RGBA8.
  std::vector<uint8_t> px = {90, 90, 90, 255, 180, 180, 180, 255};
  std::string path = ::testing::TempDir() + "grey.png";
  ASSERT_TRUE(WritePng(path, 2, 1, px.data()));
  std::string error;
  auto tex = LoadImageFile(path, &error);
  ASSERT_TRUE(tex) << error;
  EXPECT_EQ(tex->rgba, px);
  std::remove(path.c_str());
}

TEST(Texture, OversizedImagesAreRefused) {
  // 8193 x 1 is cheap to encode but one pixel over the limit.
  std::vector<uint8_t> px(8193 * 4, 255);
  std::string path = ::testing::TempDir() + "wide.png";
  ASSERT_TRUE(WritePng(path, 8193, 1, px.data()));
  std::string error;
  EXPECT_FALSE(LoadImageFile(path, &error));
  EXPECT_NE(error.find("8193"), std::string::npos) << error;
  std::remove(path.c_str());

  ASSERT_TRUE(WritePng(path, 8192, 1, px.data()));
  EXPECT_TRUE(LoadImageFile(path, &error)) << error;
  std::remove(path.c_str());
}

TEST(Texture, BrokenInputsGiveErrorsNotCrashes) {
  std::vector<uint8_t> png = EncodeSample("broken.png");
  ASSERT_GT(png.size(), 40u);

  std::mt19937 rng(7);
  std::vector<uint8_t> noise(4096);
  for (auto& b : noise) b = static_cast<uint8_t>(rng());

  std::vector<uint8_t> badBody = png;  // a valid header followed by garbage pixels
  for (size_t i = 41; i < badBody.size(); ++i) badBody[i] = static_cast<uint8_t>(rng());

  std::vector<uint8_t> noiseAfterSignature(png.begin(), png.begin() + 8);
  noiseAfterSignature.insert(noiseAfterSignature.end(), noise.begin(), noise.end());

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // An image-data chunk of no bytes right after the header (found by the fuzzer).
  std::vector<uint8_t> emptyImageData(png.begin(), png.begin() + 33);
  const uint8_t chunk[] = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xaf, 0x06, 0x1e};
  emptyImageData.insert(emptyImageData.end(), chunk, chunk + sizeof chunk);
  emptyImageData.insert(emptyImageData.end(), png.begin() + 33, png.end());

  const Case cases[] = {
      {"empty", {}},
      {"one byte", {0x89}},
      {"signature only", {png.begin(), png.begin() + 8}},
      {"truncated after the header", {png.begin(), png.begin() + 33}},
      {"truncated in the pixels", {png.begin(), png.end() - 20}},
      {"garbage pixels", badBody},
      {"random bytes", noise},
      {"random bytes after a PNG signature", noiseAfterSignature},
      {"an empty first image-data chunk", emptyImageData},
  };
  for (const Case& c : cases) {
    std::string error;
    auto tex = DecodeImage(c.bytes, &error);
    if (tex) {
      // A decoder may legitimately recover some damaged data; it must then be self-consistent.
      EXPECT_EQ(tex->rgba.size(), static_cast<size_t>(tex->width) * tex->height * 4) << c.what;
    } else {
      EXPECT_FALSE(error.empty()) << c.what;
    }
  }
  // The clear-cut failures must fail.
  for (int i : {0, 1, 2, 3, 4, 6, 7, 8}) {
    std::string error;
    EXPECT_FALSE(DecodeImage(cases[i].bytes, &error)) << cases[i].what;
  }
}

TEST(Texture, WritePngRejectsNonsense) {
  uint8_t px[4] = {1, 2, 3, 4};
  EXPECT_FALSE(WritePng(::testing::TempDir() + "zero.png", 0, 1, px));
  EXPECT_FALSE(WritePng(::testing::TempDir() + "null.png", 1, 1, nullptr));
  EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", 1, 1, px));
}

}  // namespace
}  // namespace sw

namespace sw {
namespace {

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A picture opened from a file knows its size at once and decodes its pixels when they are
// needed; given back, they come again the same; drawn on, they are its own.
TEST(Texture, OpenedPicturesDecodeWhenNeededAndComeBackTheSame) {
  const std::string path = ::testing::TempDir() + "opened.png";
  WriteAll(path, EncodeSample("opened-src.png"));
  std::string error;
  auto t = OpenImageFile(path, &error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->width, 3);
  EXPECT_EQ(t->height, 2);
  EXPECT_EQ(t->name, "opened");
  EXPECT_TRUE(t->rgba.empty()) << "nothing decoded before it is needed";
  ASSERT_TRUE(t->Need());
  EXPECT_EQ(t->rgba, SamplePixels());
  t->Release();
  EXPECT_TRUE(t->rgba.empty());
  EXPECT_NEAR(t->GetPixel(1, 1).g, 150 / 255.0f, 1e-6f) << "a pixel read decodes it again";
  t->SetPixel(0, 0, {0, 0, 0, 1});
  t->Release();
  EXPECT_EQ(t->rgba.size(), 24u) << "pixels drawn on are never given back";
  std::remove(path.c_str());
}

// Damage that only a full decode would otherwise find is refused when the file is opened,
// with the file named.
TEST(Texture, OpeningRefusesCutOrDamagedPictures) {
  const std::vector<uint8_t> good = EncodeSample("damage-src.png");
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* says;
  };
  std::vector<uint8_t> flipped = good;
  flipped[good.size() / 2] ^= 0x40;  // inside the picture's data
  std::vector<uint8_t> noEnd(good.begin(), good.end() - 12);
  // 661 whole bytes whose header says 8192x8192 at 16 bits a channel: decoding it would set
  // aside gigabytes when first drawn.
  std::vector<uint8_t> claims;
  {
    std::ifstream in(
        std::string(SEAWARD_SOURCE_DIR) + "/tests/fixtures/picture-claims-8192-square.png",
        std::ios::binary);
    claims.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_FALSE(claims.empty());
  std::string decodeError;
  EXPECT_FALSE(DecodeImage(claims, &decodeError));
  EXPECT_NE(decodeError.find("cannot hold the 8192x8192 picture"), std::string::npos)
      << decodeError;
  const Case cases[] = {
      {"cut in half", {good.begin(), good.begin() + long(good.size() / 2)}, "ends"},
      {"a byte flipped", flipped, "checksum"},
      {"no end marker", noEnd, "ends before its last chunk"},
      {"not a picture", {'h', 'e', 'l', 'l', 'o'}, "not a readable image"},
      {"a picture bigger than its data", claims, "cannot hold"},
  };
  const std::string path = ::testing::TempDir() + "damaged.png";
  for (const Case& c : cases) {
    WriteAll(path, c.bytes);
    std::string error;
    EXPECT_FALSE(OpenImageFile(path, &error)) << c.what;
    EXPECT_NE(error.find(path), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
  }
  std::remove(path.c_str());
}

}  // namespace
}  // namespace sw
