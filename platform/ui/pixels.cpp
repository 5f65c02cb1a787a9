// Bitmap files read into pixels, and pixels scaled with a tent filter.
#include "pixels.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

// The file header plus the 40-byte info header is the least a file must hold before any field
// below is read.
constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kInfoHeaderBytes = 40;

// Reads `count` bytes at `at` as a little-endian number; for bytes 36 00 00 00 it gives 54. The
// caller keeps `at + count` within `bytes`.
std::uint32_t Little(std::string_view bytes, std::size_t at, std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  }
  return value;
}

// For each target position along one axis: the source positions it draws on and their weights.
struct Tap {
  int source;
  float weight;
};

std::vector<std::vector<Tap>> Taps(int from, int to) {
  const double scale = static_cast<double>(from) / to;
  // The tent widens to cover every source that folds into one target when shrinking, and stays one
  // pixel wide when enlarging.
  const double radius = std::max(1.0, scale);
  std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(to));
  for (int t = 0; t < to; ++t) {
    const double centre = (t + 0.5) * scale - 0.5;
    // Floor plus one and ceil minus one leave out the positions exactly `radius` away, whose
    // weight would be zero. For 4 to 2, target 0 has centre 0.5 and radius 2, so sources -1..2 get
    // weights 0.25, 0.75, 0.75 and 0.25.
    const int first = static_cast<int>(std::floor(centre - radius)) + 1;
    const int last = static_cast<int>(std::ceil(centre + radius)) - 1;
    double total = 0;
    for (int s = first; s <= last; ++s) {
      const double weight = 1.0 - std::abs(s - centre) / radius;
      if (weight <= 0) continue;
      // Positions past an edge are clamped, so the edge pixel counts again; in the example, source
      // -1 becomes 0.
      taps[t].push_back({std::clamp(s, 0, from - 1), static_cast<float>(weight)});
      total += weight;
    }
    // The weights are scaled to sum to one, so a flat colour keeps its value; the example becomes
    // 0.125, 0.375, 0.375 and 0.125.
    for (Tap& tap : taps[t]) tap.weight = static_cast<float>(tap.weight / total);
  }
  return taps;
}

float Channel(std::uint32_t pixel, int shift) {
  return static_cast<float>((pixel >> shift) & 0xFF);
}

std::uint32_t Pack(const float (&channels)[3]) {
  std::uint32_t pixel = 0;
  for (int c = 0; c < 3; ++c) {
    // Each sum is rounded and clamped to 0..255, and channel 0 goes into the highest of the three
    // bytes.
    const auto value = static_cast<std::uint32_t>(std::clamp(std::lround(channels[c]), 0L, 255L));
    pixel |= value << (16 - 8 * c);
  }
  return pixel;
}

}  // namespace

Pixels ReadBitmapFile(std::string_view bytes) {
  if (bytes.size() < kFileHeaderBytes + kInfoHeaderBytes || bytes.substr(0, 2) != "BM") return {};
  const std::uint32_t offset = Little(bytes, 10, 4);
  const auto width = static_cast<std::int32_t>(Little(bytes, 18, 4));
  const auto rawHeight = static_cast<std::int32_t>(Little(bytes, 22, 4));
  const std::uint32_t bits = Little(bytes, 28, 2);
  const std::uint32_t compression = Little(bytes, 30, 4);
  // A negative height marks rows stored top-down.
  const std::int32_t height = rawHeight < 0 ? -rawHeight : rawHeight;
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || compression != 0 ||
      (bits != 24 && bits != 32)) {
    return {};
  }
  const std::size_t pixelBytes = bits / 8;
  // Each stored row is padded to a multiple of 4 bytes: a width of 3 at 24 bits is 9 bytes, padded
  // to 12.
  const std::size_t rowBytes = (static_cast<std::size_t>(width) * pixelBytes + 3) / 4 * 4;
  if (offset > bytes.size() ||
      (bytes.size() - offset) / rowBytes < static_cast<std::size_t>(height)) {
    return {};
  }
  Pixels pixels{width, height, {}};
  pixels.rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (std::int32_t y = 0; y < height; ++y) {
    const std::int32_t stored = rawHeight < 0 ? y : height - 1 - y;  // files keep rows bottom-up
    const std::size_t row = offset + static_cast<std::size_t>(stored) * rowBytes;
    for (std::int32_t x = 0; x < width; ++x) {
      // Only the first three bytes of each pixel are read, so a 32-bit pixel's fourth byte is
      // dropped.
      pixels.rgb.push_back(Little(bytes, row + static_cast<std::size_t>(x) * pixelBytes, 3));
    }
  }
  return pixels;
}

Pixels Resample(const Pixels& source, int width, int height) {
  if (source.empty() || width <= 0 || height <= 0) return {};
  if (width == source.width && height == source.height) return source;
  const auto across = Taps(source.width, width);
  const auto down = Taps(source.height, height);
  // Across first, into floating rows of the source's height, then down.
  std::vector<float> rows(static_cast<std::size_t>(width) * source.height * 3);
  for (int y = 0; y < source.height; ++y) {
    for (int x = 0; x < width; ++x) {
      float* out = &rows[(static_cast<std::size_t>(y) * width + x) * 3];
      for (const Tap& tap : across[x]) {
        const std::uint32_t pixel = source.at(tap.source, y);
        for (int c = 0; c < 3; ++c) out[c] += tap.weight * Channel(pixel, 16 - 8 * c);
      }
    }
  }
  Pixels target{width, height, {}};
  target.rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float channels[3] = {0, 0, 0};
      for (const Tap& tap : down[y]) {
        // `down` was built from the source's height, so each tap picks a row of this intermediate
        // buffer.
        const float* in = &rows[(static_cast<std::size_t>(tap.source) * width + x) * 3];
        for (int c = 0; c < 3; ++c) channels[c] += tap.weight * in[c];
      }
      target.rgb.push_back(Pack(channels));
    }
  }
  return target;
}

}  // namespace platform::ui
