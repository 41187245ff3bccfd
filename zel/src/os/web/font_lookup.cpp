// Font lookup in the browser: the page carries its fonts in the folder
// /fonts of its file system (the Liberation files, under Debian's names),
// as a system's font folder. The names programs written for other systems
// use map to the same metric-compatible families as on Linux.
#include "../../font_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace zel::text {

namespace {

constexpr const char *kFontFolder = "/fonts";

struct KnownFont {
    const char *fileName;
    const char *file;  // in kFontFolder
};

const KnownFont kKnownFonts[] = {
    {"arial.ttf", "LiberationSans-Regular.ttf"},  {"arialbd.ttf", "LiberationSans-Bold.ttf"},
    {"ariali.ttf", "LiberationSans-Italic.ttf"},  {"arialbi.ttf", "LiberationSans-BoldItalic.ttf"},
    {"times.ttf", "LiberationSerif-Regular.ttf"}, {"timesbd.ttf", "LiberationSerif-Bold.ttf"},
    {"timesi.ttf", "LiberationSerif-Italic.ttf"}, {"timesbi.ttf", "LiberationSerif-BoldItalic.ttf"},
    {"cour.ttf", "LiberationMono-Regular.ttf"},   {"courbd.ttf", "LiberationMono-Bold.ttf"},
    {"couri.ttf", "LiberationMono-Italic.ttf"},   {"courbi.ttf", "LiberationMono-BoldItalic.ttf"},
};

std::string lowered(const std::string &text) {
    std::string out = text;
    for (char &c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string inFolder(const std::string &file) {
    const std::string path = std::string(kFontFolder) + "/" + file;
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? path : std::string();
}

}  // namespace

std::string systemFontFor(const std::string &fileName) {
    const std::string name = lowered(fileName);
    for (const KnownFont &known : kKnownFonts)
        if (name == known.fileName) return inFolder(known.file);
    // A file of the folder by that name, whatever its case; the smallest
    // name wins, so that a lookup finds the same file every run.
    std::string found;
    if (DIR *folder = opendir(kFontFolder)) {
        while (const dirent *entry = readdir(folder)) {
            const std::string file = entry->d_name;
            if (lowered(file) == name && (found.empty() || file < found)) found = file;
        }
        closedir(folder);
    }
    return found.empty() ? std::string() : inFolder(found);
}

std::string systemSansFont() {
    return inFolder("LiberationSans-Regular.ttf");
}

}  // namespace zel::text
