// The test support that builds on Linux and Windows alike: files, lines
// and PNG pictures (declared in run.h).
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "run.h"

namespace fs = std::filesystem;

namespace zeltest {

// Moves whole files between disk and memory, splits text into lines, filters a run's trace by
// prefix, and decodes PNG files into the packed RGB bytes that Picture::at indexes.
std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

void writeFile(const std::string &path, const std::string &content) {
    fs::path p(path);
    // A bare file name has an empty parent path, which is no directory to create.
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
}

bool fileExists(const std::string &path) { return fs::exists(path); }

// A final newline adds no empty line: "a\n\nb\n" gives "a", "", "b".
std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) result.push_back(line);
    return result;
}

std::vector<std::string> traceLines(const RunResult &run, const std::string &prefix) {
    std::vector<std::string> found;
    for (const std::string &line : run.trace)
        if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
    return found;
}

Rgb Picture::at(int x, int y) const {
    Rgb pixel;
    if (x < 0 || y < 0 || x >= width || y >= height) return pixel;
    // Three bytes a pixel, rows from the top: in a picture 250 wide, (2, 1) starts at byte 756.
    size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    pixel.r = rgb[i];
    pixel.g = rgb[i + 1];
    pixel.b = rgb[i + 2];
    return pixel;
}

Picture loadPng(const std::string &path) {
    Picture picture;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return picture;
    }
    // Filled in only once decoding has succeeded; both failure paths return the picture as
    // constructed.
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.rgb = std::move(pixels);
    return picture;
}

}  // namespace zeltest
