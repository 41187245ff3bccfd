// The clipboard between the program and other clients on a private X
// server: xclip pastes what the probe offers (large texts come in INCR
// pieces) and offers what the probe reads; selection_client leaves a paste
// half done, and as a CLIPBOARD owner that never completes its transfer it
// makes the probe's read fail in bounded time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "program_on_server.h"
#include "clipboard_text.h"
#include "run.h"

using namespace zeltest;

namespace {

std::string probe() {
    return std::string(ZEL_BINARY_DIR) + "/tests/clipboard_probe";
}
std::string selectionClient() {
    return std::string(ZEL_BINARY_DIR) + "/tests/selection_client";
}

std::string hashText(const std::string &text) {
    char hex[20];
    std::snprintf(hex, sizeof hex, "%016" PRIx64, textHash(text.data(), text.size()));
    return hex;
}

// Opens the probe's named pipe once the probe reads it, and closes it: the
// probe goes on. False when the probe never opens it.
bool releaseProbe(const std::string &fifo) {
    int descriptor = -1;
    waitUntil([&] { return (descriptor = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; });
    if (descriptor < 0) return false;
    close(descriptor);
    return true;
}

std::string paste(const XServer &server, const std::string &target, int &status) {
    return runOnDisplay(
        server, "timeout 60 xclip -o -selection clipboard -t " + target + " 2>/dev/null", &status);
}

}  // namespace

// The probe offers a text and then sits in a handler, out of its loop,
// while xclip pastes it; then it goes back to the loop and xclip pastes it
// again. A text above the server's largest request (16 MiB with big
// requests) goes in INCR pieces; the smaller ones in one property.
TEST(RealClipboard, AnotherClientPastesTheOfferWholeInAndOutOfTheLoop) {
    for (size_t bytes : {size_t(0), size_t(1000000), size_t(50000000)}) {
        SCOPED_TRACE("offer of " + std::to_string(bytes) + " bytes");
        const std::string text = clipboardText(bytes);
        ProgramOnServer run;
        RunOptions options;
        options.fifos = {"go"};
        options.arguments = {"offer", std::to_string(bytes), "go"};
        ASSERT_TRUE(run.startOnServer(probe(), options)) << "Xvfb or openbox did not start";
        ASSERT_TRUE(waitUntil([&] { return run.printed("offer 1"); })) << readFile(run.out);
        int status = -1;
        const std::string outOfLoop = paste(run.server, "UTF8_STRING", status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(outOfLoop.size(), text.size());
        EXPECT_TRUE(outOfLoop == text);
        ASSERT_TRUE(releaseProbe(run.running.result.dir + "/go"));
        ASSERT_TRUE(waitUntil([&] { return run.printed("looping"); })) << readFile(run.out);
        const std::string inLoop = paste(run.server, "UTF8_STRING", status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(inLoop.size(), text.size());
        EXPECT_TRUE(inLoop == text);
        if (bytes == 50000000) {
            // A requestor that leaves after the first piece: the rest of its
            // transfer meets a window that is gone, and the next paste is
            // served whole.
            runOnDisplay(run.server, selectionClient() + " leave", &status);
            EXPECT_EQ(status, 0);
            EXPECT_TRUE(paste(run.server, "UTF8_STRING", status) == text);
        }
        if (bytes == 1000000) {
            EXPECT_EQ(lines(paste(run.server, "TARGETS", status)),
                      (std::vector<std::string>{"TARGETS", "UTF8_STRING",
                                                "text/plain;charset=utf-8", "TEXT", "STRING"}));
            // STRING is Latin-1: the Cyrillic zhe and the euro sign are not.
            std::string latin1 = text;
            for (const char *wide : {"\xD0\xB6", "\xE2\x82\xAC"})
                for (size_t at = 0; (at = latin1.find(wide, at)) != std::string::npos; ++at)
                    latin1.replace(at, std::strlen(wide), "?");
            EXPECT_TRUE(paste(run.server, "STRING", status) == latin1);
        }
        runOnDisplay(run.server, "wmctrl -c 'Clip 1'");
        RunResult result = finishProgram(run.running);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, "");
    }
}

// xclip offers a file of 2 MiB, which it sends in INCR pieces of about
// 1 MiB; the probe reads its size and then the text whole.
TEST(RealClipboard, TheProgramReadsALargeOfferOfAnotherClient) {
    XServer server = startXServer(false);
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    const std::string text = clipboardText(size_t(2) << 20);
    RunOptions options;
    options.files = {{"offer.txt", text}};
    options.headless = false;
    options.trace = false;
    options.environment["DISPLAY"] = server.display;
    options.arguments = {"-selection", "clipboard", "-quiet", "offer.txt"};
    RunningProgram xclip = startProgram("/usr/bin/xclip", "", options);
    int status = -1;
    EXPECT_TRUE(waitUntil([&] {
        runOnDisplay(server, "xclip -o -selection clipboard -t TARGETS >/dev/null 2>&1", &status);
        return status == 0;
    }));
    options.arguments = {"paste"};
    RunResult reader = runProgram(probe(), "", options);
    stopProgram(xclip);
    stopXServer(server);
    EXPECT_EQ(reader.exitCode, 0);
    EXPECT_EQ(reader.err, "");
    const std::string size = std::to_string(text.size() + 1);
    EXPECT_EQ(lines(reader.out),
              (std::vector<std::string>{"paste " + size + " " + size + " " + hashText(text)}));
}

// An owner that never completes its transfer: the read fails with one line
// in bounded time, never a success with nothing.
TEST(RealClipboard, AReadThatCannotCompleteFailsWithOneLine) {
    struct Case {
        const char *mode, *why;
        double atMostSeconds;
    };
    const Case cases[] = {
        {"silent", "the clipboard's owner did not answer within 2 s", 10},
        {"stall", "the clipboard's owner stopped sending for 2 s", 10},
        {"die", "the clipboard's owner went before its text came whole", 10},
        {"huge", "the clipboard's text is larger than 256 MiB", 10},
    };
    XServer server = startXServer(false);
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        RunOptions options;
        options.headless = false;
        options.trace = false;
        options.environment["DISPLAY"] = server.display;
        options.arguments = {c.mode};
        RunningProgram owner = startProgram(selectionClient(), "", options);
        ASSERT_TRUE(
            waitUntil([&] { return readFile(owner.result.dir + "/stdout.txt") == "owning\n"; }));
        options.arguments = {"paste"};
        const auto start = std::chrono::steady_clock::now();
        RunResult reader = runProgram(probe(), "", options);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        stopProgram(owner);
        EXPECT_EQ(reader.exitCode, 0);
        EXPECT_EQ(lines(reader.out), (std::vector<std::string>{"paste 0"}));
        EXPECT_EQ(
            lines(reader.err),
            (std::vector<std::string>{std::string("zel: zelGetClipboardText failed: ") + c.why}));
        EXPECT_LT(seconds, c.atMostSeconds);
    }
    stopXServer(server);
}
