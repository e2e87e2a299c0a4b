#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "ui/picture.h"

namespace tmb::ui {
namespace {

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

TEST(DecodeJpeg, TheAboutLogoDecodesToItsSizeAndColours) {
  const Bytes jpeg = readFile(std::string(TMB_ART_DIR) + "/logo.jpg");
  ASSERT_GT(jpeg.size(), 100u);
  const auto p = decodeJpeg(jpeg);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 310);
  EXPECT_EQ(p->height, 80);
  // The lower right corner is plain white (the homepage link sits there); the first band of
  // the rainbow at its foot is red.
  const std::uint32_t white = p->bgrx[79 * 310 + 300];
  for (int s : {0, 8, 16}) EXPECT_GT(channel(white, s), 240) << s;
  const std::uint32_t red = p->bgrx[56 * 310 + 240];
  EXPECT_GT(channel(red, 16), 180);
  EXPECT_LT(channel(red, 8), 60);
  EXPECT_LT(channel(red, 0), 60);
}

TEST(DecodeJpeg, RefusesWhatIsNoJpeg) {
  EXPECT_FALSE(decodeJpeg({}));
  const Bytes junk = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 2, 3};
  EXPECT_FALSE(decodeJpeg(junk)) << "a header cut short";
  Bytes cut = readFile(std::string(TMB_ART_DIR) + "/logo.jpg");
  cut.resize(cut.size() / 3);
  // A cut file may decode partly or not at all, but never reads past its end (ASan builds).
  (void)decodeJpeg(cut);
}

}  // namespace
}  // namespace tmb::ui
