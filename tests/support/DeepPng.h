#pragma once
// A PNG of 16 bits a channel in one colour, written row by row through libpng, so that a
// picture of 25 million pixels (some 230 KB of PNG) is made without its 200 MB of pixels.
#include <QByteArray>
#include <QRgba64>

#include <csetjmp>
#include <png.h>
#include <vector>

// colourType: PNG_COLOR_TYPE_GRAY, _GRAY_ALPHA, _RGB or _RGB_ALPHA; transparent: a tRNS chunk
// naming the colour, so that every pixel is transparent. Empty when libpng fails.
inline QByteArray deepPng(int width, int height, int colourType, QRgba64 colour, bool transparent = false) {
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    // One row, its samples big-endian; every object made before libpng may jump back here.
    std::vector<quint16> samples;
    if (colourType & PNG_COLOR_MASK_COLOR)
        samples = {colour.red(), colour.green(), colour.blue()};
    else
        samples = {colour.red()};
    if (colourType & PNG_COLOR_MASK_ALPHA)
        samples.push_back(colour.alpha());
    std::vector<png_byte> row;
    for (int x = 0; x < width; ++x)
        for (const quint16 s : samples) {
            row.push_back(png_byte(s >> 8));
            row.push_back(png_byte(s & 0xFF));
        }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t length) {
            static_cast<QByteArray*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), qsizetype(length));
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 16, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color_16 trans{};
    trans.red = colour.red();
    trans.green = colour.green();
    trans.blue = colour.blue();
    trans.gray = colour.red();
    if (transparent)
        png_set_tRNS(png, info, nullptr, 0, &trans);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}
