// The control dialog's GBA picture: a bitmap Windows can show, and drawn where the dialog puts
// the preview and the boxes.
#include <gtest/gtest.h>

#include "core/control_config.h"
#include "data/embedded.h"

namespace tmb {
namespace {

struct Bitmap {
  ByteView file;
  std::uint32_t word(std::size_t at) const {
    return file.data[at] | file.data[at + 1] << 8 | file.data[at + 2] << 16 | static_cast<std::uint32_t>(file.data[at + 3]) << 24;
  }
  // 0xRRGGBB of the pixel, counting rows from the top.
  std::uint32_t pixel(int x, int y) const {
    const std::size_t stride = (kGbaPictureWidth * 3 + 3) & ~3u;
    const std::size_t at = word(10) + (kGbaPictureHeight - 1 - y) * stride + static_cast<std::size_t>(x) * 3;
    return file.data[at + 2] << 16 | file.data[at + 1] << 8 | file.data[at];
  }
};

TEST(GbaPicture, BitmapOfTheDialogsSize) {
  const Bitmap bmp{data::gbaPicture()};
  ASSERT_GE(bmp.file.size, 54u);
  EXPECT_EQ(bmp.file.data[0], 'B');
  EXPECT_EQ(bmp.file.data[1], 'M');
  EXPECT_EQ(bmp.word(2), bmp.file.size);
  EXPECT_EQ(bmp.word(18), static_cast<std::uint32_t>(kGbaPictureWidth));
  EXPECT_EQ(bmp.word(22), static_cast<std::uint32_t>(kGbaPictureHeight));
  EXPECT_EQ(bmp.file.data[28], 24);
  EXPECT_EQ(bmp.word(30), 0u);  // not compressed
  EXPECT_EQ(bmp.file.size, bmp.word(10) + ((kGbaPictureWidth * 3 + 3) & ~3u) * kGbaPictureHeight);
}

TEST(GbaPicture, ScreenWindowHoldsThePreviewAndTheEdgesArePaper) {
  const Bitmap bmp{data::gbaPicture()};
  // The preview's rectangle in the picture's pixels is the dark screen glass throughout.
  const int x0 = kPreviewX - kPanelX - kGbaPictureX, y0 = kPreviewY - kPanelY - kGbaPictureY;
  ASSERT_GE(x0, 0);
  ASSERT_GE(y0, 0);
  const std::uint32_t glass = bmp.pixel(x0 + kPreviewWidth / 2, y0 + kPreviewHeight / 2);
  EXPECT_LT(glass & 0xFF, 0x40u);
  for (int y = y0; y < y0 + kPreviewHeight; ++y)
    for (int x = x0; x < x0 + kPreviewWidth; ++x) ASSERT_EQ(bmp.pixel(x, y), glass) << x << "," << y;
  // Just outside it, the bezel: not the glass.
  EXPECT_NE(bmp.pixel(x0 - 4, y0 - 4), glass);
  EXPECT_NE(bmp.pixel(x0 + kPreviewWidth + 4, y0 + kPreviewHeight + 4), glass);
  // The corners are the white panel, so the picture sits on it without a seam.
  for (auto [x, y] : {std::pair{0, 0}, {kGbaPictureWidth - 1, 0}, {0, kGbaPictureHeight - 1}})
    EXPECT_EQ(bmp.pixel(x, y), 0xFFFFFFu);
}

}  // namespace
}  // namespace tmb
