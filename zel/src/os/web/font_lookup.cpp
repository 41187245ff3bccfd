// Font lookup in the browser: the page carries its fonts in the folder
// /fonts of its file system (the Liberation files, under Debian's names),
// as a system's font folder. The names programs written for other systems
// use map to the same metric-compatible families as on Linux; another name
// is a file of the folder, else a family of its fonts (read with FreeType,
// as the folder has no font index).
#include "../../font_lookup.h"

#include <dirent.h>
#include <ft2build.h>
#include <sys/stat.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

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

std::vector<std::string> folderFiles() {
    std::vector<std::string> files;
    if (DIR *folder = opendir(kFontFolder)) {
        while (const dirent *entry = readdir(folder)) files.push_back(entry->d_name);
        closedir(folder);
    }
    return files;
}

// The upright face of `family` (lower case) nearest to regular weight
// among the folder's fonts; the smallest name among equals.
std::string familyFont(const std::string &family, const std::vector<std::string> &files) {
    FT_Library library = nullptr;
    if (family.empty() || FT_Init_FreeType(&library) != 0) return "";
    struct Candidate {
        bool slanted;
        int weightOff;
        std::string file;
    };
    std::vector<Candidate> found;
    for (const std::string &file : files) {
        const std::string path = inFolder(file);
        FT_Face face = nullptr;
        if (path.empty() || FT_New_Face(library, path.c_str(), 0, &face) != 0) continue;
        if (face->family_name && lowered(face->family_name) == family) {
            const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
            const int weight =
                os2 ? os2->usWeightClass : (face->style_flags & FT_STYLE_FLAG_BOLD ? 700 : 400);
            found.push_back(
                {(face->style_flags & FT_STYLE_FLAG_ITALIC) != 0, std::abs(weight - 400), file});
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    if (found.empty()) return "";
    const Candidate &best =
        *std::min_element(found.begin(), found.end(), [](const Candidate &a, const Candidate &b) {
            if (a.slanted != b.slanted) return b.slanted;
            if (a.weightOff != b.weightOff) return a.weightOff < b.weightOff;
            return a.file < b.file;
        });
    return inFolder(best.file);
}

}  // namespace

std::string systemFontFor(const std::string &fileName) {
    const std::string name = lowered(fileName);
    for (const KnownFont &known : kKnownFonts)
        if (name == known.fileName) return inFolder(known.file);
    // A file of the folder by that name, whatever its case; the smallest
    // name wins, so that a lookup finds the same file every run.
    const std::vector<std::string> files = folderFiles();
    std::string found;
    for (const std::string &file : files)
        if (lowered(file) == name && (found.empty() || file < found)) found = file;
    if (!found.empty()) return inFolder(found);
    // A family of that name, without the extension.
    const size_t dot = name.rfind('.');
    return familyFont(dot == std::string::npos ? name : name.substr(0, dot), files);
}

std::string systemSansFont() {
    return inFolder("LiberationSans-Regular.ttf");
}

}  // namespace zel::text
