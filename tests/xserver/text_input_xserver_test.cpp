// Typed text and the clipboard at a real window: the text probe on a
// private X server under openbox. xdotool types characters beyond Latin-1
// (one of them bound to a spare keycode first) and dead-key sequences of a
// layout set with setxkbmap; a second probe reads what the first put on
// the clipboard, through the X selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run.h"
#include "program_on_server.h"

using namespace zeltest;

namespace {

std::string textProbe() { return std::string(ZEL_BINARY_DIR) + "/tests/text_probe"; }

// The probe on the server (started by START_SERVER).
struct TextRun : ProgramOnServer {
    void start(const std::vector<std::string> &arguments = {},
               const std::map<std::string, std::string> &environment = {}) {
        RunOptions options;
        options.arguments = arguments;
        options.environment = environment;
        // The input method turns dead keys into characters in a UTF-8 locale.
        options.environment["LC_ALL"] = "C.UTF-8";
        startProgramOnServer(textProbe(), options);
    }
    bool ready() const {
        return waitUntilManaged(server, "Text 1") &&
               waitUntil([&] { return focused() == "Text 1"; });
    }
};

#define START_SERVER(run)                                                   \
    do {                                                                    \
        (run).server = startXServer(true);                                  \
        ASSERT_FALSE((run).server.display.empty()) << "Xvfb did not start"; \
        ASSERT_GT((run).server.managerPid, 0) << "openbox did not start";   \
    } while (0)

}  // namespace

// On the French layout: the Latin-1 letter e acute (a key of its own)
// reaches the keyboard handler and the text handler; the Cyrillic zhe (on a
// spare keycode bound to it before the program starts) and the euro sign
// (AltGr+E) reach the text handler alone, as UTF-8. The recording of the
// session holds the text lines, and replayed headless it gives the program
// the same text.
//
// The zhe is bound beforehand because xdotool would otherwise bind a keycode
// to it for the moment of the keystroke only: a program that reads the key
// after the unbinding, as it may on a loaded machine, looks it up in the map
// as it is then and finds nothing on it.
TEST(RealText, TypedTextBeyondLatin1ReachesTheTextHandler) {
    TextRun run;
    START_SERVER(run);
    int status = -1;
    runOnDisplay(run.server, "setxkbmap fr", &status);
    ASSERT_EQ(status, 0) << "setxkbmap could not set the layout";
    std::string said =
        runOnDisplay(run.server, programPath("bind_keysym") + " Cyrillic_zhe 2>&1", &status);
    ASSERT_EQ(status, 0) << said;
    run.start({}, {{"ZEL_RECORD", "recorded.zel"}});
    ASSERT_TRUE(run.ready());
    runOnDisplay(run.server, "xdotool type --delay 100 '\xC3\xA9\xD0\xB6\xE2\x82\xAC'");
    ASSERT_TRUE(waitUntil([&] { return run.printed("text 1 \xE2\x82\xAC"); })) << readFile(run.out);
    runOnDisplay(run.server, "xdotool key --delay 100 Escape");  // a named key: no text
    runOnDisplay(run.server, "wmctrl -c 'Text 1'");
    RunResult result = finishProgram(run.running);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> typed = {"key 1 233 1", "text 1 \xC3\xA9", "key 1 233 2",
                                            "text 1 \xD0\xB6", "text 1 \xE2\x82\xAC"};
    EXPECT_EQ(run.lines(), typed);

    std::string recorded = readFile(result.dir + "/recorded.zel");
    for (const char *line : {"text 1 \"\xC3\xA9\"", "text 1 \"\xD0\xB6\"", "text 1 \"\xE2\x82\xAC\""})
        EXPECT_NE(recorded.find(std::string("\n") + line + "\n"), std::string::npos)
            << line << " not in\n" << recorded;
    RunResult replay = runProgram(textProbe(), recorded);
    EXPECT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(lines(replay.out), typed);
}

// A dead key of the US international layout, then a letter: the input
// method composes them into one character, which reaches the text handler
// alone.
TEST(RealText, DeadKeyComposesThroughTheInputMethod) {
    TextRun run;
    START_SERVER(run);
    int status = -1;
    runOnDisplay(run.server, "setxkbmap -layout us -variant intl", &status);
    ASSERT_EQ(status, 0) << "setxkbmap could not set the layout";
    run.start();
    ASSERT_TRUE(run.ready());
    runOnDisplay(run.server, "xdotool key --delay 100 dead_acute e");
    ASSERT_TRUE(waitUntil([&] { return run.printed("text 1 \xC3\xA9"); })) << readFile(run.out);
    runOnDisplay(run.server, "wmctrl -c 'Text 1'");
    RunResult result = finishProgram(run.running);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> texts;
    for (const std::string &line : run.lines())
        if (line.rfind("text ", 0) == 0) texts.push_back(line);
    EXPECT_EQ(texts, (std::vector<std::string>{"text 1 \xC3\xA9"})) << readFile(run.out);
    // The input method takes the dead key and the letter: the keyboard
    // handler hears neither, nor the composed character, Latin-1 as it is.
    EXPECT_EQ(run.lines(), texts) << readFile(run.out);
}

// One probe puts text on the clipboard and keeps running (it owns the X
// selection); a second probe on the same server reads it.
TEST(RealText, ClipboardTextReachesAnotherProgram) {
    TextRun owner;
    START_SERVER(owner);
    const std::string text = "\xD0\xB6\xE2\x82\xAC from the owner";
    owner.start({"copy", text});
    ASSERT_TRUE(waitUntil([&] { return owner.printed("copied"); })) << readFile(owner.out);
    RunOptions options;
    options.headless = false;
    options.trace = false;
    options.arguments = {"paste"};
    options.environment["DISPLAY"] = owner.server.display;
    RunResult reader = runProgram(textProbe(), "", options);
    ASSERT_EQ(reader.exitCode, 0) << reader.err;
    EXPECT_EQ(lines(reader.out),
              (std::vector<std::string>{"paste " + std::to_string(text.size() + 1) +
                                        " \xD0\xB6\xE2\x82\xAC f | " + text}));
}
