// Small image files for the image tests: plain pictures, writers of the
// BMP and TGA variants the tests need byte by byte, and ImageMagick as an
// independent reader and writer.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace imagefiles {

// A picture in RGBA, top row first.
struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};
struct Picture {
    int width = 0, height = 0;
    std::vector<Rgba> pixels;
    Rgba at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    Rgba &at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

inline Picture solid(int width, int height, Rgba colour) {
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(size_t(width) * size_t(height), colour);
    return p;
}

inline void put16(std::string &out, unsigned v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}
inline void put32(std::string &out, unsigned v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
inline void set32(std::string &s, size_t at, unsigned v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}
inline void set16(std::string &s, size_t at, unsigned v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char((v >> 8) & 0xFF);
}

// BMP file and info headers (40 bytes) for the given pixel data.
inline std::string bmpHeader(int width, int height, unsigned bits, unsigned compression,
                             unsigned colours, size_t dataBytes, size_t extra = 0) {
    std::string out = "BM";
    const unsigned offset = unsigned(54 + extra + colours * 4);
    put32(out, unsigned(offset + dataBytes));
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, unsigned(width));
    put32(out, unsigned(height));
    put16(out, 1);
    put16(out, bits);
    put32(out, compression);
    put32(out, unsigned(dataBytes));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, colours);
    put32(out, 0);
    return out;
}

// A 24-bit BMP; top-down rows when `topDown`.
inline std::string bmp24(const Picture &p, bool topDown = false) {
    const size_t row = (size_t(p.width) * 3 + 3) & ~size_t(3);
    std::string out =
        bmpHeader(p.width, topDown ? -p.height : p.height, 24, 0, 0, row * size_t(p.height));
    for (int i = 0; i < p.height; ++i) {
        int y = topDown ? i : p.height - 1 - i;
        std::string bytes;
        for (int x = 0; x < p.width; ++x) {
            Rgba c = p.at(x, y);
            bytes += char(c.b);
            bytes += char(c.g);
            bytes += char(c.r);
        }
        bytes.resize(row, '\0');
        out += bytes;
    }
    return out;
}

// A 32-bit BMP with bit-field masks and alpha (a V4-sized, 108-byte header).
inline std::string bmp32Alpha(const Picture &p) {
    std::string out = "BM";
    const unsigned data = unsigned(p.width * p.height * 4);
    put32(out, 14 + 108 + data);
    put32(out, 0);
    put32(out, 14 + 108);
    put32(out, 108);
    put32(out, unsigned(p.width));
    put32(out, unsigned(p.height));
    put16(out, 1);
    put16(out, 32);
    put32(out, 3);  // bit fields
    put32(out, data);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0x00FF0000);
    put32(out, 0x0000FF00);
    put32(out, 0x000000FF);
    put32(out, 0xFF000000);
    put32(out, 0x73524742);  // 'sRGB'
    out.append(36 + 12, '\0');
    for (int y = p.height - 1; y >= 0; --y)
        for (int x = 0; x < p.width; ++x) {
            Rgba c = p.at(x, y);
            out += char(c.b);
            out += char(c.g);
            out += char(c.r);
            out += char(c.a);
        }
    return out;
}

// An uncompressed true-colour TGA of 24 or 32 bits, bottom row first.
inline std::string tga(const Picture &p, int bits) {
    std::string out(18, '\0');
    out[2] = 2;
    set16(out, 12, unsigned(p.width));
    set16(out, 14, unsigned(p.height));
    out[16] = char(bits);
    out[17] = char(bits == 32 ? 8 : 0);
    for (int y = p.height - 1; y >= 0; --y)
        for (int x = 0; x < p.width; ++x) {
            Rgba c = p.at(x, y);
            out += char(c.b);
            out += char(c.g);
            out += char(c.r);
            if (bits == 32) out += char(c.a);
        }
    return out;
}

// The ImageMagick `convert` found at configure time (empty when none).
inline std::string convertProgram() {
    return ZEL_IMAGEMAGICK_CONVERT;
}

// Runs a shell command; true when it exits with 0.
inline bool run(const std::string &command) {
    return std::system(command.c_str()) == 0;
}

}  // namespace imagefiles
