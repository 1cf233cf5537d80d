// Images from "PNG" resources: the holder and the loader, against the
// PngSuite corpus and hand-made resources.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>

#include "images/gdiplus_png.h"
#include "test_resources.h"

namespace {

// Each test runs between the GdiplusStartup in SetUp and the matching GdiplusShutdown in TearDown.
// Holders and images made in a test body go out of scope before TearDown runs.
class PngResourceTest : public ::testing::Test {
 protected:
  // ASSERT_EQ here stops the test when startup fails, so no test body runs without GDI+.
  void SetUp() override {
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&m_token, &input, nullptr), Gdiplus::Ok);
  }
  void TearDown() override { Gdiplus::GdiplusShutdown(m_token); }

  // This is the state every failed or emptied holder must be in: no image pointer, and both width
  // and height 0.
  static void ExpectEmpty(const CGdiPlusPngResource& holder) {
    EXPECT_EQ(holder.m_pImage, nullptr);
    EXPECT_EQ(holder.GetWidth(), 0u);
    EXPECT_EQ(holder.GetHeight(), 0u);
  }

  // Filled by GdiplusStartup and handed back to GdiplusShutdown.
  ULONG_PTR m_token = 0;
};

// One row of the expected-results table: a file name, and either the corrupt mark or the file's
// expected size.
struct SuiteRow {
  std::string file;
  bool corrupt;
  UINT width;
  UINT height;
};

// The header line is skipped. A row needs three fields split by tabs, or it is dropped. A width of
// "corrupt" marks a file that must fail and sets both sizes to 0; otherwise std::stoul parses
// both, throwing on text that is not a number. For example "x.png\t32\t16" gives width 32 and
// height 16. If the file cannot be opened, the first getline fails and an empty vector comes back.
std::vector<SuiteRow> ReadExpectedTsv() {
  std::ifstream in(PngSuiteDir() + "expected.tsv");
  std::vector<SuiteRow> rows;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    SuiteRow row;
    std::string width, height;
    // The last field is read up to the end of the line, not up to a tab.
    if (!std::getline(fields, row.file, '\t') || !std::getline(fields, width, '\t') || !std::getline(fields, height))
      continue;
    row.corrupt = width == "corrupt";
    row.width = row.corrupt ? 0 : static_cast<UINT>(std::stoul(width));
    row.height = row.corrupt ? 0 : static_cast<UINT>(std::stoul(height));
    rows.push_back(row);
  }
  return rows;
}

// Each row is loaded two ways from resource id 500: through the holder, and through LoadPngImage.
// A corrupt file must make Load return false, leave the holder empty, and still give a non-null
// image of size 0 with a failing status. A valid file must report the table's size through both
// paths.
TEST_F(PngResourceTest, EveryPngSuiteImageLoadsWithItsSizeAndEveryCorruptOneIsRejected) {
  SKIP_WITHOUT_CORPUS("pngsuite");
  std::vector<SuiteRow> rows = ReadExpectedTsv();
  size_t valid = 0, corrupt = 0;
  for (const SuiteRow& row : rows) {
    SCOPED_TRACE(row.file);
    std::vector<unsigned char> bytes = ReadFileBytes(PngSuiteDir() + row.file);
    ASSERT_FALSE(bytes.empty());
    // The resource object lives for one iteration, so every row reuses id 500.
    ScopedPngResource resource(500, bytes);

    CGdiPlusPngResource holder;
    bool loaded = holder.Load(500, TestModule());
    std::unique_ptr<Gdiplus::Image> image(LoadPngImage(TestModule(), 500));
    ASSERT_NE(image, nullptr);
    if (row.corrupt) {
      ++corrupt;
      EXPECT_FALSE(loaded);
      ExpectEmpty(holder);
      EXPECT_EQ(image->GetWidth(), 0u);
      EXPECT_EQ(image->GetHeight(), 0u);
      EXPECT_NE(image->GetLastStatus(), Gdiplus::Ok);
    } else {
      ++valid;
      ASSERT_TRUE(loaded);
      EXPECT_EQ(holder.GetWidth(), row.width);
      EXPECT_EQ(holder.GetHeight(), row.height);
      EXPECT_EQ(image->GetWidth(), row.width);
      EXPECT_EQ(image->GetHeight(), row.height);
      EXPECT_EQ(image->GetLastStatus(), Gdiplus::Ok);
    }
  }
  // The corpus was really read: 161 valid images (the logo included) and 14 damaged ones.
  EXPECT_EQ(valid, 161u);
  EXPECT_EQ(corrupt, 14u);
}

// LoadPngImage returns null for a missing id and for an empty resource. For bytes that are not PNG
// it returns an image whose status is UnknownImageFormat. The holder refuses all three and stays
// empty.
TEST_F(PngResourceTest, MissingZeroLengthAndNonPngResources) {
  std::vector<unsigned char> empty;
  std::vector<unsigned char> notPng = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  ScopedPngResource zeroLength(601, empty);
  ScopedPngResource garbage(602, notPng);

  CGdiPlusPngResource holder;
  EXPECT_FALSE(holder.Load(600, TestModule()));  // no such id
  ExpectEmpty(holder);
  EXPECT_EQ(LoadPngImage(TestModule(), 600), nullptr);

  EXPECT_FALSE(holder.Load(601, TestModule()));
  ExpectEmpty(holder);
  EXPECT_EQ(LoadPngImage(TestModule(), 601), nullptr) << "no bytes, no image";

  EXPECT_FALSE(holder.Load(602, TestModule()));
  ExpectEmpty(holder);
  std::unique_ptr<Gdiplus::Image> image(LoadPngImage(TestModule(), 602));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), 0u);
  EXPECT_EQ(image->GetHeight(), 0u);
  EXPECT_EQ(image->GetLastStatus(), Gdiplus::UnknownImageFormat);
  // GetLastStatus hands back the stored status and clears it to Ok, so these two checks only pass
  // in this order.
  EXPECT_EQ(image->GetLastStatus(), Gdiplus::Ok) << "reading the status resets it";

  // The same id under another type or module is not a "PNG" of the test module.
  RegisterResource(TestModule(), RT_BITMAP, 603, notPng.data(), notPng.size());
  EXPECT_FALSE(holder.Load(603, TestModule()));
  UnregisterResource(TestModule(), RT_BITMAP, 603);
}

TEST_F(PngResourceTest, TruncatedPngIsRejectedNotHalfDecoded) {
  SKIP_WITHOUT_CORPUS("pngsuite");
  std::vector<unsigned char> whole = ReadFileBytes(PngSuiteDir() + "basn6a08.png");
  ASSERT_GT(whole.size(), 100u);
  // Cut inside IHDR, inside the pixel data, just before IEND, and one byte short.
  for (size_t keep : {size_t(20), whole.size() / 2, whole.size() - 12, whole.size() - 1}) {
    SCOPED_TRACE(keep);
    // Bytes are kept from the front. Keeping size() - 12 drops exactly the 12-byte IEND chunk
    // (zero data plus its length, type and CRC fields), so all pixel data is present and the file
    // is still refused.
    std::vector<unsigned char> cut(whole.begin(), whole.begin() + keep);
    ScopedPngResource resource(610, cut);
    CGdiPlusPngResource holder;
    EXPECT_FALSE(holder.Load(610, TestModule()));
    ExpectEmpty(holder);
    std::unique_ptr<Gdiplus::Image> image(LoadPngImage(TestModule(), 610));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 0u);
  }
}

TEST_F(PngResourceTest, ReloadReleasesTheOldPictureFirstAndAFailedReloadLeavesTheHolderEmpty) {
  SKIP_WITHOUT_CORPUS("pngsuite");
  std::vector<unsigned char> small = ReadFileBytes(PngSuiteDir() + "basn2c08.png");
  std::vector<unsigned char> large = ReadFileBytes(PngSuiteDir() + "PngSuite.png");
  std::vector<unsigned char> damaged = ReadFileBytes(PngSuiteDir() + "xcsn0g01.png");
  ScopedPngResource a(620, small), b(621, large), c(622, damaged);

  CGdiPlusPngResource holder;
  ASSERT_TRUE(holder.Load(620, TestModule()));
  EXPECT_EQ(holder.GetWidth(), 32u);
  ASSERT_TRUE(holder.Load(621, TestModule()));
  EXPECT_EQ(holder.GetWidth(), 256u);

  // After the 256-wide image, a failed load leaves the holder empty instead of still holding the
  // previous picture.
  EXPECT_FALSE(holder.Load(622, TestModule()));
  ExpectEmpty(holder);

  ASSERT_TRUE(holder.Load(620, TestModule()));
  holder.Empty();
  ExpectEmpty(holder);
  holder.Empty();  // emptying an empty holder is harmless
  ExpectEmpty(holder);
}

// Images are decoded when made and keep their own pixels: the resource's
// bytes may change or go afterwards.
TEST_F(PngResourceTest, ImagesOutliveTheBytesTheyWereDecodedFrom) {
  SKIP_WITHOUT_CORPUS("pngsuite");
  std::vector<unsigned char> bytes = ReadFileBytes(PngSuiteDir() + "basn6a08.png");
  std::unique_ptr<Gdiplus::Image> image;
  CGdiPlusPngResource holder;
  uint32_t firstPixel = 0;
  {
    ScopedPngResource resource(630, bytes);
    image.reset(LoadPngImage(TestModule(), 630));
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(holder.Load(630, TestModule()));
    // The first 32-bit pixel is read while the resource still exists, so it can be compared after
    // the source bytes are overwritten and freed.
    firstPixel = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(image->Surface()));
  }
  std::fill(bytes.begin(), bytes.end(), 0);
  bytes.clear();
  bytes.shrink_to_fit();
  // Both the standalone image and the holder's image must keep their 32x32 size and the same first
  // pixel.
  for (Gdiplus::Image* decoded : {image.get(), holder.m_pImage}) {
    EXPECT_EQ(decoded->GetWidth(), 32u);
    EXPECT_EQ(decoded->GetHeight(), 32u);
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(decoded->Surface())), firstPixel);
  }
}

// Straight RGBA values read with an independent decoder (ImageMagick).
struct KnownPixel {
  // The coordinates are in pixels; the channel values are straight (not multiplied by alpha) and
  // run 0 to 255.
  const char* file;
  int x, y;
  int r, g, b, a;
};

// Cairo ARGB32 stores each pixel as a native 32-bit word, with alpha in the top byte and each
// colour channel already multiplied by alpha.
TEST_F(PngResourceTest, DecodedPixelsArePremultiplied) {
  SKIP_WITHOUT_CORPUS("pngsuite");
  const KnownPixel pixels[] = {
      {"basn6a08.png", 5, 3, 255, 95, 8, 41},     {"basn6a08.png", 20, 10, 192, 255, 6, 164},
      {"basn6a08.png", 31, 31, 0, 32, 255, 255},  {"basn6a08.png", 0, 0, 255, 0, 8, 0},
      {"tbbn3p08.png", 0, 0, 255, 255, 255, 0},   {"tbbn3p08.png", 16, 16, 158, 158, 158, 255},
      {"basn4a08.png", 16, 16, 123, 123, 123, 131}, {"basi6a16.png", 16, 16, 0, 0, 255, 247},
  };
  for (const KnownPixel& p : pixels) {
    SCOPED_TRACE(std::string(p.file) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
    std::vector<unsigned char> bytes = ReadFileBytes(PngSuiteDir() + p.file);
    ScopedPngResource resource(640, bytes);
    std::unique_ptr<Gdiplus::Image> image(LoadPngImage(TestModule(), 640));
    ASSERT_NE(image, nullptr);
    cairo_surface_t* surface = image->Surface();
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(cairo_image_surface_get_format(surface), CAIRO_FORMAT_ARGB32);
    const unsigned char* row =
        cairo_image_surface_get_data(surface) + p.y * cairo_image_surface_get_stride(surface);
    uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[p.x];
    // Straight values are rounded after multiplying by alpha/255. For (5,3) of basn6a08: 95*41/255
    // = 15.3 rounds to 15, and 8*41/255 = 1.3 rounds to 1, so the expected word is 0x29290F01. A
    // pixel with alpha 0 must be all zero.
    auto premultiplied = [&](int c) { return static_cast<uint32_t>(std::lround(c * p.a / 255.0)); };
    uint32_t expected = (static_cast<uint32_t>(p.a) << 24) | (premultiplied(p.r) << 16) |
                        (premultiplied(p.g) << 8) | premultiplied(p.b);
    EXPECT_EQ(pixel, expected) << std::hex << pixel << " != " << expected;
  }
}

}  // namespace
