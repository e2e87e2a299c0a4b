// stb_image_write's code, on its own: its JPEG encoder shifts negative values left, which every
// compiler does as intended but the undefined-behaviour sanitizer reports, so this file alone is
// built without that check.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
