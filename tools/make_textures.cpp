// make_textures: writes the sample pictures that the `images` program
// covers its cube with, so that the demo runs out of the box.
//
//   make_textures [DIRECTORY]      (default: textures)
//
// It writes texture1.bmp to texture4.bmp, texture5.tga and wall2.bmp into
// DIRECTORY: numbered tiles in four colour schemes (texture1 at 96 by 80
// pixels, as any size will do for it: the program resizes it to 64 by 64),
// a TGA with an alpha channel whose round holes and margins are transparent
// (scene 2's green shows through there), and a brick wall. Every side but
// texture1's is a power of two, as OpenGL 1.1 needs.
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

// A picture with (0, 0) at the top-left corner.
struct Picture {
    int width, height;
    std::vector<Rgba> pixels;
    Picture(int w, int h)
        : width(w), height(h), pixels(size_t(w) * size_t(h), Rgba{0, 0, 0, 255}) {}
    Rgba &at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Digits 0 to 9 in a 5 by 7 grid, one row a byte, bit 4 the leftmost.
const uint8_t kDigits[10][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
};

// Draws a digit with cells of `cell` pixels, its top-left corner at (x0, y0),
// with a one-cell drop shadow.
void drawDigit(Picture &picture, int digit, int x0, int y0, int cell, Rgba ink, Rgba shadow) {
    for (int pass = 0; pass < 2; ++pass) {
        int offset = pass == 0 ? cell / 3 : 0;
        Rgba colour = pass == 0 ? shadow : ink;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                if (!(kDigits[digit][row] & (0x10 >> col))) continue;
                for (int y = 0; y < cell; ++y)
                    for (int x = 0; x < cell; ++x) {
                        int px = x0 + col * cell + x + offset, py = y0 + row * cell + y + offset;
                        if (px >= 0 && py >= 0 && px < picture.width && py < picture.height)
                            picture.at(px, py) = colour;
                    }
            }
    }
}

Rgba mix(Rgba a, Rgba b, double t) {
    auto lerp = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
    return Rgba{lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a)};
}

// A numbered tile: a diagonal gradient with a checker of soft squares, a
// frame, and the number big in the middle.
Picture numberedTile(int width, int height, int number, Rgba light, Rgba dark, Rgba ink) {
    Picture picture(width, height);
    const int square = std::max(4, width / 8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double t = double(x + y) / double(width + height);
            Rgba base = mix(light, dark, t);
            if (((x / square) + (y / square)) % 2) base = mix(base, dark, 0.25);
            int edge = std::min(std::min(x, y), std::min(width - 1 - x, height - 1 - y));
            if (edge < width / 24 + 1) base = mix(dark, Rgba{0, 0, 0, 255}, 0.3);
            picture.at(x, y) = base;
        }
    const int cell = std::min(width / 8, height / 10);
    drawDigit(picture, number, (width - 5 * cell) / 2, (height - 7 * cell) / 2, cell, ink,
              Rgba{0, 0, 0, 255});
    return picture;
}

// Texture 5: an opaque orange frame and lattice with a 5, and transparent
// round holes and margin: the colour behind shows through.
Picture holedTile(int size) {
    Picture picture(size, size);
    const double cellSize = size / 4.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double cx = std::fmod(x + 0.5, cellSize) - cellSize / 2;
            double cy = std::fmod(y + 0.5, cellSize) - cellSize / 2;
            double d = std::sqrt(cx * cx + cy * cy) / (cellSize / 2);
            int edge = std::min(std::min(x, y), std::min(size - 1 - x, size - 1 - y));
            Rgba colour = mix(Rgba{255, 170, 40, 255}, Rgba{200, 60, 20, 255}, double(y) / size);
            if (edge < size / 32) {
                colour.a = 0;  // a clear margin
            } else if (d < 0.62) {
                colour.a = 0;  // a round hole
            } else if (d < 0.75) {
                colour.a = uint8_t(std::lround((d - 0.62) / 0.13 * 255));  // a soft rim
            }
            picture.at(x, y) = colour;
        }
    const int cell = size / 10;
    drawDigit(picture, 5, (size - 5 * cell) / 2, (size - 7 * cell) / 2, cell,
              Rgba{255, 255, 230, 255}, Rgba{90, 20, 0, 255});
    return picture;
}

// Bricks in running bond with light mortar.
Picture brickWall(int size) {
    Picture picture(size, size);
    const int brickH = size / 8, brickW = size / 4, mortar = std::max(1, size / 64);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int row = y / brickH;
            int shifted = x + (row % 2) * brickW / 2;
            int column = shifted / brickW;
            bool joint = (y % brickH) < mortar || (shifted % brickW) < mortar;
            // Each brick a slightly different red, with a little grain.
            unsigned seed = unsigned(row * 31 + column * 17) * 2654435761u;
            int shade = int((seed >> 24) % 40) - 20;
            int grain = int(((unsigned(x * 7 + y * 13) * 2246822519u) >> 28) % 12);
            Rgba brick{uint8_t(std::min(255, 165 + shade + grain)), uint8_t(70 + shade / 2 + grain),
                       uint8_t(50 + grain), 255};
            picture.at(x, y) = joint ? Rgba{205, 200, 190, 255} : brick;
        }
    return picture;
}

void put16(std::string &out, unsigned v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}
void put32(std::string &out, unsigned v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A 24-bit bottom-up BMP with a 40-byte header.
std::string bmpFile(const Picture &picture) {
    const unsigned rowBytes = (unsigned(picture.width) * 3 + 3) & ~3u;
    const unsigned dataBytes = rowBytes * unsigned(picture.height);
    std::string out = "BM";
    put32(out, 54 + dataBytes);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, unsigned(picture.width));
    put32(out, unsigned(picture.height));
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, dataBytes);
    put32(out, 2835);  // 72 dots per inch
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int y = picture.height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < picture.width; ++x) {
            Rgba p = const_cast<Picture &>(picture).at(x, y);
            row += char(p.b);
            row += char(p.g);
            row += char(p.r);
        }
        row.resize(rowBytes, '\0');
        out += row;
    }
    return out;
}

// A 32-bit uncompressed TGA with 8 alpha bits, first row at the top.
std::string tgaFile(const Picture &picture) {
    std::string out(18, '\0');
    out[2] = 2;
    out[12] = char(picture.width & 0xFF);
    out[13] = char(picture.width >> 8);
    out[14] = char(picture.height & 0xFF);
    out[15] = char(picture.height >> 8);
    out[16] = 32;
    out[17] = 0x28;  // top-left origin, 8 attribute (alpha) bits
    for (const Rgba &p : picture.pixels) {
        out += char(p.b);
        out += char(p.g);
        out += char(p.r);
        out += char(p.a);
    }
    return out;
}

bool writeFile(const std::string &path, const std::string &content) {
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::perror(path.c_str());
        return false;
    }
    bool ok = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    ok = std::fclose(file) == 0 && ok;
    if (!ok) std::perror(path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char **argv) {
    const std::string dir = argc > 1 ? argv[1] : "textures";
    mkdir(dir.c_str(), 0777);  // it may exist already
    const Rgba ink{255, 255, 255, 255};
    bool ok = true;
    ok = writeFile(dir + "/texture1.bmp", bmpFile(numberedTile(96, 80, 1, Rgba{120, 190, 255, 255},
                                                               Rgba{20, 60, 160, 255}, ink))) &&
         ok;
    ok =
        writeFile(dir + "/texture2.bmp", bmpFile(numberedTile(128, 128, 2, Rgba{150, 235, 140, 255},
                                                              Rgba{20, 110, 40, 255}, ink))) &&
        ok;
    ok =
        writeFile(dir + "/texture3.bmp", bmpFile(numberedTile(128, 128, 3, Rgba{255, 200, 210, 255},
                                                              Rgba{170, 30, 70, 255}, ink))) &&
        ok;
    ok =
        writeFile(dir + "/texture4.bmp", bmpFile(numberedTile(128, 128, 4, Rgba{215, 190, 255, 255},
                                                              Rgba{80, 40, 150, 255}, ink))) &&
        ok;
    ok = writeFile(dir + "/texture5.tga", tgaFile(holedTile(128))) && ok;
    ok = writeFile(dir + "/wall2.bmp", bmpFile(brickWall(128))) && ok;
    return ok ? 0 : 1;
}
