// System font lookup on Windows: the fonts folder, then the font lists in
// the registry, whose value names ("Liberation Sans Bold (TrueType)") give
// the faces and whose data give the files. Every rule picks one file
// deterministically: among several candidates the smallest path wins.
#include "../../font_lookup.h"

#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <vector>

#include "text.h"

namespace zel::text {

namespace {

// The names programs use for the fonts Windows ships, and the metric-
// compatible families that stand in when those files are absent (under
// Wine the registry lists the host's Liberation fonts).
struct KnownFont {
    const wchar_t *fileName;
    const wchar_t *face;  // family and style as the registry names it
};
const KnownFont kKnownFonts[] = {
    {L"arial.ttf", L"Liberation Sans"},          {L"arialbd.ttf", L"Liberation Sans Bold"},
    {L"ariali.ttf", L"Liberation Sans Italic"},  {L"arialbi.ttf", L"Liberation Sans Bold Italic"},
    {L"times.ttf", L"Liberation Serif"},         {L"timesbd.ttf", L"Liberation Serif Bold"},
    {L"timesi.ttf", L"Liberation Serif Italic"}, {L"timesbi.ttf", L"Liberation Serif Bold Italic"},
    {L"cour.ttf", L"Liberation Mono"},           {L"courbd.ttf", L"Liberation Mono Bold"},
    {L"couri.ttf", L"Liberation Mono Italic"},   {L"courbi.ttf", L"Liberation Mono Bold Italic"},
};

bool sameText(const std::wstring &a, const std::wstring &b) {
    return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) ==
           CSTR_EQUAL;
}

bool beforeText(const std::wstring &a, const std::wstring &b) {
    return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) ==
           CSTR_LESS_THAN;
}

bool isFile(const std::wstring &path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring baseName(const std::wstring &path) {
    const size_t split = path.find_last_of(L"\\/");
    return split == std::wstring::npos ? path : path.substr(split + 1);
}

// The fonts folder, with a separator at its end.
std::wstring fontsFolder() {
    std::wstring folder;
    wchar_t *known = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Fonts, 0, nullptr, &known)) && known)
        folder = known;
    CoTaskMemFree(known);
    if (folder.empty()) {
        wchar_t windows[MAX_PATH];
        const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) return L"";
        folder = std::wstring(windows, length) + L"\\Fonts";
    }
    if (folder.back() != L'\\') folder += L'\\';
    return folder;
}

// One value of a registry font list: the faces its name lists and the
// file its data names.
struct Registered {
    std::vector<std::wstring> faces;
    std::wstring file;
};

// "Cambria & Cambria Math (TrueType)" -> "Cambria", "Cambria Math".
std::vector<std::wstring> facesOf(std::wstring name) {
    if (!name.empty() && name.back() == L')') {
        const size_t open = name.rfind(L" (");
        if (open != std::wstring::npos) name.erase(open);
    }
    std::vector<std::wstring> faces;
    for (size_t start = 0;;) {
        const size_t split = name.find(L" & ", start);
        faces.push_back(name.substr(start, split - start));
        if (split == std::wstring::npos) break;
        start = split + 3;
    }
    return faces;
}

void readFontList(HKEY root, const std::wstring &folder, std::vector<Registered> &out) {
    HKEY key;
    if (RegOpenKeyExW(root, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", 0, KEY_READ,
                      &key) != ERROR_SUCCESS)
        return;
    std::vector<wchar_t> name(16384), data(32768);
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = DWORD(name.size()), dataBytes = DWORD(data.size() * sizeof(wchar_t));
        DWORD type = 0;
        const LSTATUS status = RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type,
                                             reinterpret_cast<BYTE *>(data.data()), &dataBytes);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) continue;
        std::wstring file(data.data(), dataBytes / sizeof(wchar_t));
        while (!file.empty() && file.back() == L'\0') file.pop_back();
        if (file.empty()) continue;
        if (type == REG_EXPAND_SZ) {
            std::vector<wchar_t> expanded(32768);
            const DWORD length =
                ExpandEnvironmentStringsW(file.c_str(), expanded.data(), DWORD(expanded.size()));
            if (length == 0 || length > expanded.size()) continue;
            file.assign(expanded.data(), length - 1);
        }
        // A bare file name is in the fonts folder.
        const bool full = file.find_first_of(L"\\/") != std::wstring::npos ||
                          (file.size() >= 2 && file[1] == L':');
        if (!full) file = folder + file;
        out.push_back({facesOf(std::wstring(name.data(), nameLength)), file});
    }
    RegCloseKey(key);
}

struct FontList {
    std::wstring folder;
    std::vector<Registered> registered;  // the machine's, then the user's
};

const FontList &fontList() {
    // Read once: the system's font list does not change under a program.
    static const FontList list = [] {
        FontList read;
        read.folder = fontsFolder();
        readFontList(HKEY_LOCAL_MACHINE, read.folder, read.registered);
        readFontList(HKEY_CURRENT_USER, read.folder, read.registered);
        return read;
    }();
    return list;
}

std::wstring smallest(std::vector<std::wstring> paths) {
    if (paths.empty()) return L"";
    return *std::min_element(paths.begin(), paths.end(), beforeText);
}

// The existing file of a registered face named one of `faces`.
std::wstring registeredFace(const std::vector<std::wstring> &faces) {
    std::vector<std::wstring> found;
    for (const Registered &entry : fontList().registered)
        for (const std::wstring &face : entry.faces)
            for (const std::wstring &wanted : faces)
                if (sameText(face, wanted) && isFile(entry.file)) found.push_back(entry.file);
    return smallest(found);
}

// A font file of the name `name` (case ignored): in the fonts folder, else
// one that the registry lists.
std::wstring fontFileNamed(const std::wstring &name) {
    const FontList &list = fontList();
    if (!list.folder.empty() && isFile(list.folder + name)) return list.folder + name;
    std::vector<std::wstring> found;
    for (const Registered &entry : list.registered)
        if (sameText(baseName(entry.file), name) && isFile(entry.file)) found.push_back(entry.file);
    return smallest(found);
}

}  // namespace

std::string systemFontFor(const std::string &fileName) {
    std::wstring name;
    if (!os::widePath(fileName.c_str(), name) || name.empty() ||
        name.find_first_of(L"\\/:") != std::wstring::npos)
        return "";
    std::wstring file = fontFileNamed(name);
    if (!file.empty()) return os::utf8Text(file);
    for (const KnownFont &known : kKnownFonts)
        if (sameText(name, known.fileName)) return os::utf8Text(registeredFace({known.face}));
    // A family of that name (without the extension): its regular face.
    const size_t dot = name.rfind(L'.');
    const std::wstring family = dot == std::wstring::npos ? name : name.substr(0, dot);
    if (family.empty()) return "";
    return os::utf8Text(registeredFace({family, family + L" Regular", family + L" Normal",
                                        family + L" Book", family + L" Roman"}));
}

std::string systemSansFont() {
    std::wstring file = registeredFace({L"Liberation Sans"});
    for (const wchar_t *name : {L"arial.ttf", L"segoeui.ttf", L"tahoma.ttf", L"verdana.ttf"}) {
        if (!file.empty()) break;
        file = fontFileNamed(name);
    }
    return os::utf8Text(file);
}

}  // namespace zel::text
