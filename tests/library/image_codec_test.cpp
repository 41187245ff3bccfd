// The direct reader of plain BMP and TGA files against SDL2_image's loaders:
// for every variant the direct reader takes, both give the same record, byte
// for byte, and refuse the same broken files; a read that fails part way
// hands out nothing.
#include "image/image_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "image_files.h"

using namespace zel::platform;
using imagefiles::put16;
using imagefiles::put32;

namespace {

// Arbitrary bytes, fill bytes at row ends included: every byte of a record
// then shows where it came from.
std::string noise(size_t bytes, unsigned seed) {
    // The standard fixes the sequence mt19937 gives for a seed, so a case builds the same bytes on
    // each run and a reported byte offset can be reproduced.
    std::mt19937 random(seed);
    std::string out(bytes, '\0');
    for (char &c : out) c = char(random() & 0xFF);
    return out;
}

// One 24-bit BMP to build. `topDown` has an effect only with a header of 40 bytes or more, since
// bmp24 writes the height of a 12-byte header as a plain 16-bit number with no sign.
struct BmpCase {
    const char *what;
    int width, height;
    bool topDown;
    unsigned headerSize;  // 12 (OS/2), 40, 124
    unsigned gap;         // bytes between the headers and the pixels
    int trim;             // bytes cut from the end (negative: bytes added)
};

// Builds the file in order: 14 bytes of file header, the picture header, the gap, then noise for
// the rows. The size fields are written before the trim, so a cut file still claims its full
// length and the decoder has to notice the missing bytes itself.
std::string bmp24(const BmpCase &c) {
    // Rows are rounded up to 4 bytes: a width of 5 gives 15 bytes of pixels and (15 + 3) & ~3 =
    // 16, so one fill byte; a width of 2 gives 6 and then 8, so two.
    const size_t row = (size_t(c.width) * 3 + 3) & ~size_t(3);
    const size_t data = row * size_t(c.height);
    std::string out = "BM";
    // The pixel offset counts the gap, so a reader must follow this field rather than assume the
    // pixels come right after the headers. With a 124-byte header and a gap of 10 it is 14 + 124 +
    // 10 = 148.
    const unsigned offset = 14 + c.headerSize + c.gap;
    put32(out, unsigned(offset + data));
    put32(out, 0);
    put32(out, offset);
    put32(out, c.headerSize);
    if (c.headerSize == 12) {
        put16(out, unsigned(c.width));
        put16(out, unsigned(c.height));
        put16(out, 1);
        put16(out, 24);
    } else {
        put32(out, unsigned(c.width));
        // A negative height marks the top row as first. The cast turns -9 into 0xFFFFFFF7, the
        // 32-bit two's complement form the header holds.
        put32(out, unsigned(c.topDown ? -c.height : c.height));
        put16(out, 1);
        put16(out, 24);
        put32(out, 0);
        put32(out, unsigned(data));
        put32(out, 2835);
        put32(out, 2835);
        put32(out, 0);
        put32(out, 0);
        // A V5 header's masks: ignored in a file that is not bit fields.
        out += noise(c.headerSize - 40, 7);
    }
    out += noise(c.gap, 11);
    out += noise(data, unsigned(c.width * 31 + c.height));
    // Applied last, so it takes bytes off the end of the pixel rows: a trim of 1 drops a single
    // byte, while -5 appends five bytes of noise that both paths must ignore.
    if (c.trim >= 0)
        out.resize(out.size() - size_t(c.trim));
    else
        out += noise(size_t(-c.trim), 13);
    return out;
}

struct TgaCase {
    const char *what;
    int width, height;
    unsigned bits;  // 24, 32 true colour; 8 grey
    bool topFirst;
    unsigned idLength;
    bool skippedMap;  // a colour map a true-colour file carries and does not use
    int trim;
};

// Builds an 18-byte header, then the id field, the unused colour map if any, and the pixels. TGA
// rows have no fill bytes, so the data size is simply width * height * bytes per pixel.
std::string tga(const TgaCase &c) {
    std::string out(18, '\0');
    out[0] = char(c.idLength);
    out[1] = char(c.skippedMap ? 1 : 0);
    out[2] = char(c.bits == 8 ? 3 : 2);
    // Three entries of 24 bits are 9 bytes, which must match the 9 added to the noise below. If
    // the two differed, the pixels would start at another place than the header says.
    if (c.skippedMap) {
        imagefiles::set16(out, 5, 3);  // three entries
        out[7] = 24;
    }
    imagefiles::set16(out, 12, unsigned(c.width));
    imagefiles::set16(out, 14, unsigned(c.height));
    out[16] = char(c.bits);
    // The low bits give the number of alpha bits, 8 for a 32-bit picture, and 0x20 says the top
    // row comes first. A 32-bit file with the top row first therefore gets 0x28.
    out[17] = char((c.bits == 32 ? 8 : 0) | (c.topFirst ? 0x20 : 0));
    out += noise(c.idLength + (c.skippedMap ? 9 : 0), 17);
    out += noise(size_t(c.width) * size_t(c.height) * (c.bits / 8), unsigned(c.width + c.height));
    if (c.trim >= 0)
        out.resize(out.size() - size_t(c.trim));
    else
        out += noise(size_t(-c.trim), 19);
    return out;
}

// Owns the result of one decode. The destructor hands the pixels back through the image's own
// release function, also when a failed ASSERT leaves the test early. A copy would release the same
// block twice, so it is used only as a local and never copied.
struct Decoded {
    bool ok = false;
    DecodedImage image;
    std::string reason;
    ~Decoded() {
        if (image.pixels) image.release(image.pixels);
    }
};

// The two paths on one file: same success, and the same record.
void expectSameRecord(const std::string &file, bool bmp, bool expectOk) {
    // Each path gets its own record and reason, so neither can pass by leaving its result where
    // the other is read. A failed ASSERT returns from this function only, and the caller's loop
    // goes on to the next case.
    Decoded direct, loader;
    const auto *bytes = reinterpret_cast<const unsigned char *>(file.data());
    if (bmp) {
        direct.ok = decodeBmp(bytes, file.size(), direct.image, direct.reason, DecodePath::direct);
        loader.ok =
            decodeBmp(bytes, file.size(), loader.image, loader.reason, DecodePath::loaderOnly);
    } else {
        direct.ok = decodeTga(bytes, file.size(), direct.image, direct.reason, DecodePath::direct);
        loader.ok =
            decodeTga(bytes, file.size(), loader.image, loader.reason, DecodePath::loaderOnly);
    }
    // Both results are held against the expected one, not just against each other: two paths that
    // agree on the wrong answer still fail the test.
    ASSERT_EQ(direct.ok, expectOk) << direct.reason;
    ASSERT_EQ(loader.ok, expectOk) << loader.reason;
    // After a refusal there is no record to compare. The direct path must then have left the pixel
    // pointer null and given a reason.
    if (!expectOk) {
        EXPECT_EQ(direct.image.pixels, nullptr);
        EXPECT_FALSE(direct.reason.empty());
        return;
    }
    // The sizes and the depth must match before any byte is read, because the byte count below
    // comes from the direct record alone and is used to index both blocks.
    ASSERT_EQ(direct.image.width, loader.image.width);
    ASSERT_EQ(direct.image.height, loader.image.height);
    ASSERT_EQ(direct.image.depth, loader.image.depth);
    const size_t bytesInRecord = imageRowBytes(direct.image.width, direct.image.depth) *
                                 size_t(direct.image.height);
    // Stops at the first difference and prints its offset; an EXPECT here could print hundreds of
    // thousands of failures for one large picture.
    for (size_t i = 0; i < bytesInRecord; ++i)
        ASSERT_EQ(direct.image.pixels[i], loader.image.pixels[i]) << "byte " << i;
}

}  // namespace

TEST(ImageCodec, DirectBmpReaderGivesTheLoadersRecord) {
    // The large cases are there for their size: 701 pixels give rows of 2,104 bytes, so 300 rows
    // are 631,200 bytes, and 333 by 601 gives 601,000. The small ones cover each count of fill
    // bytes from 0 to 3.
    const BmpCase cases[] = {
        {"bottom-up, rows without fill", 8, 5, false, 40, 0, 0},
        {"bottom-up, 1 to 3 fill bytes", 1, 3, false, 40, 0, 0},
        {"fill bytes 2", 2, 4, false, 40, 0, 0},
        {"fill bytes 1", 5, 6, false, 40, 0, 0},
        {"top-down", 7, 9, true, 40, 0, 0},
        {"OS/2 header", 6, 4, false, 12, 0, 0},
        {"V5 header, pixels after a gap", 3, 3, false, 124, 10, 0},
        {"bytes after the pixels", 4, 4, false, 40, 0, -5},
        {"rows over several reads", 701, 300, false, 40, 0, 0},
        {"top-down over several reads", 333, 601, true, 40, 0, 0},
    };
    for (const BmpCase &c : cases) {
        SCOPED_TRACE(c.what);
        expectSameRecord(bmp24(c), true, true);
    }
}

TEST(ImageCodec, DirectTgaReaderGivesTheLoadersRecord) {
    // With an id field of 9 bytes and an unused map of 9, the pixels start at byte 18 + 9 + 9 =
    // 36, so a reader that skips only one of the two shows up as shifted bytes. The last two cases
    // hold 771,771 and 679,320 bytes of pixels.
    const TgaCase cases[] = {
        {"24-bit, bottom row first", 5, 4, 24, false, 0, false, 0},
        {"24-bit, top row first", 7, 3, 24, true, 0, false, 0},
        {"32-bit", 3, 5, 32, false, 0, false, 0},
        {"32-bit, top row first", 6, 2, 32, true, 0, false, 0},
        {"grey", 5, 5, 8, false, 0, false, 0},
        {"grey, top row first", 9, 2, 8, true, 0, false, 0},
        {"an id field and an unused colour map", 4, 4, 24, false, 9, true, 0},
        {"bytes after the pixels", 2, 2, 32, false, 0, false, -3},
        {"rows over several reads", 1001, 257, 24, false, 0, false, 0},
        {"32-bit over several reads", 999, 170, 32, true, 0, false, 0},
    };
    for (const TgaCase &c : cases) {
        SCOPED_TRACE(c.what);
        expectSameRecord(tga(c), false, true);
    }
}

TEST(ImageCodec, BothPathsRefuseCutPlainFiles) {
    // A last row without its fill byte (the loader reads every row whole),
    // cut inside the last row, cut in a top-down file.
    expectSameRecord(bmp24({"", 5, 4, false, 40, 0, 1}), true, false);
    // Rows here are 8 bytes, so cutting 7 leaves one byte of the last row.
    expectSameRecord(bmp24({"", 2, 4, false, 40, 0, 7}), true, false);
    // The cut takes the last row's fill byte and two bytes of its last pixel.
    expectSameRecord(bmp24({"", 5, 4, true, 40, 0, 3}), true, false);
    expectSameRecord(tga({"", 5, 4, 24, false, 0, false, 1}), false, false);
    // The picture is 5 * 4 = 20 grey bytes, so this cut leaves a header with no pixels at all.
    expectSameRecord(tga({"", 5, 4, 8, true, 0, false, 20}), false, false);
}

// A file that cannot be read after its first pieces (a read error, a file
// that shrank): the decoder says why and hands out no block.
class FailingSource : public ImageSource {
   public:
    // The base class is told the full size, so the decoder cannot refuse the file for being short
    // before it asks for the bytes.
    FailingSource(const std::string &file, int pieces)
        : ImageSource(file.size()), file_(file), left_(pieces) {}
    // The whole file is in memory, so the requested length does not matter and the pointer into
    // the string is enough.
    const unsigned char *view(size_t at, size_t, std::string &reason) override {
        // Counts down on each call: with `left_` at 2 the first two views succeed and the third
        // and later ones fail.
        if (left_-- <= 0) {
            reason = "input/output error";
            return nullptr;
        }
        return reinterpret_cast<const unsigned char *>(file_.data()) + at;
    }

   private:
    // A reference, not a copy: the string must outlive the source, and the pointers that view()
    // returns point into it.
    const std::string &file_;
    int left_;
};

TEST(ImageCodec, AReadThatFailsPartWayHandsOutNothing) {
    // Both pictures must be large enough to need more than two views, or the round with two pieces
    // would succeed. The rows come to 840,000 bytes here and 1,120,000 in the TGA file.
    const std::string bmp = bmp24({"", 700, 400, false, 40, 0, 0});
    const std::string tgaFile = tga({"", 700, 400, 32, false, 0, false, 0});
    for (int pieces : {0, 1, 2}) {  // the header, the first rows, later rows
        SCOPED_TRACE(pieces);
        FailingSource bmpSource(bmp, pieces), tgaSource(tgaFile, pieces);
        Decoded fromBmp, fromTga;
        EXPECT_FALSE(decodeBmp(bmpSource, fromBmp.image, fromBmp.reason));
        EXPECT_FALSE(decodeTga(tgaSource, fromTga.image, fromTga.reason));
        // The source's own words must come through unchanged, which shows the decode stopped at
        // the failed view and not at some other check.
        EXPECT_EQ(fromBmp.reason, "input/output error");
        EXPECT_EQ(fromTga.reason, "input/output error");
        EXPECT_EQ(fromBmp.image.pixels, nullptr);
        EXPECT_EQ(fromTga.image.pixels, nullptr);
    }
}

// The fuzzers' seed files, one of each kind: both paths agree on every one.
TEST(ImageCodec, BothPathsGiveTheSameRecordForEverySeedFile) {
    for (const char *format : {"bmp", "tga"}) {
        // A missing directory makes the iterator throw, which fails the test. The order of entries
        // is not fixed, so the trace names the file.
        for (const auto &entry :
             std::filesystem::directory_iterator(std::string(ZEL_IMAGE_CORPUS) + "/" + format)) {
            SCOPED_TRACE(entry.path().string());
            std::ifstream in(entry.path(), std::ios::binary);
            // The extra parentheses keep this from being read as a function declaration. These
            // iterators copy raw bytes and skip no white space.
            const std::string file((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            Decoded direct, loader;
            const auto *bytes = reinterpret_cast<const unsigned char *>(file.data());
            const bool bmp = format[0] == 'b';
            // Nobody has written down which seed files are good, so the loader's verdict becomes
            // the expected result. expectSameRecord then decodes the file again on both paths and
            // compares the records.
            loader.ok = bmp ? decodeBmp(bytes, file.size(), loader.image, loader.reason,
                                        DecodePath::loaderOnly)
                            : decodeTga(bytes, file.size(), loader.image, loader.reason,
                                        DecodePath::loaderOnly);
            expectSameRecord(file, bmp, loader.ok);
        }
    }
}

namespace {

// A BMP file of any kind: `pixels` are the bytes after the headers and the
// palette (rows or run-length codes), the palette has `colours` entries.
struct BmpKind {
    const char *what;
    // A negative height stands for a top-down file; bmpOf writes it as it is.
    int width, height;
    unsigned bits, compression, headerSize;
    uint32_t masks[4];  // bit fields, R G B A (A only in a header of 56 bytes or more)
    unsigned colours;   // palette entries (the header says so); 0 for none
    std::string pixels;
    bool ok;
};

std::string bmpOf(const BmpKind &k) {
    // With a 40-byte header the three colour masks lie after the header as 12 extra bytes, while
    // longer headers hold them inside. The pixel offset must count them only in the first case.
    const bool maskWords = k.compression == 3 && k.headerSize == 40;
    const unsigned entry = k.headerSize == 12 ? 3 : 4;
    // For example, 256 colours behind a 40-byte header put the pixels at 14 + 40 + 256 * 4 = 1078.
    const unsigned offset = 14 + k.headerSize + (maskWords ? 12 : 0) + k.colours * entry;
    std::string out = "BM";
    put32(out, unsigned(offset + k.pixels.size()));
    put32(out, 0);
    put32(out, offset);
    put32(out, k.headerSize);
    if (k.headerSize == 12) {
        put16(out, unsigned(k.width));
        put16(out, unsigned(k.height));
        put16(out, 1);
        put16(out, k.bits);
    } else {
        put32(out, unsigned(k.width));
        put32(out, unsigned(k.height));
        put16(out, 1);
        put16(out, k.bits);
        put32(out, k.compression);
        put32(out, unsigned(k.pixels.size()));
        put32(out, 2835);
        put32(out, 2835);
        put32(out, k.colours);
        put32(out, 0);
        // Everything past the first 40 header bytes, zero but for the masks. It is 0 bytes for a
        // plain 40-byte header, 12 with separate masks, 16 for a 56-byte header and 84 for one of
        // 124. The 12-byte header took the other branch, so the subtraction cannot wrap.
        std::string rest(k.headerSize - 40 + (maskWords ? 12 : 0), '\0');
        // Writes as many masks as fit whole: none in 0 bytes, R, G and B in 12, and the alpha mask
        // too from 16 bytes on.
        for (unsigned i = 0; i < 4 && i * 4 + 4 <= rest.size(); ++i)
            imagefiles::set32(rest, i * 4, k.masks[i]);
        out += rest;
    }
    const std::string palette = noise(k.colours * entry, 23);
    out += palette;
    return out + k.pixels;
}

// Rows of `width` pixels of `bits`, padded to 4 bytes; palette indices
// below `colours`.
std::string rowsOf(int width, int height, unsigned bits, unsigned colours, unsigned seed) {
    // Rounds up to whole 32-bit words: 9 pixels of 4 bits are 36 bits, (36 + 31) / 32 = 2 words,
    // so 8 bytes.
    const size_t row = ((size_t(width) * bits + 31) / 32) * 4;
    std::string out = noise(row * size_t(height), seed);
    // With `colours` at 0 the noise stays as it is; the case with an index past the palette relies
    // on this. Fill bits and bytes keep their noise in either case, so a reader that checks them
    // against the palette would refuse a good file.
    if (bits <= 8 && colours) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const size_t bit = size_t(x) * bits, at = size_t(y) * row + bit / 8;
                // The leftmost pixel sits in the highest bits of its byte: at 4 bits, x = 0 gives
                // a shift of 4 and x = 1 a shift of 0; at 1 bit, x = 9 lies in byte 1 with a shift
                // of 6.
                const unsigned shift = 8 - bits - unsigned(bit % 8), mask = (1u << bits) - 1;
                // The mask also drops the sign bits a negative char brings along. Index 13 in a
                // palette of 5 becomes 13 % 5 = 3.
                const unsigned index = (unsigned(out[at] >> shift) & mask) % colours;
                out[at] = char((out[at] & ~(mask << shift)) | (index << shift));
            }
    }
    return out;
}

// 32-bit rows whose fourth bytes are all `alpha`.
std::string rows32WithAlpha(int width, int height, unsigned char alpha) {
    std::string out = noise(size_t(width) * size_t(height) * 4, 29);
    // The fourth byte of each pixel starts at offset 3; 32-bit rows need no fill, so a step of 4
    // holds across row ends.
    for (size_t i = 3; i < out.size(); i += 4) out[i] = char(alpha);
    return out;
}

std::string bytesOf(std::initializer_list<unsigned> list) {
    std::string out;
    for (unsigned b : list) out += char(b);
    return out;
}

}  // namespace

TEST(ImageCodec, DirectReaderGivesTheLoadersRecordForEveryBmpKind) {
    // Run-length codes: runs, a copied run of odd length (padded), a skip,
    // ends of line, end of picture; pixels the codes skip keep index 0.
    const std::string rle8 = bytesOf({3, 5, 0, 3, 7, 8, 9, 0, 0, 0, 2, 1, 0, 2, 2, 1, 2, 4,
                                      0, 0, 0, 4, 1, 2, 3, 4, 2, 15, 0, 1});
    // Row 0 gets 1 2 1 2 1 and then a copied 3 4 5, eight pixels for a width of 7; the one too
    // many is accepted. Row 1 is a run of 7 and 15 in turn. Row 2 copies 1 2 3 4 5, skips two and
    // puts its last pixel past the width again, so x = 5 and 6 keep index 0.
    const std::string rle4 = bytesOf({5, 0x12, 0, 3, 0x34, 0x50, 0, 0, 6, 0x7F, 0, 0, 0, 5, 0x12,
                                      0x34, 0x50, 0, 0, 2, 2, 0, 1, 0xAB, 0, 1});
    // Every row ended, and no end code: the loader takes the data as cut.
    const std::string rle8NoEnd = bytesOf({4, 1, 0, 0, 4, 2, 0, 0});
    const std::string rle8Outside = bytesOf({4, 1, 0, 0, 4, 200, 0, 1});  // index 200 of 16
    // A 4-bit row of 4 pixels run on past its 4-pixel fill (the loader puts
    // such pixels in the next row).
    const std::string rle4PastFill = bytesOf({6, 0x12, 0, 0, 4, 0x34, 0, 1});
    // Several kinds share these bytes under different masks. The rows are 16 and 20 bytes long, so
    // neither has fill.
    const std::string bits16 = noise(8 * 3 * 2, 31), bits32 = noise(5 * 3 * 4, 37);
    // Kinds marked false matter as much as the others: the direct reader must not accept a layout
    // or an index that the loader refuses. The same 4-bit masks pass with an alpha mask and are
    // refused without one.
    const BmpKind kinds[] = {
        {"1-bit palette", 13, 3, 1, 0, 40, {}, 2, rowsOf(13, 3, 1, 2, 1), true},
        {"4-bit palette", 7, 4, 4, 0, 40, {}, 16, rowsOf(7, 4, 4, 16, 2), true},
        {"4-bit, a short palette", 9, 2, 4, 0, 40, {}, 5, rowsOf(9, 2, 4, 5, 3), true},
        {"8-bit palette", 5, 3, 8, 0, 40, {}, 256, rowsOf(5, 3, 8, 256, 4), true},
        {"8-bit, a short palette", 6, 5, 8, 0, 124, {}, 20, rowsOf(6, 5, 8, 20, 5), true},
        {"8-bit, an index past the palette", 6, 5, 8, 0, 40, {}, 20, rowsOf(6, 5, 8, 0, 5), false},
        {"8-bit, OS/2 header", 3, 3, 8, 0, 12, {}, 256, rowsOf(3, 3, 8, 256, 6), true},
        {"RLE8", 6, 4, 8, 1, 40, {}, 16, rle8, true},
        {"RLE4", 7, 3, 4, 2, 40, {}, 16, rle4, true},
        {"RLE8 without an end code", 4, 2, 8, 1, 40, {}, 16, rle8NoEnd, false},
        {"RLE4 past the row's fill", 4, 2, 4, 2, 40, {}, 16, rle4PastFill, false},
        {"RLE8, an index past the palette", 4, 2, 8, 1, 40, {}, 16, rle8Outside, false},
        {"16-bit, 5 bits a channel", 8, 3, 16, 0, 40, {}, 0, bits16, true},
        {"bit fields R5 G6 B5", 8, 3, 16, 3, 40, {0xF800, 0x7E0, 0x1F, 0}, 0, bits16, true},
        {"bit fields B5 G6 R5", 8, 3, 16, 3, 56, {0x1F, 0x7E0, 0xF800, 0}, 0, bits16, true},
        {"bit fields without masks", 8, 3, 16, 3, 40, {}, 0, bits16, true},
        {"bit fields B5 G6 R5, a picture large enough for a table",
         300,
         250,
         16,
         3,
         40,
         {0x1F, 0x7E0, 0xF800, 0},
         0,
         noise(300 * 250 * 2, 59),
         true},
        {"bit fields A4 R4 G4 B4, a large picture",
         300,
         250,
         16,
         3,
         56,
         {0xF00, 0xF0, 0xF, 0xF000},
         0,
         noise(300 * 250 * 2, 61),
         true},
        {"bit fields A1 R5 G5 B5, V5 header",
         8,
         3,
         16,
         3,
         124,
         {0x7C00, 0x3E0, 0x1F, 0x8000},
         0,
         bits16,
         true},
        {"bit fields A4 R4 G4 B4, V4 header",
         8,
         3,
         16,
         3,
         108,
         {0xF00, 0xF0, 0xF, 0xF000},
         0,
         bits16,
         true},
        {"bit fields R4 G4 B4 without alpha",
         8,
         3,
         16,
         3,
         40,
         {0xF00, 0xF0, 0xF, 0},
         0,
         bits16,
         false},
        {"32-bit, some alpha", 5, 3, 32, 0, 40, {}, 0, bits32, true},
        {"32-bit, alpha all zero", 5, 3, 32, 0, 40, {}, 0, rows32WithAlpha(5, 3, 0), true},
        {"32-bit, alpha all opaque", 5, 3, 32, 0, 124, {}, 0, rows32WithAlpha(5, 3, 255), true},
        {"bit fields X8 R8 G8 B8", 5, 3, 32, 3, 40, {0xFF0000, 0xFF00, 0xFF, 0}, 0, bits32, true},
        {"bit fields A8 B8 G8 R8, V4 header",
         5,
         3,
         32,
         3,
         108,
         {0xFF, 0xFF00, 0xFF0000, 0xFF000000u},
         0,
         bits32,
         true},
        {"bit fields R8 G8 B8 A8, V5 header",
         5,
         3,
         32,
         3,
         124,
         {0xFF000000u, 0xFF0000, 0xFF00, 0xFF},
         0,
         bits32,
         true},
        {"bit fields with alpha all zero",
         5,
         3,
         32,
         3,
         124,
         {0xFF0000, 0xFF00, 0xFF, 0xFF000000u},
         0,
         rows32WithAlpha(5, 3, 0),
         true},
        {"bit fields A2 R10 G10 B10",
         5,
         3,
         32,
         3,
         124,
         {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000u},
         0,
         bits32,
         true},
        {"bit fields of no known layout",
         5,
         3,
         32,
         3,
         124,
         {0xFFC00000u, 0x3FF000, 0xFFC, 3},
         0,
         bits32,
         false},
    };
    for (const BmpKind &k : kinds) {
        SCOPED_TRACE(k.what);
        expectSameRecord(bmpOf(k), true, k.ok);
        BmpKind topDown = k;  // the same rows, top row first
        topDown.height = -k.height;
        // Run-length files are tried bottom-up only, and a 12-byte header has no signed height: -3
        // would be stored there as 65533. For the rest only the height field changes, since the
        // sizes come from the pixel string.
        if ((k.compression == 0 || k.compression == 3) && k.headerSize != 12)
            expectSameRecord(bmpOf(topDown), true, k.ok);
    }
}

namespace {

// A TGA file of any kind; `pixels` are the bytes after the colour map.
struct TgaKind {
    const char *what;
    unsigned type;  // 1 colour-mapped, 2 true colour, 3 grey; 8 more for run-length
    int width, height;
    unsigned bits, mapFirst, mapLength, mapBits;
    bool topFirst;
    std::string pixels;
    bool ok;
};

std::string tgaOf(const TgaKind &k) {
    std::string out(18, '\0');
    // The map flag follows the length, so a kind without a map needs only a zero here.
    out[1] = char(k.mapLength ? 1 : 0);
    out[2] = char(k.type);
    imagefiles::set16(out, 3, k.mapFirst);
    imagefiles::set16(out, 5, k.mapLength);
    out[7] = char(k.mapBits);
    imagefiles::set16(out, 12, unsigned(k.width));
    imagefiles::set16(out, 14, unsigned(k.height));
    out[16] = char(k.bits);
    out[17] = char((k.bits == 32 || k.mapBits == 32 ? 8 : 0) | (k.topFirst ? 0x20 : 0));
    // Entry sizes round up to whole bytes, so 15 and 16 bits both take 2. The map stores
    // `mapLength` entries and no more; with `mapFirst` at 5, index 5 means the first one stored.
    out += noise(k.mapLength * ((k.mapBits + 7) / 8), 41);
    return out + k.pixels;
}

// `count` pixels of `bytes` each, run-length encoded in packets of varied
// lengths (some crossing rows): repeated, copied, repeated...
std::string rleOf(size_t count, size_t bytes, unsigned seed, unsigned char low = 0,
                  unsigned char range = 0) {
    const std::string raw = noise(count * bytes, seed);
    // A nonzero `range` brings the first byte of a pixel into [low, low + range), which makes
    // valid indices for one-byte pixels; 0 leaves the noise alone.
    auto pixel = [&](size_t i) {
        std::string p = raw.substr(i * bytes, bytes);
        if (range) p[0] = char(low + (unsigned char)p[0] % range);
        return p;
    };
    std::string out;
    for (size_t i = 0, n = 0; i < count; ++n) {
        // The lengths go 1, 8, 4, 11, 7, 3 and so on, at most 11 and so well below the 128 a
        // packet can hold. In rows of 9 the first two packets end exactly at a row end, while the
        // 11 covers pixels 13 to 23 and crosses into the next row at 18. The minimum cuts the last
        // packet to what is left.
        const size_t run = std::min<size_t>(count - i, 1 + (n * 7) % 11);
        if (n % 2 == 0) {
            // The high bit marks a repeated pixel and the rest is the length less one: 4 repeats
            // give 0x83, while 8 copied pixels give 0x07 below.
            out += char(0x80 | (run - 1));
            out += pixel(i);
        } else {
            out += char(run - 1);
            for (size_t j = 0; j < run; ++j) out += pixel(i + j);
        }
        i += run;
    }
    return out;
}

// Plain colour-map indices in [low, low + range).
std::string indicesOf(size_t count, unsigned char low, unsigned char range) {
    std::string out = noise(count, 43);
    // The cast keeps the remainder from being negative where char is signed. With low 5 and range
    // 10, byte 255 gives 5 + 5 = 10.
    for (char &c : out) c = char(low + (unsigned char)c % range);
    return out;
}

}  // namespace

TEST(ImageCodec, DirectReaderGivesTheLoadersRecordForEveryTgaKind) {
    // The two refused kinds shift the indices against the map: values from 0 to 9 against entries
    // 5 to 14, and values from 3 to 12 against entries 0 to 9.
    const TgaKind kinds[] = {
        {"colour map of 24 bits", 1, 5, 3, 8, 0, 10, 24, false, indicesOf(15, 0, 10), true},
        {"colour map of 32 bits, top row first", 1, 4, 3, 8, 0, 7, 32, true, indicesOf(12, 0, 7),
         true},
        {"colour map of 16 bits", 1, 6, 2, 8, 0, 30, 16, false, indicesOf(12, 0, 30), true},
        {"colour map of 15 bits", 1, 6, 2, 8, 0, 30, 15, false, indicesOf(12, 0, 30), true},
        {"colour map from entry 5", 1, 5, 3, 8, 5, 10, 24, false, indicesOf(15, 5, 10), true},
        {"an index before the map's first entry", 1, 5, 3, 8, 5, 10, 24, false,
         indicesOf(15, 0, 10), false},
        {"an index past the map", 1, 5, 3, 8, 0, 10, 24, false, indicesOf(15, 3, 10), false},
        {"16-bit true colour", 2, 7, 3, 16, 0, 0, 0, false, noise(42, 47), true},
        {"15-bit true colour, top row first", 2, 7, 3, 15, 0, 0, 0, true, noise(42, 53), true},
        {"run-length 24-bit", 10, 9, 4, 24, 0, 0, 0, false, rleOf(36, 3, 1), true},
        {"run-length 32-bit, top row first", 10, 9, 4, 32, 0, 0, 0, true, rleOf(36, 4, 2), true},
        {"run-length 16-bit", 10, 9, 4, 16, 0, 0, 0, false, rleOf(36, 2, 3), true},
        {"run-length grey", 11, 13, 3, 8, 0, 0, 0, true, rleOf(39, 1, 4), true},
        {"run-length colour map of 24 bits", 9, 8, 5, 8, 0, 40, 24, false, rleOf(40, 1, 5, 0, 40),
         true},
        {"run-length colour map of 32 bits from entry 3", 9, 8, 5, 8, 3, 40, 32, true,
         rleOf(40, 1, 6, 3, 40), true},
    };
    for (const TgaKind &k : kinds) {
        SCOPED_TRACE(k.what);
        expectSameRecord(tgaOf(k), false, k.ok);
    }
}

namespace {

// Rows of a 32-bit picture whose fourth bytes are all `alpha` but in the
// last row of the file, which holds 0 and 255 and values between.
std::string rows32AlphaInLastRow(int width, int height, unsigned char alpha) {
    std::string out = rows32WithAlpha(width, height, alpha);
    const size_t last = size_t(width) * 4 * size_t(height - 1);
    // The product is kept modulo 256: 0, 37, 74 and on, reaching 255 at x = 83, so the picture
    // must be at least 84 pixels wide to hold both ends of the range.
    for (int x = 0; x < width; ++x) out[last + size_t(x) * 4 + 3] = char(x * 37);
    return out;
}

// Pictures wide and large enough for the row readers' fast paths (tables of
// every 16-bit value, byte shuffles many pixels at a time, a fourth byte
// found to be alpha only at the end), `w` pixels wide.
void largePicturesOfWidth(int w) {
    // 300 * 230 is 69,000 pixels; a lower height could drop the count below the number of 16-bit
    // values.
    const int h = 230;  // over 65,536 pixels
    const size_t n = size_t(w) * size_t(h);
    std::string lastIndexOutside = rowsOf(w, h, 8, 20, 71);
    // Changes the very last pixel, in a file whose other indices are below 20, to the first index
    // outside the palette. The offset uses the padded row: at width 301 that is 304 * 229 + 300. A
    // reader that checks only part of the indices would miss it.
    lastIndexOutside[((size_t(w) + 3) & ~size_t(3)) * size_t(h - 1) + size_t(w - 1)] = char(20);
    const BmpKind bmps[] = {
        {"8-bit palette", w, h, 8, 0, 40, {}, 256, rowsOf(w, h, 8, 256, 67), true},
        {"8-bit, a short palette", w, h, 8, 0, 40, {}, 20, rowsOf(w, h, 8, 20, 69), true},
        {"8-bit, the last index past the palette", w, h, 8, 0, 40, {}, 20, lastIndexOutside, false},
        {"4-bit palette", w, h, 4, 0, 40, {}, 16, rowsOf(w, h, 4, 16, 73), true},
        {"16-bit, 5 bits a channel", w, h, 16, 0, 40, {}, 0, rowsOf(w, h, 16, 0, 79), true},
        {"32-bit, alpha in the last row only",
         w,
         h,
         32,
         0,
         40,
         {},
         0,
         rows32AlphaInLastRow(w, h, 255),
         true},
        {"32-bit, zero but the last row",
         w,
         h,
         32,
         0,
         40,
         {},
         0,
         rows32AlphaInLastRow(w, h, 0),
         true},
        {"32-bit, some alpha", w, h, 32, 0, 124, {}, 0, rowsOf(w, h, 32, 0, 83), true},
        {"32-bit, alpha all zero", w, h, 32, 0, 40, {}, 0, rows32WithAlpha(w, h, 0), true},
        {"bit fields X8 R8 G8 B8",
         w,
         h,
         32,
         3,
         40,
         {0xFF0000, 0xFF00, 0xFF, 0},
         0,
         rowsOf(w, h, 32, 0, 89),
         true},
        {"bit fields A8 R8 G8 B8, V5 header",
         w,
         h,
         32,
         3,
         124,
         {0xFF0000, 0xFF00, 0xFF, 0xFF000000u},
         0,
         rowsOf(w, h, 32, 0, 97),
         true},
        {"bit fields A2 R10 G10 B10",
         w,
         h,
         32,
         3,
         124,
         {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000u},
         0,
         rowsOf(w, h, 32, 0, 101),
         true},
    };
    for (const BmpKind &k : bmps) {
        SCOPED_TRACE(k.what);
        expectSameRecord(bmpOf(k), true, k.ok);
        // No guard as in the test of small pictures: the kinds in this table are plain rows or bit
        // fields behind signed heights, so each can be turned over.
        BmpKind topDown = k;
        topDown.height = -k.height;
        expectSameRecord(bmpOf(topDown), true, k.ok);
    }
    std::string mapLastOutside = indicesOf(n, 0, 200);
    // One past the 200 entries, in the last byte of the file.
    mapLastOutside.back() = char(200);
    // Maps of 256 entries starting at 0 can take raw noise, as no byte lies outside them; the
    // shorter maps need indicesOf.
    const TgaKind tgas[] = {
        {"colour map of 24 bits, 256 entries", 1, w, h, 8, 0, 256, 24, false, noise(n, 131), true},
        {"colour map of 32 bits, top row first", 1, w, h, 8, 0, 256, 32, true, noise(n, 137), true},
        {"colour map of 24 bits from entry 9", 1, w, h, 8, 9, 200, 24, true, indicesOf(n, 9, 200),
         true},
        {"the last index past the map", 1, w, h, 8, 0, 200, 32, false, mapLastOutside, false},
        {"16-bit true colour", 2, w, h, 16, 0, 0, 0, false, noise(n * 2, 103), true},
        {"run-length colour map of 24 bits", 9, w, h, 8, 0, 256, 24, true, rleOf(n, 1, 107), true},
        {"run-length 16-bit", 10, w, h, 16, 0, 0, 0, false, rleOf(n, 2, 109), true},
        {"run-length 24-bit", 10, w, h, 24, 0, 0, 0, true, rleOf(n, 3, 113), true},
        {"run-length 32-bit", 10, w, h, 32, 0, 0, 0, false, rleOf(n, 4, 127), true},
    };
    for (const TgaKind &k : tgas) {
        SCOPED_TRACE(k.what);
        expectSameRecord(tgaOf(k), false, k.ok);
    }
}

}  // namespace

TEST(ImageCodec, LargePicturesOfEveryKindGiveTheLoadersRecord) {
    // Rows of a multiple of 4 bytes at every depth, and rows with fill bytes.
    for (const int w : {300, 301}) {
        SCOPED_TRACE(w);
        // The width joins the trace of the kind set inside, so a failure names both.
        largePicturesOfWidth(w);
    }
}
