// mkpicture: draws a picture from a list of shapes into a 24-bit Windows bitmap.
//   mkpicture IN.picture OUT.bmp
// IN holds one statement a line; "#" starts a comment. Coordinates are pixels, x to the right
// and y downwards; shapes are painted in order, each smoothed at its edges (4 x 4 samples a
// pixel).
//   size W H                          the picture, filled with the first colour defined
//   colour NAME R G B                 a colour for the statements below
//   rect NAME X0 Y0 X1 Y1 [RADIUS]    a rectangle, its corners rounded by RADIUS
//   ellipse NAME CX CY RX RY
//   circle NAME CX CY R
//   path NAME WIDTH X0 Y0 X1 Y1 ...   connected lines of the width, with round joints
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/bmp.h"

namespace {

struct Rgb {
  double r = 0, g = 0, b = 0;
};

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "mkpicture: %s\n", what.c_str());
  std::exit(1);
}

class Canvas {
 public:
  Canvas(int w, int h, Rgb fill) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h, fill) {}

  // Paints `colour` where `inside` holds, over the box [x0, x1) x [y0, y1), weighting each
  // pixel by the share of its samples inside.
  void paint(Rgb colour, double x0, double y0, double x1, double y1, const std::function<bool(double, double)>& inside) {
    const int ix0 = std::max(0, static_cast<int>(std::floor(x0))), iy0 = std::max(0, static_cast<int>(std::floor(y0)));
    const int ix1 = std::min(w_, static_cast<int>(std::ceil(x1)) + 1), iy1 = std::min(h_, static_cast<int>(std::ceil(y1)) + 1);
    for (int y = iy0; y < iy1; ++y)
      for (int x = ix0; x < ix1; ++x) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
        if (hits == 0) continue;
        const double a = hits / 16.0;
        Rgb& p = px_[static_cast<std::size_t>(y) * w_ + x];
        p = {p.r + (colour.r - p.r) * a, p.g + (colour.g - p.g) * a, p.b + (colour.b - p.b) * a};
      }
  }

  void writeBmp(const std::string& path) const {
    auto channel = [](double v) { return static_cast<std::uint32_t>(std::lround(v)); };
    const auto bytes = tools::bmp24(w_, h_, 2835 /* 72 DPI */, [&](int x, int y) {
      const Rgb& p = px_[static_cast<std::size_t>(y) * w_ + x];
      return channel(p.r) << 16 | channel(p.g) << 8 | channel(p.b);
    });
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) die("cannot write " + path);
  }

 private:
  int w_, h_;
  std::vector<Rgb> px_;
};

double segmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
  const double t = len == 0 ? 0 : std::clamp(((px - ax) * dx + (py - ay) * dy) / len, 0.0, 1.0);
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mkpicture IN.picture OUT.bmp\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) die(std::string("cannot read ") + argv[1]);
  std::map<std::string, Rgb> colours;
  std::string firstColour;
  std::vector<std::string> statements;
  int width = 0, height = 0, lineNo = 0;
  // Colours and the size first, so the canvas can start with the background.
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string word;
    if (!(words >> word)) continue;
    if (word == "size") {
      words >> width >> height;
    } else if (word == "colour") {
      std::string name;
      Rgb c;
      if (!(words >> name >> c.r >> c.g >> c.b)) die(std::string(argv[1]) + ":" + std::to_string(lineNo) + ": colour NAME R G B");
      if (firstColour.empty()) firstColour = name;
      colours[name] = c;
    } else {
      statements.push_back(std::to_string(lineNo) + " " + line);
    }
  }
  if (width <= 0 || height <= 0 || firstColour.empty()) die("the picture needs a size and a colour");
  Canvas canvas(width, height, colours[firstColour]);

  for (const std::string& statement : statements) {
    std::istringstream words(statement);
    int at = 0;
    std::string shape, name;
    words >> at >> shape >> name;
    const std::string where = std::string(argv[1]) + ":" + std::to_string(at) + ": ";
    if (!colours.count(name)) die(where + "no colour \"" + name + "\"");
    const Rgb c = colours[name];
    std::vector<double> v;
    for (double x; words >> x;) v.push_back(x);
    if (shape == "rect" && (v.size() == 4 || v.size() == 5)) {
      const double x0 = v[0], y0 = v[1], x1 = v[2], y1 = v[3], r = v.size() == 5 ? v[4] : 0;
      canvas.paint(c, x0, y0, x1, y1, [=](double x, double y) {
        if (x < x0 || x > x1 || y < y0 || y > y1) return false;
        const double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
        return std::hypot(x - cx, y - cy) <= r;
      });
    } else if (shape == "ellipse" && v.size() == 4) {
      const double cx = v[0], cy = v[1], rx = v[2], ry = v[3];
      canvas.paint(c, cx - rx, cy - ry, cx + rx, cy + ry, [=](double x, double y) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1;
      });
    } else if (shape == "circle" && v.size() == 3) {
      const double cx = v[0], cy = v[1], r = v[2];
      canvas.paint(c, cx - r, cy - r, cx + r, cy + r, [=](double x, double y) { return std::hypot(x - cx, y - cy) <= r; });
    } else if (shape == "path" && v.size() >= 5 && v.size() % 2 == 1) {
      const double half = v[0] / 2;
      for (std::size_t i = 1; i + 3 < v.size(); i += 2) {
        const double ax = v[i], ay = v[i + 1], bx = v[i + 2], by = v[i + 3];
        canvas.paint(c, std::min(ax, bx) - half, std::min(ay, by) - half, std::max(ax, bx) + half,
                     std::max(ay, by) + half,
                     [=](double x, double y) { return segmentDistance(x, y, ax, ay, bx, by) <= half; });
      }
    } else {
      die(where + "cannot read \"" + statement.substr(statement.find(' ') + 1) + "\"");
    }
  }
  canvas.writeBmp(argv[2]);
  return 0;
}
