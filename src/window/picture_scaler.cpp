/*
 * Resamples the picture into the window through two tables, one for columns and one for rows,
 * worked out once when the scaler is made. The constructor fits the 4:3 rectangle, picks a
 * whole-number enlargement for each axis and turns both into one entry per window pixel. Draw then
 * only looks entries up and blends, and WindowArea searches the same tables backwards, so a
 * changed picture pixel leads to the window pixels that read it. A new window size needs a new
 * scaler.
 */
#include "window/picture_scaler.h"

#include <algorithm>
#include <cmath>

#include "textmode/text_picture.h"

namespace {

constexpr int kShapeWidth = 4;
constexpr int kShapeHeight = 3;
// Room left on the display for the window's title bar and borders.
constexpr int kDecorationHeight = 64;

// Mixes the three colour bytes separately; `weight` is the share of `b` in 256ths, and 128 is
// added to round. From 0 to 255 at weight 128 gives (32640 + 128) / 256 = 128.
uint32_t Blend(uint32_t a, uint32_t b, int weight) {
  if (weight == 0 || a == b) return a;
  uint32_t mixed = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int from = static_cast<int>(a >> shift & 0xFF);
    const int to = static_cast<int>(b >> shift & 0xFF);
    mixed |= static_cast<uint32_t>(from + ((to - from) * weight + 128) / 256) << shift;
  }
  return mixed;
}

}  // namespace

PixelRect PictureRect(int window_width, int window_height) {
  int width = window_width;
  // Full width is tried first: a 1000 x 600 window would need 750 rows, so the height decides and
  // the result is 800 x 600 at x = 100.
  int height = width * kShapeHeight / kShapeWidth;
  if (height > window_height) {
    height = window_height;
    width = height * kShapeWidth / kShapeHeight;
  }
  width = std::max(width, 1);
  height = std::max(height, 1);
  return {(window_width - width) / 2, (window_height - height) / 2, width, height};
}

WindowSize OpeningWindowSize(int display_width, int display_height) {
  // A 1920 x 1080 display leaves 1016 rows, which gives 1354 x 1016.
  const PixelRect fit = PictureRect(std::max(display_width, kShapeWidth),
                                    std::max(display_height - kDecorationHeight, kShapeHeight));
  return {fit.width, fit.height};
}

// Members are initialised in the order they are declared, and the tables need the rectangle and
// scales before them. A 1600 x 1200 rectangle enlarges by 2 across and 3 down.
PictureScaler::PictureScaler(int window_width, int window_height)
    : window_width_(std::max(window_width, 1)),
      window_height_(std::max(window_height, 1)),
      picture_(PictureRect(window_width_, window_height_)),
      scale_x_(std::max(1, picture_.width / kPictureWidth)),
      scale_y_(std::max(1, picture_.height / kPictureHeight)),
      columns_(Taps(picture_.width, kPictureWidth, scale_x_, picture_.x, window_width_)),
      rows_(Taps(picture_.height, kPictureHeight, scale_y_, picture_.y, window_height_)) {}

std::vector<PictureScaler::Tap> PictureScaler::Taps(int length, int source_length, int scale,
                                                    int offset, int window_length) {
  // Entries the loop does not reach stay at -1 and mark the letterbox.
  std::vector<Tap> taps(static_cast<size_t>(window_length), Tap{-1, -1, 0});
  const int scaled_length = source_length * scale;
  for (int d = 0; d < length; ++d) {
    // The centre of window pixel d, in pixels of the picture enlarged by whole numbers.
    const double at = std::clamp((d + 0.5) * scaled_length / length - 0.5, 0.0,
                                 static_cast<double>(scaled_length - 1));
    const int near = static_cast<int>(at);
    const int far = std::min(near + 1, scaled_length - 1);
    // With 640 pixels doubled and fitted to 1600, d = 1 lands at 0.7, where both neighbours belong
    // to source pixel 0, so nothing blends; d = 2 lands at 1.5, between source pixels 0 and 1,
    // with weight 128.
    Tap tap{near / scale, far / scale, 0};
    if (tap.second != tap.first) tap.weight = static_cast<int>(std::lround((at - near) * 256));
    // An unblended entry names one pixel twice, so WindowArea does not count a neighbour that adds
    // nothing.
    if (tap.weight == 0) tap.second = tap.first;
    if (tap.weight == 256) tap = {tap.second, tap.second, 0};
    taps[static_cast<size_t>(offset + d)] = tap;
  }
  return taps;
}

PixelRect PictureScaler::WindowArea(PixelRect changed) const {
  auto span = [](const std::vector<Tap>& taps, int from, int to) {
    // Without a match these give a width of -2 + 1 + 1 = 0, which becomes the empty rectangle
    // below.
    int first = -1;
    int last = -2;
    for (int d = 0; d < static_cast<int>(taps.size()); ++d) {
      const Tap& tap = taps[static_cast<size_t>(d)];
      if (tap.first < 0) continue;
      if ((tap.first >= from && tap.first < to) || (tap.second >= from && tap.second < to)) {
        if (first < 0) first = d;
        last = d;
      }
    }
    return std::pair{first, last - first + 1};
  };
  const auto [x, width] = span(columns_, changed.x, changed.x + changed.width);
  const auto [y, height] = span(rows_, changed.y, changed.y + changed.height);
  if (width <= 0 || height <= 0) return {};
  return {x, y, width, height};
}

void PictureScaler::Draw(const uint32_t* picture, PixelRect area, uint32_t* window,
                         int pitch) const {
  for (int y = area.y; y < area.y + area.height; ++y) {
    uint32_t* out = window + static_cast<size_t>(y) * pitch;
    const Tap& row = rows_[static_cast<size_t>(y)];
    if (row.first < 0) {
      std::fill(out + area.x, out + area.x + area.width, 0u);
      continue;
    }
    const uint32_t* near = picture + static_cast<size_t>(row.first) * kPictureWidth;
    const uint32_t* far = picture + static_cast<size_t>(row.second) * kPictureWidth;
    for (int x = area.x; x < area.x + area.width; ++x) {
      const Tap& column = columns_[static_cast<size_t>(x)];
      if (column.first < 0) {
        out[x] = 0;
        continue;
      }
      const uint32_t top = Blend(near[column.first], near[column.second], column.weight);
      const uint32_t bottom =
          row.weight == 0 ? top : Blend(far[column.first], far[column.second], column.weight);
      out[x] = Blend(top, bottom, row.weight);
    }
  }
}
