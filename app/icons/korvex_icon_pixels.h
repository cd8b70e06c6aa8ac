// The application icon's pictures as pixels, so that start-up builds the
// icon without decoding a PNG (inflating the five pictures cost about 4.5 M
// instructions of every start). app/icons/korvex_icon_pixels.cpp is written
// from app/icons/korvex-<size>.png by write_icon_pixels.cpp
// (`cmake --build build --target korvex_icon_pixels`); the app tests hold the
// two to each other, so a changed PNG without a new pixels file fails them.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace korvex {

struct IconPixels {
    int size;  // width and height
    // False for a picture without an alpha channel: its pixels are then
    // RGB32 (alpha byte 0xff), else premultiplied ARGB32.
    bool hasAlpha;
    // size * size pixels, row by row, each 0xAARRGGBB in the platform's own
    // byte order: the layout of QImage::Format_ARGB32_Premultiplied.
    std::span<const std::uint32_t> argb;
};

// The sizes title bars, task bars and window switchers take, smallest first.
// The larger pictures (128 and 256) are left to the icon theme, where the
// package installs them.
extern const std::array<IconPixels, 5> kIconPixels;

}  // namespace korvex
