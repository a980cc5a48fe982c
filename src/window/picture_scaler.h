#pragma once

// Fits the 640 x 400 picture into a window at the 4:3 shape of a monitor of its time: the picture
// is enlarged by whole numbers (each pixel a block of equal pixels) to the largest size that fits,
// and only the last step to the 4:3 rectangle blends neighbouring blocks, so edges stay sharp.
// Whatever the rectangle leaves of the window is black.

#include <cstdint>
#include <vector>

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PixelRect&) const = default;
};

// The largest 4:3 rectangle that fits the window, centred.
PixelRect PictureRect(int window_width, int window_height);

// The window size to open with on a display of this usable size: the largest 4:3 size that fits.
struct WindowSize {
  int width;
  int height;
  bool operator==(const WindowSize&) const = default;
};
WindowSize OpeningWindowSize(int display_width, int display_height);

// Scales the picture into a window of 0xRRGGBB pixels.
class PictureScaler {
 public:
  PictureScaler(int window_width, int window_height);

  int WindowWidth() const { return window_width_; }
  int WindowHeight() const { return window_height_; }
  PixelRect Picture() const { return picture_; }
  int WholeScaleX() const { return scale_x_; }
  int WholeScaleY() const { return scale_y_; }

  // The window's pixels that depend on the picture pixels in `changed` (picture coordinates).
  PixelRect WindowArea(PixelRect changed) const;
  // Draws `area` of the window (the letterbox in black) from the picture into `window`, whose
  // rows are `pitch` pixels apart.
  void Draw(const uint32_t* picture, PixelRect area, uint32_t* window, int pitch) const;

 private:
  // How one window pixel along an axis takes its value: the two source pixels and the weight of
  // the second, 0-256; `first` is -1 outside the picture.
  struct Tap {
    int first;
    int second;
    int weight;
  };
  static std::vector<Tap> Taps(int length, int source_length, int scale, int offset,
                               int window_length);

  int window_width_;
  int window_height_;
  PixelRect picture_;
  int scale_x_;
  int scale_y_;
  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
};
