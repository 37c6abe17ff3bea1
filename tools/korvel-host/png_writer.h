// Pictures as PNG (RGB, deflate with fixed codes) or 24-bit BMP files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Pixels 0xAARRGGBB, top row first; alpha is dropped.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// By the file's extension: ".bmp" writes a BMP, anything else a PNG. False with a reason on failure.
bool writePicture(const Picture& picture, const std::string& path, std::string& error);
std::vector<std::uint8_t> encodePng(const Picture& picture);
