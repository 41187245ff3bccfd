// The Windows operating-system layer: data files read and replaced through
// UTF-8 paths, the trace's output files, and the font lookup in the fonts
// folder and the registry (under Wine, the host's Liberation fonts).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data_file.h"
#include "font_lookup.h"
#include "os/output.h"
#include "windows_files.h"

using namespace zeltest;

namespace {

// Checks the library's file writer, reader, output files and font lookup against the real file
// system, with Windows calls to set up each case and look at the result. The OsFiles fixture gives
// each test its own directory: replace drives a save through open, write and commit, and entries
// lists what is left, so a forgotten temporary shows as an extra name. Death in mid-write is
// played by running this executable again with a filter for OsFilesChild, which learns its target
// from an environment variable. baseName cuts after the last separator of either kind and returns
// a path without one whole.
std::string baseName(const std::string &path) {
    const size_t split = path.find_last_of("\\/");
    return split == std::string::npos ? path : path.substr(split + 1);
}

// A fresh directory with a name no code page holds, removed with what it has.
class OsFiles : public ::testing::Test {
   protected:
    // The process id and the test's name go into the directory's name, so tests of one run and
    // runs side by side do not share files.
    void SetUp() override {
        wchar_t temporary[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
        ASSERT_GT(length, 0u);
        // GetTempPathW's result ends in a backslash, so the name is appended directly.
        directory_ = narrow(std::wstring(temporary, length)) + u8"zel-os-\u00e9\u65e5\u672c-" +
                     std::to_string(GetCurrentProcessId()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(CreateDirectoryW(wide(directory_).c_str(), nullptr)) << directory_;
        // Added once the directory exists, so that tests can append a bare file name to
        // directory_.
        directory_ += "\\";
    }
    void TearDown() override {
        // The names are all collected before the first deletion, so the directory does not change
        // under the search.
        for (const std::string &name : entries()) {
            const std::wstring path = wide(directory_ + name);
            // DeleteFileW refuses a read-only file, such as the locked.tga one test makes.
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            // DeleteFileW fails on a directory, so a subfolder falls to RemoveDirectoryW, which
            // needs it to be empty.
            if (!DeleteFileW(path.c_str())) RemoveDirectoryW(path.c_str());
        }
        RemoveDirectoryW(wide(directory_).c_str());
    }

    // The directory's entries, sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW(wide(directory_ + "*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            const std::wstring name = found.cFileName;
            // The search also returns the directory itself and its parent, which would spoil the
            // exact comparisons.
            if (name != L"." && name != L"..") names.push_back(narrow(name));
        } while (FindNextFileW(search, &found));
        FindClose(search);
        // The search's order depends on the file system; sorting lets the tests compare whole
        // lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Saves bytes to path as a program would, and returns false with the reason when open or
    // commit refuses.
    static bool replace(const std::string &path, const std::string &bytes, std::string &reason) {
        zel::ReplacingFile file;
        if (!file.open(path.c_str(), (long long)bytes.size(), reason)) return false;
        // In pieces, across the writer's buffer.
        for (size_t at = 0; at < bytes.size(); at += 40000)
            if (!file.write(bytes.data() + at, std::min<size_t>(40000, bytes.size() - at))) break;
        // A failed write only ends the loop; the verdict and the reason come from commit.
        return file.commit(reason);
    }

    std::string directory_;
};

std::string pattern(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    // Each byte is the low eight bits of the shifted sum: with seed 7 the first are 7 >> 3 = 0,
    // 138 >> 3 = 17 and 269 >> 3 = 33. The same size and seed give the same bytes, so a test can
    // rebuild what it expects.
    for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 131 + seed) >> 3);
    return bytes;
}

TEST_F(OsFiles, ANonAsciiPathIsWrittenAndReadBack) {
    const std::string name = u8"bild-\u00e4\u00df-\u0416.tga";
    const std::string bytes = pattern(100000, 7);
    std::string reason;
    ASSERT_TRUE(replace(directory_ + name, bytes, reason)) << reason;
    // A single entry shows both that the name was stored exactly and that no temporary stayed
    // behind.
    EXPECT_EQ(entries(), std::vector<std::string>{name});
    zel::DataFile file;
    ASSERT_TRUE(zel::readDataFile((directory_ + name).c_str(), 1 << 20, file, reason)) << reason;
    EXPECT_EQ(std::string(reinterpret_cast<char *>(file.bytes.get()), file.size), bytes);
    // The streaming reader: size, identity and a read in the middle.
    zel::ReadableFile opened = zel::openDataFile((directory_ + name).c_str(), reason);
    ASSERT_TRUE(opened.isOpen()) << reason;
    EXPECT_EQ(opened.size(reason), 100000);
    char middle[5];
    ASSERT_TRUE(opened.readAt(50000, middle, 5, reason)) << reason;
    EXPECT_EQ(std::string(middle, 5), bytes.substr(50000, 5));
    // Five bytes from 99998 would end at 100003, past the 100000 there are, which the reader
    // reports as a file that shrank.
    EXPECT_FALSE(opened.readAt(99998, middle, 5, reason));
    EXPECT_EQ(reason, "the file shrank while it was read");
    zel::FileIdentity first, again;
    ASSERT_TRUE(opened.identity(first, reason));
    EXPECT_EQ(first.size, 100000);
    opened.close();
    // Replaced, the name is another file.
    ASSERT_TRUE(replace(directory_ + name, "other", reason)) << reason;
    opened = zel::openDataFile((directory_ + name).c_str(), reason);
    ASSERT_TRUE(opened.identity(again, reason));
    // Identities are compared through their ordering: two differ when either sorts before the
    // other.
    EXPECT_TRUE(first < again || again < first);
}

TEST_F(OsFiles, ReplacingAnExistingFileLeavesTheWholeNewContentItsAttributesAndNoTemporary) {
    const std::string target = directory_ + "picture.png";
    put(target, pattern(300000, 1));
    ASSERT_TRUE(SetFileAttributesW(wide(target).c_str(), FILE_ATTRIBUTE_HIDDEN));
    // The sizes are none, one, 65536 and 2097155 bytes; replace writes the last in 53 pieces. Each
    // round replaces the file the round before it left.
    for (size_t size : {size_t(0), size_t(1), size_t(65536), size_t(1 << 21) + 3}) {
        const std::string bytes = pattern(size, unsigned(size));
        std::string reason;
        ASSERT_TRUE(replace(target, bytes, reason)) << size << ": " << reason;
        EXPECT_EQ(contents(target), bytes) << size;
        EXPECT_EQ(entries(), std::vector<std::string>{"picture.png"}) << size;
        // Only the hidden bit is tested, since the file may carry other attributes too.
        EXPECT_TRUE(GetFileAttributesW(wide(target).c_str()) & FILE_ATTRIBUTE_HIDDEN) << size;
    }
    // Forward slashes name the same file.
    std::string forward = target, reason;
    // This turns the separators of the directory part as well, not just the last one.
    std::replace(forward.begin(), forward.end(), '\\', '/');
    ASSERT_TRUE(replace(forward, "slashes", reason)) << reason;
    EXPECT_EQ(contents(target), "slashes");
    EXPECT_EQ(entries(), std::vector<std::string>{"picture.png"});
}

TEST_F(OsFiles, FailedOrAbandonedWritesLeaveTheTargetAsItWasAndNothingNew) {
    put(directory_ + "kept.tga", "old bytes");
    CreateDirectoryW(wide(directory_ + "folder").c_str(), nullptr);
    put(directory_ + "locked.tga", "read-only bytes");
    SetFileAttributesW(wide(directory_ + "locked.tga").c_str(), FILE_ATTRIBUTE_READONLY);
    // Taken after all three entries exist; the later comparisons with it show that nothing was
    // added or lost.
    const std::vector<std::string> before = entries();
    const struct {
        std::string path, reason;
    } cases[] = {
        {directory_ + "missing\\x.tga", "no such directory"},
        {directory_ + "folder", "is a directory"},
        {directory_ + "locked.tga", "the file is read-only"},
        {"NUL", "not a regular file"},
        {"", "no file name"},
        {directory_ + "bad\xff.tga", "the name is not valid UTF-8"},
    };
    // The byte 0xff occurs in no UTF-8 text, and NUL names a device rather than a file on disk.
    for (const auto &c : cases) {
        zel::ReplacingFile file;
        std::string reason;
        EXPECT_FALSE(file.open(c.path.c_str(), 10, reason)) << c.path;
        EXPECT_EQ(reason, c.reason) << c.path;
        // After a refused open, write and commit must refuse as well, so a caller that goes on
        // regardless does not reach the target.
        EXPECT_FALSE(file.write("x", 1));
        EXPECT_FALSE(file.commit(reason));
    }
    {
        // Written but never committed: the object's end takes it away.
        zel::ReplacingFile file;
        std::string reason;
        ASSERT_TRUE(file.open((directory_ + "kept.tga").c_str(), -1, reason)) << reason;
        ASSERT_TRUE(file.write("new bytes that never land", 25));
        EXPECT_EQ(entries().size(), before.size() + 1);  // the temporary, marked for deletion
    }
    // The block above has ended, so the uncommitted writer has been destroyed and its temporary
    // must be gone.
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(contents(directory_ + "kept.tga"), "old bytes");
    EXPECT_EQ(contents(directory_ + "locked.tga"), "read-only bytes");

    // A target another program holds open without letting it be deleted
    // cannot be replaced; it stays whole, and the temporary goes.
    HANDLE holder = CreateFileW(wide(directory_ + "kept.tga").c_str(), GENERIC_READ,
                                FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    std::string reason;
    EXPECT_FALSE(replace(directory_ + "kept.tga", "replacement", reason));
    EXPECT_EQ(reason, "in use by another program");
    // Closed before the test ends, as TearDown could not delete the file while this handle
    // withholds delete sharing.
    CloseHandle(holder);
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(contents(directory_ + "kept.tga"), "old bytes");
}

// Many programs (viewers, indexers, editors) keep a file open letting
// others delete it: the save replaces it all the same, and the holder goes
// on reading the old content. A holder that does not share deletion blocks
// the replacement, which then says so and leaves everything as it was.
TEST_F(OsFiles, ATargetOthersHoldOpenIsReplacedWhereTheirSharingAllowsIt) {
    // A replacement is expected just where FILE_SHARE_DELETE is among the flags; sharing for
    // writing makes no difference.
    const struct {
        const char *holder;
        DWORD sharing;
        bool replaced;
    } holders[] = {
        {"read, write and delete", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true},
        {"read and delete", FILE_SHARE_READ | FILE_SHARE_DELETE, true},
        {"read and write", FILE_SHARE_READ | FILE_SHARE_WRITE, false},
        {"read", FILE_SHARE_READ, false},
        {"nothing", 0, false},
    };
    // The name as a program gives it: whole, or relative to the working directory.
    const std::string name = u8"\u0444\u043e\u0442\u043e.png", target = directory_ + name;
    // Kept so that the working directory can be put back at the end.
    wchar_t working[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, working), 0u);
    ASSERT_TRUE(SetCurrentDirectoryW(wide(directory_).c_str()));
    // Three spellings of one file with five holders each make 15 rounds, and each round starts
    // again from the old bytes.
    for (const std::string &path : {target, name, ".\\" + name})
        for (const auto &h : holders) {
            put(target, "old bytes");
            HANDLE holder = CreateFileW(wide(target).c_str(), GENERIC_READ, h.sharing, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(holder, INVALID_HANDLE_VALUE) << h.holder;
            const std::string bytes = pattern(100000, 5);
            std::string reason;
            // The result is kept and checked later, because the holder must first be read and
            // closed.
            const bool replaced = replace(path, bytes, reason);
            // What the holder reads is the file it opened.
            char first[9] = {};
            DWORD got = 0;
            // "old bytes" is exactly the nine bytes asked for, with no terminator, so the string
            // below is built from the count read.
            EXPECT_TRUE(ReadFile(holder, first, sizeof first, &got, nullptr)) << h.holder;
            EXPECT_EQ(std::string(first, got), "old bytes") << h.holder;
            // The holder that shares nothing would keep contents from opening the target below.
            CloseHandle(holder);
            EXPECT_EQ(replaced, h.replaced) << path << ", " << h.holder << ": " << reason;
            if (!h.replaced) {
                EXPECT_EQ(reason, "in use by another program") << path << ", " << h.holder;
            }
            // A plain truth check keeps 100000 bytes out of the message when the contents differ.
            EXPECT_TRUE(contents(target) == (h.replaced ? bytes : "old bytes"))
                << path << ", " << h.holder;
            EXPECT_EQ(entries(), std::vector<std::string>{name}) << path << ", " << h.holder;
        }
    // Windows does not remove a directory that is a process's working directory, so TearDown
    // depends on this.
    SetCurrentDirectoryW(working);
}

// Run in a process of its own by the test below: it ends itself at once
// in the middle of a write, as a crash or the task manager would end it.
TEST(OsFilesChild, EndsInTheMiddleOfAWrite) {
    const wchar_t *target = _wgetenv(L"ZEL_OS_TEST_TARGET");
    // In an ordinary run of all tests the variable is unset and this one steps aside; otherwise it
    // would end the whole run.
    if (!target) GTEST_SKIP() << "only run by ADeathDuringAWriteLeavesNothing";
    zel::ReplacingFile file;
    std::string reason;
    // Status 2 tells a failed open apart from the 9 of the intended end below.
    if (!file.open(narrow(target).c_str(), -1, reason)) ExitProcess(2);
    const std::string bytes = pattern(1 << 20, 3);
    file.write(bytes.data(), bytes.size());
    // No destructor runs after this, so the temporary's removal cannot depend on the writer's own
    // cleanup.
    TerminateProcess(GetCurrentProcess(), 9);
}

TEST_F(OsFiles, ADeathDuringAWriteLeavesNothing) {
    const std::string target = directory_ + "kept.tga";
    put(target, "old bytes");
    // A child started without an environment block inherits this process's variables, so this must
    // be set before CreateProcessW.
    SetEnvironmentVariableW(L"ZEL_OS_TEST_TARGET", wide(target).c_str());
    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    // The quotes keep a path with spaces together as one argument.
    std::wstring line =
        L"\"" + std::wstring(self) + L"\" --gtest_filter=OsFilesChild.EndsInTheMiddleOfAWrite";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child = {};
    // CreateProcessW may write to its command line, hence the pointer into a modifiable string.
    const BOOL started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                                        nullptr, &startup, &child);
    // Cleared before the first check that can leave the test, so OsFilesChild still skips itself
    // in this process.
    SetEnvironmentVariableW(L"ZEL_OS_TEST_TARGET", nullptr);
    ASSERT_TRUE(started);
    ASSERT_EQ(WaitForSingleObject(child.hProcess, 60000), WAIT_OBJECT_0);
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    // Only the child's TerminateProcess call gives 9, so this shows that it got past open and
    // write.
    EXPECT_EQ(status, 9u);
    EXPECT_EQ(entries(), std::vector<std::string>{"kept.tga"});
    EXPECT_EQ(contents(target), "old bytes");
}

TEST_F(OsFiles, AFileOtherProgramsHoldOpenIsReadAndTheyMayDeleteItMeanwhile) {
    const std::string path = directory_ + "font.ttf";
    put(path, "font bytes");
    // An editor that keeps the file open for writing, letting others read.
    HANDLE writer = CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    zel::DataFile file;
    std::string reason;
    // Windows grants this open only if the reader itself shares writing, since the editor's handle
    // already has write access.
    ASSERT_TRUE(zel::readDataFile(path.c_str(), 100, file, reason)) << reason;
    EXPECT_EQ(std::string(reinterpret_cast<char *>(file.bytes.get()), file.size), "font bytes");
    // This handle shares reading only, so the rename below would fail while it is open.
    CloseHandle(writer);
    // While the library holds it, it can be renamed, replaced and deleted.
    zel::ReadableFile held = zel::openDataFile(path.c_str(), reason);
    ASSERT_TRUE(held.isOpen()) << reason;
    EXPECT_TRUE(MoveFileExW(wide(path).c_str(), wide(directory_ + "moved.ttf").c_str(), 0));
    ASSERT_TRUE(replace(directory_ + "moved.ttf", "new font", reason)) << reason;
    EXPECT_EQ(contents(directory_ + "moved.ttf"), "new font");
    char first[4];
    ASSERT_TRUE(held.readAt(0, first, 4, reason)) << reason;
    // The held handle still reads "font" from the old file; the new content under that name begins
    // with "new ".
    EXPECT_EQ(std::string(first, 4), "font");
    EXPECT_TRUE(DeleteFileW(wide(directory_ + "moved.ttf").c_str()));
}

TEST_F(OsFiles, TheReaderRefusesWhatIsNotARegularFileOrTooLargeWithTheReason) {
    // One byte more than the limit of 1000 passed to the reader below.
    put(directory_ + "big.bmp", pattern(1001, 0));
    CreateDirectoryW(wide(directory_ + "folder").c_str(), nullptr);
    const struct {
        std::string path, reason;
    } cases[] = {
        {directory_ + "absent.bmp", "no such file"},
        {directory_ + "absent\\x.bmp", "no such file"},
        {directory_ + "folder", "is a directory"},
        {"NUL", "not a regular file"},
        {directory_ + "big.bmp", "larger than 1000 bytes"},
        {directory_ + "bad\xc3(.bmp", "the name is not valid UTF-8"},
        {"", "no file name"},
    };
    // For the reader, a missing folder gives the same reason as a missing file, unlike the
    // writer's "no such directory". In the malformed name, 0xc3 opens a two-byte character that
    // "(" cannot complete.
    for (const auto &c : cases) {
        zel::DataFile file;
        std::string reason;
        EXPECT_FALSE(zel::readDataFile(c.path.c_str(), 1000, file, reason)) << c.path;
        EXPECT_EQ(reason, c.reason) << c.path;
        // A refused read leaves the result empty, even when the file was there but too large.
        EXPECT_EQ(file.size, 0u);
    }
    EXPECT_EQ(zel::directoryEntry((directory_ + "absent.bmp").c_str()), zel::Entry::Missing);
    // An entry counts as present whatever its size or kind: the file the reader refused and the
    // folder both do.
    EXPECT_EQ(zel::directoryEntry((directory_ + "big.bmp").c_str()), zel::Entry::Present);
    EXPECT_EQ(zel::directoryEntry((directory_ + "folder").c_str()), zel::Entry::Present);
    // Either slash or a drive's colon makes a directory part; dots and an empty name do not.
    for (const char *name : {"a/b.ttf", "a\\b.ttf", "C:b.ttf", "\\b.ttf"})
        EXPECT_TRUE(zel::hasDirectoryPart(name)) << name;
    for (const char *name : {"arial.ttf", "", "a.b.c"})
        EXPECT_FALSE(zel::hasDirectoryPart(name)) << name;
}

TEST_F(OsFiles, OutputFilesTakeUtf8NamesAndKeepBareLineEnds) {
    const std::string path = directory_ + u8"trace-\u00fc.txt";
    std::string reason;
    std::FILE *file = zel::os::openOutputFile(path.c_str(), reason);
    ASSERT_NE(file, nullptr) << reason;
    std::fputs("first\nsecond\n", file);
    // Another program may read it while it is being written.
    std::fflush(file);
    // A stream in the C library's text mode would have written CR LF here.
    EXPECT_EQ(contents(path), "first\nsecond\n");
    std::fclose(file);
    // Opened again, it starts empty.
    file = zel::os::openOutputFile(path.c_str(), reason);
    ASSERT_NE(file, nullptr) << reason;
    std::fclose(file);
    EXPECT_EQ(contents(path), "");
    EXPECT_EQ(zel::os::openOutputFile((directory_ + "missing\\t.txt").c_str(), reason), nullptr);
    // The wording is left open here; only the presence of a reason is required.
    EXPECT_FALSE(reason.empty());
    // The null device takes lines too.
    file = zel::os::openOutputFile("NUL", reason);
    ASSERT_NE(file, nullptr) << reason;
    EXPECT_GT(std::fputs("nothing\n", file), -1);
    std::fclose(file);
}

// Asks Windows directly, without the library's lookup, so that the test knows which answer to
// expect on this machine.
bool fontsFolderHas(const char *name) {
    wchar_t windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring path = std::wstring(windows, length) + L"\\Fonts\\" + wide(name);
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(FontLookup, TheProgramFontsAreFoundAndLiberationStandsInWhereTheyAreAbsent) {
    const struct {
        const char *name, *standIn;
    } fonts[] = {
        {"arial.ttf", "LiberationSans-Regular.ttf"},
        {"ARIAL.TTF", "LiberationSans-Regular.ttf"},
        {"arialbd.ttf", "LiberationSans-Bold.ttf"},
        {"timesi.ttf", "LiberationSerif-Italic.ttf"},
        {"times.ttf", "LiberationSerif-Regular.ttf"},
        {"cour.ttf", "LiberationMono-Regular.ttf"},
        {"courbi.ttf", "LiberationMono-BoldItalic.ttf"},
    };
    for (const auto &font : fonts) {
        const std::string path = zel::text::systemFontFor(font.name);
        ASSERT_FALSE(path.empty()) << font.name;
        if (fontsFolderHas(font.name))
            EXPECT_EQ(CompareStringOrdinal(wide(baseName(path)).c_str(), -1,
                                           wide(font.name).c_str(), -1, TRUE),
                      CSTR_EQUAL)
                << path;
        else
            EXPECT_EQ(baseName(path), font.standIn) << font.name;
        zel::DataFile file;
        std::string reason;
        // The limit is 64 MiB (64 << 20 = 67108864 bytes).
        ASSERT_TRUE(zel::readDataFile(path.c_str(), 64 << 20, file, reason))
            << path << ": " << reason;
        EXPECT_GT(file.size, 10000u);
    }
    // A file the registry lists by its full path, by its own name.
    const std::string mono = zel::text::systemFontFor("liberationmono-bold.ttf");
    // The name was asked for in lower case, but the path returned keeps the file's own capitals.
    EXPECT_EQ(baseName(mono), "LiberationMono-Bold.ttf");
    // A family by its name.
    EXPECT_EQ(baseName(zel::text::systemFontFor("Liberation Serif.ttf")),
              "LiberationSerif-Regular.ttf");
    const std::string sans = zel::text::systemSansFont();
    // Which font this is depends on the system, so the test only asks that there is one.
    EXPECT_FALSE(sans.empty());
}

TEST(FontLookup, ANameTheSystemLacksFindsNothing) {
    // Near matches must not count: "Liberation" is only the start of a family's name, and
    // "Narrowest" runs past one. The name with a folder is refused even where arial.ttf exists.
    for (const char *name : {"zel-no-such-font.ttf", "", "fonts\\arial.ttf", "Liberation.ttf",
                             "Liberation Sans Narrowest.ttf"})
        EXPECT_EQ(zel::text::systemFontFor(name), "") << name;
}

}  // namespace
