// The environment on Windows: the variables the library reads reach it in
// UTF-8 whatever the code page, so a script, trace or recording with a
// name the ANSI code page lacks (Cyrillic) or has as a byte that is not
// UTF-8 (é in 1252) is the file the user named.
#include "os/environment.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "windows_files.h"
#include "zel.h"

using namespace zeltest;

namespace {

// The bytes of a file, whoever else holds it.
std::string contentsShared(const std::string &path) {
    return contents(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
}

// Lines without their ends: "\n" in the library's files, CR LF on the console.
std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    if (start < text.size()) out.push_back(text.substr(start));
    for (std::string &line : out)
        if (!line.empty() && line.back() == '\r') line.pop_back();
    return out;
}

// The value the OS layer reads for what SetEnvironmentVariableW set.
std::string readBack(const wchar_t *value) {
    EXPECT_TRUE(SetEnvironmentVariableW(L"ZEL_ENVIRONMENT_TEST", value));
    const std::string read = zel::os::environment("ZEL_ENVIRONMENT_TEST");
    SetEnvironmentVariableW(L"ZEL_ENVIRONMENT_TEST", nullptr);
    return read;
}

TEST(OsEnvironment, ValuesArriveInUtf8WhateverTheCodePage) {
    const struct {
        const wchar_t *value;
        std::string utf8;
    } cases[] = {
        {L"plain.zel", "plain.zel"},
        {L"\u0441\u0446\u0435\u043d\u0430\u0440\u0438\u0439.zel", u8"сценарий.zel"},
        {L"\u00e9.zel", u8"é.zel"},
        {L"\u65e5\u672c\\\U0001F600.txt", u8"日本\\😀.txt"},
        // A lone surrogate, which no UTF-8 holds, in a form the path calls refuse.
        {L"a\xd800z", "a\xed\xa0\x80z"},
        {L"", ""},
        {nullptr, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readBack(c.value), c.utf8) << (c.value ? narrow(c.value) : "unset");
    // Longer than the first read's room.
    const std::wstring longValue(5000, L'\u0436');
    std::string expected;
    for (int i = 0; i < 5000; ++i) expected += u8"ж";
    EXPECT_TRUE(readBack(longValue.c_str()) == expected);
    EXPECT_EQ(zel::os::environment("ZEL_NO_SUCH_VARIABLE"), "");
}

// The library's harness in a process of its own, as a user starts a
// program: the variables come from its parent, set as UTF-16.
class HarnessEnvironment : public ::testing::Test {
   protected:
    void SetUp() override {
        wchar_t temporary[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
        ASSERT_GT(length, 0u);
        directory_ = narrow(std::wstring(temporary, length)) + u8"zel-окружение-" +
                     std::to_string(GetCurrentProcessId()) + "\\";
        ASSERT_TRUE(CreateDirectoryW(wide(directory_).c_str(), nullptr)) << directory_;
    }
    void TearDown() override {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW(wide(directory_ + "*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do DeleteFileW(wide(directory_ + narrow(found.cFileName)).c_str());
            while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(wide(directory_).c_str());
    }

    // Runs HarnessEnvironmentChild with these variables; its exit status,
    // and what it wrote on standard error in `err`.
    DWORD runChild(const std::vector<std::pair<std::wstring, std::wstring>> &variables,
                   std::string &err) {
        const std::string errPath = directory_ + "stderr.txt";
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        HANDLE errFile = CreateFileW(wide(errPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                     &inherit, CREATE_ALWAYS, 0, nullptr);
        EXPECT_NE(errFile, INVALID_HANDLE_VALUE);
        for (const auto &v : variables) SetEnvironmentVariableW(v.first.c_str(), v.second.c_str());
        SetEnvironmentVariableW(L"ZEL_HARNESS_CHILD", L"1");
        wchar_t self[MAX_PATH];
        EXPECT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
        std::wstring line =
            L"\"" + std::wstring(self) + L"\" --gtest_filter=HarnessEnvironmentChild.RunsAFrame";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = errFile;  // gtest's report, kept apart from the library's lines
        startup.hStdError = errFile;
        PROCESS_INFORMATION child = {};
        const BOOL started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr,
                                            nullptr, &startup, &child);
        for (const auto &v : variables) SetEnvironmentVariableW(v.first.c_str(), nullptr);
        SetEnvironmentVariableW(L"ZEL_HARNESS_CHILD", nullptr);
        CloseHandle(errFile);
        EXPECT_TRUE(started);
        if (!started) return ~DWORD(0);
        EXPECT_EQ(WaitForSingleObject(child.hProcess, 120000), WAIT_OBJECT_0);
        DWORD status = ~DWORD(0);
        GetExitCodeProcess(child.hProcess, &status);
        CloseHandle(child.hProcess);
        CloseHandle(child.hThread);
        // The library's lines, without gtest's (which start with "[" or are blank).
        err.clear();
        for (const std::string &l : lines(contentsShared(errPath)))
            if (l.rfind("zel:", 0) == 0) err += l + "\n";
        return status;
    }

    std::string directory_;
};

void display(ZelContext context, int32_t window) {
    glClearColor(1.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    zelSwapWindowBuffers(context, window);
}

void create(ZelContext context, int32_t window, int32_t flag) {
    if (flag == 0) zelDestroyWindow(context, window);
}

// Run by the tests below, in a process of their making: one window, one
// frame, as the script plays it.
TEST(HarnessEnvironmentChild, RunsAFrame) {
    if (!_wgetenv(L"ZEL_HARNESS_CHILD")) GTEST_SKIP() << "only run by HarnessEnvironment";
    ZelContext context = 0;
    ASSERT_EQ(zelInitContext(&context), 1);
    ASSERT_EQ(zelCreateWindowEx(context, "env", 0, 0, 32, 24), 1);
    zelCreateCallback(context, create);
    zelDisplayCallback(context, display);
    zelMainLoop(context);
    zelFreeContext(&context);
}

// The pixels of a PNG file with a name of any kind (libpng's own open takes
// the code page's names).
std::vector<unsigned char> pngPixels(const std::string &path, int &width, int &height) {
    const std::string bytes = contentsShared(path);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    std::vector<unsigned char> pixels;
    width = height = 0;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return pixels;
    image.format = PNG_FORMAT_RGB;
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    width = int(image.width);
    height = int(image.height);
    return pixels;
}

TEST_F(HarnessEnvironment, TheScriptTraceAndRecordingTakeNamesTheCodePageLacks) {
    const std::string script = directory_ + u8"сценарий-é.zel", trace = directory_ + u8"трасса.txt",
                      record = directory_ + u8"запись-é.zel", shot = directory_ + u8"снимок.png";
    put(script, "frames 1\ncapture 1 \"" + shot + "\"\n");
    std::string err;
    const DWORD status = runChild({{L"ZEL_HEADLESS", L"1"},
                                   {L"ZEL_SCRIPT", wide(script)},
                                   {L"ZEL_TRACE", wide(trace)},
                                   {L"ZEL_RECORD", wide(record)}},
                                  err);
    EXPECT_EQ(status, 0u) << err;
    EXPECT_EQ(err, "");
    // The trace holds the calls and the handlers' lines.
    const std::vector<std::string> traced = lines(contentsShared(trace));
    ASSERT_GE(traced.size(), 2u) << contentsShared(trace);
    EXPECT_EQ(traced[0], "zelInitContext");
    EXPECT_EQ(traced[1], "zelCreateWindowEx 1 \"env\" 0 0 32 24");
    EXPECT_NE(std::find(traced.begin(), traced.end(), "handler display 1"), traced.end());
    EXPECT_EQ(lines(contentsShared(record)).at(0), "# input recorded by the Zel library");
    // The script played: its capture is the frame drawn.
    int width = 0, height = 0;
    const std::vector<unsigned char> pixels = pngPixels(shot, width, height);
    ASSERT_EQ(width, 32);
    ASSERT_EQ(height, 24);
    for (size_t at = 0; at < pixels.size(); at += 3)
        ASSERT_EQ((std::vector<int>{pixels[at], pixels[at + 1], pixels[at + 2]}),
                  (std::vector<int>{255, 255, 0}))
            << "pixel " << at / 3;
}

TEST_F(HarnessEnvironment, ANameThatIsNoFileIsSaidWithTheNameAsGiven) {
    // The script's name reaches the library whole, so the reason is the
    // file's, not the name's.
    const std::string script = directory_ + u8"нет.zel";
    std::string err;
    const DWORD status = runChild({{L"ZEL_HEADLESS", L"1"}, {L"ZEL_SCRIPT", wide(script)}}, err);
    EXPECT_EQ(status, 2u);
    EXPECT_EQ(err, "zel: script " + script + ": no such file\n");
}

}  // namespace
