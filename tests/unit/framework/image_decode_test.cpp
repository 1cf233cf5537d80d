// Decoding of BMP files and of forged PNG headers.
#include <cairo.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/drawing/image_decode.h"

namespace {

// Writes v little-endian into two bytes at `at`; the vector must already be long enough, because
// operator[] does no bounds check.
void Put16(std::vector<unsigned char>& out, size_t at, uint16_t v) {
  out[at] = v & 0xFF;
  out[at + 1] = v >> 8;
}
// Same for four bytes, lowest byte first: 0x12345678 becomes 78 56 34 12.
void Put32(std::vector<unsigned char>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = (v >> (8 * i)) & 0xFF;
}

// A BMP file of `width` × |height| pixels; pixel (x, y) counted from the
// top has blue x, green y, red 200. Rows are padded to 4 bytes.
std::vector<unsigned char> MakeBmp(int width, int height, int bits, uint32_t compression = 0) {
  // A negative height marks rows stored top-down; the number of rows is its magnitude either way.
  int rows = height < 0 ? -height : height;
  // Rounds the bits of one row up to whole 32-bit words: width 3 at 24 bits is 72 bits, (72 + 31)
  // / 32 = 3 words, 12 bytes, so 3 padding bytes.
  size_t rowBytes = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  // Pixel data follows the 14-byte file header and the 40-byte info header, so it starts at byte
  // 54.
  size_t offset = 14 + 40;
  std::vector<unsigned char> out(offset + rowBytes * rows, 0);
  out[0] = 'B';
  out[1] = 'M';
  // Header fields: file size at 2, pixel offset at 10, info header size at 14, width and height at
  // 18 and 22, planes at 26, bits at 28, compression at 30.
  Put32(out, 2, static_cast<uint32_t>(out.size()));
  Put32(out, 10, static_cast<uint32_t>(offset));
  Put32(out, 14, 40);
  Put32(out, 18, static_cast<uint32_t>(width));
  Put32(out, 22, static_cast<uint32_t>(height));
  Put16(out, 26, 1);
  Put16(out, 28, static_cast<uint16_t>(bits));
  Put32(out, 30, compression);
  if (bits != 24 && bits != 32) return out;  // other depths: header only matters
  for (int y = 0; y < rows; ++y) {
    // With a positive height, the first stored row is the bottom picture row, so picture row y is
    // stored at rows - 1 - y; with rows = 2, y = 0 lands in stored row 1.
    int stored = height < 0 ? y : rows - 1 - y;
    unsigned char* p = out.data() + offset + stored * rowBytes;
    // Steps 3 or 4 bytes per pixel and writes blue, green, red in that order; x and y are cut to
    // one byte, so they stay exact only for sides up to 256.
    for (int x = 0; x < width; ++x, p += bits / 8) {
      p[0] = static_cast<unsigned char>(x);
      p[1] = static_cast<unsigned char>(y);
      p[2] = 200;
      if (bits == 32) p[3] = 0;  // not alpha: the picture stays opaque
    }
  }
  return out;
}

// Reads one pixel as a native 32-bit word of row y, using the surface's stride rather than width *
// 4.
uint32_t PixelAt(cairo_surface_t* s, int x, int y) {
  const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  return reinterpret_cast<const uint32_t*>(row)[x];
}

TEST(BmpDecodeTest, UncompressedLayoutsDecodeToOpaquePixels) {
  struct Case {
    const char* name;
    int width, height, bits;
  };
  const Case cases[] = {
      {"24-bit bottom-up, padded rows", 3, 2, 24},
      {"24-bit top-down", 5, -3, 24},
      {"32-bit bottom-up", 4, 3, 32},
      {"32-bit top-down", 2, -2, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> file = MakeBmp(c.width, c.height, c.bits);
    cairo_surface_t* s = DecodeBmpToSurface(file.data(), file.size());
    ASSERT_NE(s, nullptr);
    int rows = c.height < 0 ? -c.height : c.height;
    ASSERT_EQ(cairo_image_surface_get_width(s), c.width);
    ASSERT_EQ(cairo_image_surface_get_height(s), rows);
    // The expected word is alpha 0xFF, red 200, green y, blue x, even at 32 bits where the fourth
    // byte was 0: pixel (2, 1) must be 0xFFC80102.
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < c.width; ++x)
        EXPECT_EQ(PixelAt(s, x, y), 0xFF000000u | (200u << 16) | (static_cast<uint32_t>(y) << 8) | x)
            << x << "," << y;
    // The decoded surface belongs to the caller and is destroyed for each case.
    cairo_surface_destroy(s);
  }
}

// Each file is built valid and then damaged in one field, so the refusal comes from that field.
TEST(BmpDecodeTest, DamagedOrUnsupportedFilesAreRefused) {
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  std::vector<unsigned char> badMagic = MakeBmp(2, 2, 24);
  badMagic[0] = 'X';
  std::vector<unsigned char> truncated = MakeBmp(4, 4, 24);
  truncated.resize(truncated.size() - 1);
  std::vector<unsigned char> zeroWidth = MakeBmp(2, 2, 24);
  // Only the header field is rewritten, so the pixel bytes still match the 2 × 2 picture.
  Put32(zeroWidth, 18, 0);
  std::vector<unsigned char> hugeHeight = MakeBmp(2, 2, 24);
  // The file holds 54 + 2 × 8 = 70 bytes, but the header claims 0x7FFFFFFF rows of 8 bytes each.
  Put32(hugeHeight, 22, 0x7FFFFFFF);
  std::vector<unsigned char> minHeight = MakeBmp(2, 2, 24);
  // Read as a signed 32-bit height this is the most negative int, whose magnitude does not fit in
  // an int.
  Put32(minHeight, 22, 0x80000000u);
  std::vector<unsigned char> offsetPastEnd = MakeBmp(2, 2, 24);
  // The pixel offset points 0xFFFFFFF0 bytes in, far beyond the 70-byte file.
  Put32(offsetPastEnd, 10, 0xFFFFFFF0u);
  const Case cases[] = {
      {"bad magic", badMagic},
      {"8 bits per pixel", MakeBmp(4, 4, 8)},
      {"run-length compressed", MakeBmp(2, 2, 24, 1)},
      {"pixel data one byte short", truncated},
      {"zero width", zeroWidth},
      {"forged huge height", hugeHeight},
      {"most negative height", minHeight},
      {"pixel offset past the end", offsetPastEnd},
      {"header only", std::vector<unsigned char>(badMagic.begin(), badMagic.begin() + 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeBmpToSurface(c.bytes.data(), c.bytes.size()), nullptr);
  }
  // A null pointer must be refused even when the size claims 100 bytes.
  EXPECT_EQ(DecodeBmpToSurface(nullptr, 100), nullptr);
}

// A PNG made of a signature, an IHDR with the given size and valid CRC,
// one IDAT of the given zlib data, and IEND.
void AppendChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
  // Each chunk is a 4-byte big-endian length, a 4-byte type, the data, then a CRC-32 over type and
  // data; the length slot is reserved first and filled in place.
  size_t start = out.size();
  out.resize(start + 4);
  uint32_t length = static_cast<uint32_t>(data.size());
  for (int i = 0; i < 4; ++i) out[start + i] = (length >> (24 - 8 * i)) & 0xFF;
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  // Starting at start + 4 leaves the length bytes out of the CRC.
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.data() + start + 4), static_cast<uInt>(4 + data.size()));
  for (int i = 0; i < 4; ++i) out.push_back((crc >> (24 - 8 * i)) & 0xFF);
}

// IHDR gets depth 8 and grey colour type, with its remaining bytes 0; `raw` must already hold a
// filter byte before each row's samples.
std::vector<unsigned char> MakeGreyPng(uint32_t width, uint32_t height, const std::vector<unsigned char>& raw) {
  std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> ihdr(13, 0);
  for (int i = 0; i < 4; ++i) {
    ihdr[i] = (width >> (24 - 8 * i)) & 0xFF;
    ihdr[4 + i] = (height >> (24 - 8 * i)) & 0xFF;
  }
  ihdr[8] = 8;  // depth
  ihdr[9] = 0;  // grey
  AppendChunk(out, "IHDR", ihdr);
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<unsigned char> packed(packedSize);
  // compress lowers packedSize to the length it actually wrote, which is why the buffer is trimmed
  // afterwards.
  compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(packedSize);
  AppendChunk(out, "IDAT", packed);
  AppendChunk(out, "IEND", {});
  return out;
}

TEST(PngDecodeTest, HandMadePngDecodesAndForgedSizesAreRefused) {
  // 2 × 2 grey: filter byte 0 then the samples of each row.
  std::vector<unsigned char> raw = {0, 10, 20, 0, 30, 40};
  std::vector<unsigned char> png = MakeGreyPng(2, 2, raw);
  cairo_surface_t* s = DecodePngToSurface(png.data(), png.size());
  ASSERT_NE(s, nullptr);
  // Pixel (1, 0) is the second sample of row 0, 20 = 0x14, copied to red, green and blue with
  // opaque alpha.
  EXPECT_EQ(PixelAt(s, 1, 0), 0xFF141414u);
  // Pixel (0, 1) is the first sample of row 1, 30 = 0x1E.
  EXPECT_EQ(PixelAt(s, 0, 1), 0xFF1E1E1Eu);
  cairo_surface_destroy(s);

  // Headers claiming enormous pictures are refused before any allocation.
  for (auto size : {std::pair<uint32_t, uint32_t>{100000, 100000}, {16384, 16384}, {1u << 30, 1}}) {
    SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
    // Each forged header carries only the 2 × 2 data: 100000² is 10¹⁰ pixels, and 16384² at 4
    // bytes a pixel is 1 GiB.
    std::vector<unsigned char> forged = MakeGreyPng(size.first, size.second, raw);
    EXPECT_EQ(DecodePngToSurface(forged.data(), forged.size()), nullptr);
  }
  // Pixel data shorter than the header promises.
  std::vector<unsigned char> shortData = MakeGreyPng(2, 3, raw);
  // The header promises 3 rows of 3 bytes, 9 in all, but the data holds 6.
  EXPECT_EQ(DecodePngToSurface(shortData.data(), shortData.size()), nullptr);
  // Seven bytes cannot even hold the 8-byte signature.
  EXPECT_EQ(DecodePngToSurface(png.data(), 7), nullptr);
  EXPECT_EQ(DecodePngToSurface(nullptr, 0), nullptr);
}

TEST(PngDecodeTest, APictureDecodedAheadGoesOnlyToItsOwnBytesAndOnce) {
  // Two pictures of the same size and a damaged one: a decode must never
  // be handed another picture's pixels, nor the same result twice.
  std::vector<unsigned char> first = MakeGreyPng(2, 1, {0, 10, 20});
  std::vector<unsigned char> second = MakeGreyPng(2, 1, {0, 90, 80});
  std::vector<unsigned char> damaged = MakeGreyPng(2, 3, {0, 10, 20});
  // Prefetches start decodes for the given bytes; the third call asks again for bytes whose decode
  // is already under way.
  PrefetchPngDecode(first.data(), first.size());
  PrefetchPngDecode(second.data(), second.size());
  PrefetchPngDecode(first.data(), first.size());  // already under way
  // The second picture is decoded first, and its first sample, 90 = 0x5A, must come back rather
  // than the first picture's 10.
  cairo_surface_t* other = DecodePngToSurface(second.data(), second.size());
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(PixelAt(other, 0, 0), 0xFF5A5A5Au);
  // The prefetched result may go to one caller only, so the second call must yield a separate
  // surface with the same pixels.
  cairo_surface_t* ahead = DecodePngToSurface(first.data(), first.size());
  cairo_surface_t* again = DecodePngToSurface(first.data(), first.size());
  ASSERT_NE(ahead, nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(ahead, again);
  EXPECT_EQ(PixelAt(ahead, 1, 0), 0xFF141414u);
  EXPECT_EQ(PixelAt(again, 1, 0), 0xFF141414u);
  for (cairo_surface_t* s : {other, ahead, again}) cairo_surface_destroy(s);

  // A prefetch of a file that cannot decode must still leave DecodePngToSurface returning null.
  PrefetchPngDecode(damaged.data(), damaged.size());
  EXPECT_EQ(DecodePngToSurface(damaged.data(), damaged.size()), nullptr);
}

}  // namespace
