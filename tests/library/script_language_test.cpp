// The script language on bytes alone: what a line may hold, the bounds of
// its numbers, quoting, and the key lines the recorder writes reading back
// to the same keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/script_language.h"
#include "zel.h"

using namespace zel;
using namespace zel::harness;

namespace {

// "" when the script parses, else "line N: message: text".
std::string parseOutcome(const std::string &text, Script &script) {
    // A failure is folded into one string, so a test compares line number, message and offending
    // text in a single check. On success the parsed commands stay in the caller's script for
    // further checks.
    ScriptError error;
    if (parseScript(text, script, error)) return "";
    return "line " + std::to_string(error.line) + ": " + error.message + ": " + error.text;
}

// For tests that only care about the verdict; the parsed script is dropped on return.
std::string parseOutcome(const std::string &text) {
    Script script;
    return parseOutcome(text, script);
}

}  // namespace

// An empty verb list asks for more than a clean parse: the text must also leave no command behind.
// The lone carriage return covers a blank last line with no newline after it.
TEST(ScriptLanguage, EveryWhitespaceSeparatesWordsAndBlankLinesKeepNothing) {
    struct Case {
        const char *text;
        std::vector<Verb> verbs;
    } cases[] = {
        {"\f\n", {}},
        {"\v\n", {}},
        {"\r\n", {}},
        {"\r", {}},
        {" \t\f\v\r \n\n", {}},
        {"\f# a comment after a form feed\n", {}},
        {"frames\f1\n", {Verb::Frames}},
        {"\vclose 1\r\n", {Verb::Close}},
        {"move 1\v2\r3\n", {Verb::Move}},
    };
    // Only the verbs are compared here, so a case shows that a line was recognised but not how its
    // arguments were split; the parse after the loop checks that.
    for (const Case &c : cases) {
        Script script;
        ASSERT_EQ(parseOutcome(c.text, script), "") << testing::PrintToString(c.text);
        std::vector<Verb> verbs;
        for (const Command &command : script.commands) verbs.push_back(command.verb);
        EXPECT_EQ(verbs, c.verbs) << testing::PrintToString(c.text);
    }
    // Had the vertical tab or the carriage return not separated words, 2 and 3 would not arrive as
    // numbers of their own. Index 0 holds the window, so the coordinates start at index 1.
    Script script;
    ASSERT_EQ(parseOutcome("move 1\v2\r3\n", script), "");
    EXPECT_EQ(script.commands[0].numbers[1], 2);
    EXPECT_EQ(script.commands[0].numbers[2], 3);
}

TEST(ScriptLanguage, BlankAndCommentLinesHoldNoRecord) {
    // The text is 200000 empty lines, then 1000 rounds of two lines each, a comment and a lone
    // form feed, and last the one line that holds a command.
    std::string text(200000, '\n');
    for (int i = 0; i < 1000; ++i) text += "# a comment\n\f\n";
    text += "close 1\n";
    Script script;
    ASSERT_EQ(parseOutcome(text, script), "");
    ASSERT_EQ(script.commands.size(), 1u);
    // The size alone would not show storage set aside for skipped lines: one slot reserved per
    // line would still give size 1, but a capacity above 200000.
    EXPECT_EQ(script.commands.capacity(), 1u);
    // Skipped lines still count towards the line number: 200000 + 2 * 1000 + 1 = 202001.
    EXPECT_EQ(script.commands[0].line, 202001u);
}

TEST(ScriptLanguage, NumbersOutsideTheirBoundsAreRefusedWithTheLine) {
    // Limits are tried from both sides where it matters, such as 60000 and 60001 for wait, so a
    // bound that is off by one shows up. The outcome holds the message alone; the loop below adds
    // the line number and the text.
    struct Case {
        const char *line;
        const char *outcome;  // "" when the line is sound
    } cases[] = {
        {"wheel 1 -2147483648 5 5", "the wheel steps must be from -100 to 100"},
        {"wheel 1 101 5 5", "the wheel steps must be from -100 to 100"},
        {"wheel 1 -100 5 5", ""},
        {"wheel 1 100 -2147483648 2147483647", ""},
        {"move 1 2147483648 0", "the number must be from -2147483648 to 2147483647"},
        {"move 1 99999999999999999999 0", "the number must be from -2147483648 to 2147483647"},
        {"move 0 1 1", "the window must be from 1 to 2147483647"},
        {"close -1", "the window must be from 1 to 2147483647"},
        {"frames 100000", ""},
        {"frames 100001", "the frame count must be from 0 to 100000"},
        {"frames -1", "the frame count must be from 0 to 100000"},
        {"wait 60000", ""},
        {"wait 60001", "the wait must be from 0 to 60000"},
        {"wait 1e3", "expects one time in milliseconds"},
        {"resize 1 16384 1", ""},
        {"resize 1 16385 10", "the width must be from 1 to 16384"},
        {"resize 1 10 0", "the height must be from 1 to 16384"},
        {"mouse 33", "the button count must be from 0 to 32"},
        {"mouse 32 wheel", ""},
        {"call click 1 -2147483648 2147483647 -2147483648 2147483647", ""},
        {"call reshape 1 0 2147483648", "the number must be from -2147483648 to 2147483647"},
        {"call timer -2147483648", ""},
        {"call reshape 1 0", "wrong arguments for this handler"},
        {"press 1 left 5 x", "expects a window, a button and x y"},
        {"press 1 thumb 5 5", "the button is one of left, middle, right"},
        {"key 1 a sideways", "the key state is one of down, up, repeat"},
        {"key 1 Hyper_Q down", "unknown key name 'Hyper_Q'"},
        {"focus 1 in", ""},
        {"focus 1 sideways", "expects a window and in or out"},
        {"focus 0 out", "the window must be from 1 to 2147483647"},
        {"focus 1", "expects a window and in or out"},
        {"pointer 1 leave", ""},
        {"pointer 1 in", "expects a window and enter or leave"},
        {"call focus 1 -2147483648", ""},
        {"call entry 1", "wrong arguments for this handler"},
        {"call", "expects a handler kind"},
        {"call wave 1", "unknown handler kind 'wave'"},
        {"fly 1 2", "unknown verb 'fly'"},
        {"menu 1 \"open", "unterminated quotation"},
        {"menu 1 \"a\"b", "text after a closing quotation mark"},
        {"text 1 \"\"", "expects a window and a quoted text"},
        {"text 1", "expects a window and a quoted text"},
        {"text 1 \"\xFF\"", "the text is not UTF-8"},
        {"text 1 \"\xC3\"", "the text is not UTF-8"},
        {"text 1 \"\xED\xA0\x80\"", "the text is not UTF-8"},  // a surrogate
        {"text 1 \"\xD0\xB6\xE2\x82\xAC\"", ""},
        {"drop 1 \"\"", "expects a window and a quoted path"},
        {"drop 0 a.png", "the window must be from 1 to 2147483647"},
        {"drop 1 \"\xFF.png\"", ""},  // a path is bytes, not necessarily UTF-8
        {"clipboard \"\"", ""},
        {"clipboard", "expects one quoted text"},
        {"clipboard \"\xC0\xAF\"", "the text is not UTF-8"},  // overlong
    };
    for (const Case &c : cases) {
        std::string expected = *c.outcome ? std::string("line 2: ") + c.outcome + ": " + c.line : "";
        EXPECT_EQ(parseOutcome(std::string("# bounds\n") + c.line + "\n"), expected);
    }
}

TEST(ScriptLanguage, QuotedWordsTakeEscapedQuotesAndBackslashes) {
    // The lines are raw strings, so the parser sees each backslash and quote exactly as typed
    // here, while the expected words use ordinary C++ escapes.
    struct Case {
        const char *line;
        const char *word;
    } cases[] = {
        {R"(menu 1 "Options/Smooth Shading")", "Options/Smooth Shading"},
        {R"(menu 1 "say \"hi\"")", "say \"hi\""},
        {R"(menu 1 "a\\b")", "a\\b"},
        {R"(menu 1 "c:\dir")", "c:\\dir"},  // a backslash before anything else is itself
        {R"(capture 1 "")", ""},
        {R"(capture 1 a"b.png)", "a\"b.png"},  // quotes inside a bare word are plain
    };
    for (const Case &c : cases) {
        Script script;
        ASSERT_EQ(parseOutcome(std::string(c.line) + "\n", script), "") << c.line;
        ASSERT_EQ(script.commands.size(), 1u);
        // The word is an index into the script's word list. It has to be checked before the cast
        // below, which would turn a negative index into a huge one. The empty quoted word must
        // have an index as well.
        ASSERT_GE(script.commands[0].word, 0);
        EXPECT_EQ(script.words[size_t(script.commands[0].word)], c.word) << c.line;
    }
}

// What the recorder writes for a key reads back as the same key, for every
// printable Latin-1 character, every named key and every state.
TEST(ScriptLanguage, RecordedKeyLinesReadBackAsTheSameKeys) {
    // Keys come in two kinds, those that carry a character and those known by a system key and a
    // state code; both go through the same round trip below.
    std::vector<KeyEvent> keys;
    // The range without the gap gives 95 characters from 32 to 126 and 96 from 160 to 255, which
    // is the 191 expected below.
    for (int c = 32; c <= 255; ++c) {
        if (c >= 127 && c < 160) continue;  // control characters: no key line
        KeyEvent key;
        key.character = c;
        keys.push_back(key);
    }
    // Every system key from 1 to 255 is tried with each of the seven state codes, and a pair that
    // has no name is passed over, since it has no named key line to read back.
    for (int systemKey = 1; systemKey <= 255; ++systemKey) {
        for (int code : {0, ZEL_KEYSTATE_LSHIFT, ZEL_KEYSTATE_RSHIFT, ZEL_KEYSTATE_LCONTROL,
                         ZEL_KEYSTATE_RCONTROL, ZEL_KEYSTATE_LCOMMAND, ZEL_KEYSTATE_RCOMMAND}) {
            if (!keyNameFor(systemKey, code)) continue;
            KeyEvent key;
            key.systemKey = systemKey;
            key.keyStateCode = code;
            keys.push_back(key);
        }
    }
    // The count keeps the round trip honest: if names vanished from the table, the loop above
    // would collect fewer keys and the checks below would still pass on what was left.
    EXPECT_EQ(keys.size(), 191u + 43u);  // 191 printable characters, 43 named keys
    // Each key is taken by copy because the inner loop overwrites its pressed and repeat flags.
    for (KeyEvent key : keys) {
        // State 0 is up, 1 is down and 2 is a repeat, which counts as pressed too. With 234 keys
        // this makes 702 lines.
        for (int state = 0; state < 3; ++state) {
            key.pressed = state != 0;
            key.repeat = state == 2;
            const std::string line = keyLine(3, key);
            ASSERT_FALSE(line.empty()) << key.character << " " << key.systemKey;
            Script script;
            ASSERT_EQ(parseOutcome("# recorded\n" + line + "\n", script), "") << line;
            ASSERT_EQ(script.commands.size(), 1u) << line;
            const Command &command = script.commands[0];
            EXPECT_EQ(command.verb, Verb::Key) << line;
            EXPECT_EQ(command.numbers[0], 3) << line;
            // Decoding goes through the library's own conversion from a command, so the two
            // directions are held against each other field by field.
            KeyEvent back = keyEvent(command);
            EXPECT_EQ(back.character, key.character) << line;
            EXPECT_EQ(back.systemKey, key.systemKey) << line;
            EXPECT_EQ(back.keyStateCode, key.keyStateCode) << line;
            EXPECT_EQ(back.pressed, key.pressed) << line;
            EXPECT_EQ(back.repeat, key.repeat) << line;
        }
    }
    // The quote is the one character that would end its own quoted word, so the exact text is
    // pinned down here and not only the round trip. No state is set: a fresh KeyEvent is written
    // as down.
    KeyEvent quote;
    quote.character = '"';
    EXPECT_EQ(keyLine(1, quote), R"(key 1 "\"" down)");
    // 0x85 is 133, inside the range the loop above leaves out; for such a character the writer
    // returns an empty line.
    KeyEvent control;
    control.character = 0x85;
    EXPECT_EQ(keyLine(1, control), "");
}

// Gamepad lines: each form, the names of buttons and axes, the ranges of
// sticks and triggers, and the bound on the pads a script attaches.
TEST(ScriptLanguage, GamepadLinesNameButtonsAxesAndBoundedPads) {
    // Several malformed forms share this one message, whether a word is missing, surplus or not
    // known as an action.
    const char *usage = "expects attach, or a pad and detach, button NAME down|up or axis NAME VALUE";
    struct Case {
        const char *line;
        const char *outcome;
    } cases[] = {
        {"gamepad 1 button a down", ""},
        {"gamepad 16 button touchpad up", ""},
        {"gamepad 1 button A down", "unknown gamepad button 'A'"},
        {"gamepad 1 button a pressed", "the button state is one of down, up"},
        {"gamepad 1 axis leftx -32768", ""},
        {"gamepad 1 axis righty 32768", "a stick's position must be from -32768 to 32767"},
        {"gamepad 1 axis lefttrigger -1", "a trigger's position must be from 0 to 32767"},
        {"gamepad 1 axis righttrigger 32767", ""},
        {"gamepad 1 axis wheel 3", "unknown gamepad axis 'wheel'"},
        {"gamepad 0 detach", "the pad must be from 1 to 16"},
        {"gamepad 17 detach", "the pad must be from 1 to 16"},
        {"gamepad 1 detach now", usage},
        {"gamepad attach 2", usage},
        {"gamepad", usage},
        {"gamepad 1 jump", usage},
        {"delta 1 -2147483648 2147483647", ""},
        {"delta 1 5", "expects a window and dx dy"},
        {"call gamepad 1 3 0 1", ""},
        {"call delta 1 4 -4", ""},
    };
    for (const Case &c : cases) {
        std::string expected = *c.outcome ? std::string("line 2: ") + c.outcome + ": " + c.line : "";
        EXPECT_EQ(parseOutcome(std::string("gamepad attach\n") + c.line + "\n"), expected);
    }
    Script script;
    ASSERT_EQ(parseOutcome("gamepad attach\ngamepad 1 axis lefttrigger 900\n", script), "");
    ASSERT_EQ(script.commands.size(), 2u);
    // The numbers of a pad command are, in order, the pad, the kind of action, the button or axis
    // code and the value. The pointer refers into the script, so it must not be used after the
    // script is parsed into again below.
    const int32_t *n = script.commands[1].numbers;
    EXPECT_EQ(std::vector<int32_t>(n, n + 4),
              (std::vector<int32_t>{1, kPadAxis, ZEL_GAMEPAD_AXIS_LEFT_TRIGGER, 900}));
    // The limit counts attach lines over the whole script, so the error falls on the seventeenth
    // line and not on the script as a whole.
    std::string sixteen, seventeen;
    for (int i = 0; i < 16; ++i) sixteen += "gamepad attach\n";
    seventeen = sixteen + "gamepad attach\n";
    EXPECT_EQ(parseOutcome(sixteen), "");
    EXPECT_EQ(parseOutcome(seventeen), "line 17: a script attaches at most 16 pads: gamepad attach");
    // Every code has a name that reads back to it.
    for (int b = 0; b < ZEL_GAMEPAD_BUTTON_COUNT; ++b) {
        // The same script is parsed into on each pass, and index 1 is the line just read only if
        // parsing starts the command list afresh. A code without a name would put a null pointer
        // into the string concatenation.
        ASSERT_EQ(parseOutcome(std::string("gamepad attach\ngamepad 1 button ") +
                                   gamepadButtonName(b) + " down\n",
                               script),
                  "");
        EXPECT_EQ(script.commands[1].numbers[2], b);
    }
    for (int a = 0; a < ZEL_GAMEPAD_AXIS_COUNT; ++a) {
        ASSERT_EQ(parseOutcome(std::string("gamepad attach\ngamepad 1 axis ") + gamepadAxisName(a) +
                                   " 1\n",
                               script),
                  "");
        EXPECT_EQ(script.commands[1].numbers[2], a);
    }
    // A code out of range gives null and not some placeholder name; one past the end is tried for
    // buttons and one below zero for axes.
    EXPECT_EQ(gamepadButtonName(ZEL_GAMEPAD_BUTTON_COUNT), nullptr);
    EXPECT_EQ(gamepadAxisName(-1), nullptr);
}

// A recorded text or drop line reads back as the same word, whatever
// quotes and backslashes it holds; one with a line break cannot be written.
TEST(ScriptLanguage, RecordedTextAndDropLinesReadBackAsTheSameWord) {
    // The backslash followed by a quote is the hardest word: if only the quote were escaped, the
    // line would hold two backslashes and a quote, which reads as one backslash and the end of the
    // word. The final carriage return must survive although it separates words outside quotation
    // marks.
    for (const std::string word : {"plain", "a \"quoted\" word", "back\\slash\\", "\\\"",
                                   "\xD0\xB6\xE2\x82\xAC", "tab\there", "cr\r"}) {
        SCOPED_TRACE(word);
        for (const char *verb : {"text", "drop"}) {
            // The writer leaves off the line's end, so the newline is added for the parse.
            const std::string line = wordLine(verb, 2, word);
            Script script;
            ASSERT_EQ(parseOutcome(line + "\n", script), "") << line;
            ASSERT_EQ(script.commands.size(), 1u);
            EXPECT_EQ(script.commands[0].numbers[0], 2);
            EXPECT_EQ(script.words[size_t(script.commands[0].word)], word);
        }
    }
    // A newline would end the script line in the middle of the word, so the writer returns an
    // empty string.
    EXPECT_EQ(wordLine("text", 1, "two\nlines"), "");
}
