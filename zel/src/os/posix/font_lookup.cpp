// System font lookup on fontconfig. Every rule picks one file
// deterministically: among several candidates the smallest path wins, so a
// name finds the same file on every run of the same system.
#include "../../font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zel::text {

namespace {

// The font names programs written for other systems use, and the
// metric-compatible families Debian ships for them (fonts-liberation):
// the same widths, so text lines up as its author laid it out.
struct KnownFont {
    const char *fileName;
    const char *family;
    const char *style;
};
const KnownFont kKnownFonts[] = {
    {"arial.ttf", "Liberation Sans", "Regular"},
    {"arialbd.ttf", "Liberation Sans", "Bold"},
    {"ariali.ttf", "Liberation Sans", "Italic"},
    {"arialbi.ttf", "Liberation Sans", "Bold Italic"},
    {"times.ttf", "Liberation Serif", "Regular"},
    {"timesbd.ttf", "Liberation Serif", "Bold"},
    {"timesi.ttf", "Liberation Serif", "Italic"},
    {"timesbi.ttf", "Liberation Serif", "Bold Italic"},
    {"cour.ttf", "Liberation Mono", "Regular"},
    {"courbd.ttf", "Liberation Mono", "Bold"},
    {"couri.ttf", "Liberation Mono", "Italic"},
    {"courbi.ttf", "Liberation Mono", "Bold Italic"},
};

std::string lowered(const std::string &text) {
    std::string out = text;
    for (char &c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

FcConfig *config() {
    // Loaded once: the system's font list does not change under a program.
    static FcConfig *loaded = FcInitLoadConfigAndFonts();
    return loaded;
}

// The files of the fonts matching `pattern` (exact family and style where
// given), each with its slant and weight.
struct Candidate {
    std::string file;
    int slant = 0, weight = FC_WEIGHT_REGULAR;
    std::string family;
};

std::vector<Candidate> listFonts(FcPattern *pattern) {
    std::vector<Candidate> found;
    FcConfig *fc = config();
    if (!fc) return found;
    FcObjectSet *objects = FcObjectSetBuild(FC_FILE, FC_FAMILY, FC_SLANT, FC_WEIGHT, nullptr);
    FcFontSet *set = FcFontList(fc, pattern, objects);
    FcObjectSetDestroy(objects);
    if (!set) return found;
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8 *file = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file)
            continue;
        Candidate candidate;
        candidate.file = reinterpret_cast<const char *>(file);
        FcChar8 *family = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
            candidate.family = reinterpret_cast<const char *>(family);
        FcPatternGetInteger(set->fonts[i], FC_SLANT, 0, &candidate.slant);
        FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &candidate.weight);
        found.push_back(candidate);
    }
    FcFontSetDestroy(set);
    return found;
}

std::string smallestPath(std::vector<Candidate> candidates) {
    if (candidates.empty()) return "";
    return std::min_element(candidates.begin(), candidates.end(),
                            [](const Candidate &a, const Candidate &b) { return a.file < b.file; })
        ->file;
}

std::string familyStyle(const char *family, const char *style) {
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family));
    FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8 *>(style));
    std::string file = smallestPath(listFonts(pattern));
    FcPatternDestroy(pattern);
    return file;
}

std::string baseName(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string systemFontFor(const std::string &fileName) {
    std::string name = lowered(fileName);
    for (const KnownFont &known : kKnownFonts)
        if (name == known.fileName) return familyStyle(known.family, known.style);

    FcPattern *all = FcPatternCreate();
    std::vector<Candidate> fonts = listFonts(all);
    FcPatternDestroy(all);
    // A system font file of that name.
    std::vector<Candidate> byFile;
    for (const Candidate &font : fonts)
        if (lowered(baseName(font.file)) == name) byFile.push_back(font);
    if (!byFile.empty()) return smallestPath(byFile);
    // A family of that name (without the extension): its upright face
    // nearest to regular weight.
    size_t dot = name.rfind('.');
    std::string family = dot == std::string::npos ? name : name.substr(0, dot);
    std::vector<Candidate> byFamily;
    for (const Candidate &font : fonts)
        if (lowered(font.family) == family) byFamily.push_back(font);
    if (byFamily.empty()) return "";
    auto better = [](const Candidate &a, const Candidate &b) {
        int slantA = a.slant != FC_SLANT_ROMAN, slantB = b.slant != FC_SLANT_ROMAN;
        if (slantA != slantB) return slantA < slantB;
        int weightA = std::abs(a.weight - FC_WEIGHT_REGULAR);
        int weightB = std::abs(b.weight - FC_WEIGHT_REGULAR);
        if (weightA != weightB) return weightA < weightB;
        return a.file < b.file;
    };
    return std::min_element(byFamily.begin(), byFamily.end(), better)->file;
}

std::string systemSansFont() {
    std::string file = familyStyle("Liberation Sans", "Regular");
    if (!file.empty()) return file;
    FcConfig *fc = config();
    if (!fc) return "";
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>("sans-serif"));
    if (!pattern) return "";
    FcConfigSubstitute(fc, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(fc, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return "";
    FcChar8 *path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
        file = reinterpret_cast<const char *>(path);
    FcPatternDestroy(match);
    return file;
}

}  // namespace zel::text
