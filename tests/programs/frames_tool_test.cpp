// zel-frames as a user runs it: baselines written by `update`, frames
// compared by `check` with its lines and exit status, the pictures of a
// difference, and the runs that cannot be tested.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "run.h"

namespace fs = std::filesystem;
using namespace zeltest;

namespace {

// ZEL_BINARY_DIR has to be a string literal that the build defines. The tool is run from the build
// tree, so it must be built before these tests start.
const std::string kTool = std::string(ZEL_BINARY_DIR) + "/zel/zel-frames";

// Two frames of the template: its first frame, and one after a resize.
const char *kScript =
    "frames 1\n"
    "capture 1 first.png\n"
    "resize 1 120 80\n"
    "frames 1\n"
    "capture 1 \"small.png\"\n";

// The scratch directory of one test, with the script, the baselines and the work directory under
// it. The members after `dir` are initialised from it, so it must stay declared first.
struct Frames {
    // The process id keeps test processes that run side by side apart. Within one process every
    // Frames gets the same path, so two must not be alive at once: the first destroyed would
    // delete the other's files.
    std::string dir = fs::temp_directory_path() / ("zel-frames-test." + std::to_string(getpid()));
    std::string script = dir + "/scene.zel";
    std::string baselines = dir + "/baselines";
    std::string workdir = dir + "/work";
    Frames() {
        // This also makes `dir`, the parent, which the script written next needs. The baselines
        // directory is not made here; the first `update` has to cope without it.
        fs::create_directories(workdir);
        writeFile(script, kScript);
    }
    // Runs as well when a failed ASSERT leaves the test early, so nothing stays behind in the
    // temporary directory.
    ~Frames() { fs::remove_all(dir); }
    // Runs the tool with `arguments` (the command, options...) and then
    // `-- PROGRAM...`.
    RunResult tool(std::vector<std::string> arguments,
                   std::vector<std::string> program = {programPath("template")}) const {
        // Headless mode and tracing are switched off for the tool's own run, because the tool
        // decides how its program runs: the ZEL_HEADLESS cases below expect 1 by default and no
        // value at all with --display.
        RunOptions options;
        options.headless = false;
        options.trace = false;
        // Everything behind `--` belongs to the program, so an argument such as the `-c` of
        // /bin/sh is not taken for an option of the tool.
        arguments.push_back("--");
        arguments.insert(arguments.end(), program.begin(), program.end());
        options.arguments = arguments;
        // The runner's own script stays empty, since the scene reaches the tool through --script.
        return runProgram(kTool, "", options);
    }
    RunResult update() const {
        return tool({"update", "--script", script, "--baselines", baselines});
    }
    // `extra` lands behind the fixed options and before the `--` that tool() appends, so it is
    // read as options of `check`. The work directory is named so that the tests can look for the
    // pictures there.
    RunResult check(std::vector<std::string> extra = {}) const {
        std::vector<std::string> arguments = {"check", "--script", script, "--baselines",
                                              baselines, "--workdir", workdir};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return tool(arguments);
    }
};

// Rewrites a baseline with a block of pixels changed, through ImageMagick.
void paintBaseline(const std::string &path, const std::string &draw) {
    // The result goes to a second file that replaces the baseline only if convert succeeded. Both
    // arguments stand in single quotes for the shell, so neither may contain one.
    std::string command = "convert '" + path + "' -fill '#ff00ff' -draw '" + draw + "' '" +
                          path + ".new.png' && mv '" + path + ".new.png' '" + path + "'";
    // A failed ASSERT returns from this helper only; the calling test carries on with the baseline
    // unpainted.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(FramesTool, UpdateWritesEachFrameAndCheckFindsThemTheSame) {
    Frames frames;
    RunResult update = frames.update();
    ASSERT_EQ(update.exitCode, 0) << update.err;
    // The lines come in the order of the script's captures, and the name quoted in the script
    // appears without its quotes.
    EXPECT_EQ(lines(update.out),
              (std::vector<std::string>{"first.png: written to " + frames.baselines + "/first.png",
                                        "small.png: written to " + frames.baselines + "/small.png"}));
    Picture first = loadPng(frames.baselines + "/first.png");
    Picture small = loadPng(frames.baselines + "/small.png");
    EXPECT_EQ(first.width, 250);  // the template's client size
    EXPECT_EQ(first.height, 300);
    EXPECT_EQ(small.width, 120);
    EXPECT_EQ(small.height, 80);
    // The same program and script give the same bytes.
    std::string bytes = readFile(frames.baselines + "/first.png");
    ASSERT_EQ(frames.update().exitCode, 0);
    EXPECT_EQ(readFile(frames.baselines + "/first.png"), bytes);

    RunResult check = frames.check();
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(lines(check.out), (std::vector<std::string>{"first.png: same", "small.png: same"}));
    EXPECT_FALSE(fileExists(frames.workdir + "/first.actual.png"));
}

TEST(FramesTool, ADifferenceIsCountedShownAndLimitedByTheOptions) {
    Frames frames;
    ASSERT_EQ(frames.update().exitCode, 0);
    // 10 x 10 pixels of the first frame turned magenta; the template's
    // background there is black, so the largest difference is 255.
    paintBaseline(frames.baselines + "/first.png", "rectangle 0,0 9,9");

    // Both limits are inclusive. With 100 pixels changed by 255, a maximum of 99 fails and 100
    // passes with the counts still shown. At a tolerance of 255 no pixel counts as different, so
    // the line is the plain "same".
    struct Case {
        std::vector<std::string> options;
        int status;
        std::string firstLine;
    } cases[] = {
        {{}, 1, "first.png: 100 pixels differ, largest difference 255"},
        {{"--max-pixels", "99"}, 1, "first.png: 100 pixels differ, largest difference 255"},
        {{"--max-pixels", "100"}, 0,
         "first.png: same within the limits (100 pixels differ, largest difference 255)"},
        {{"--tolerance", "255"}, 0, "first.png: same"},
    };
    // The cases share one work directory and their order matters: the first two leave pictures of
    // the difference there, and the later two expect no diff picture, so a passing check must also
    // clear away an older one.
    for (const Case &c : cases) {
        RunResult check = frames.check(c.options);
        SCOPED_TRACE(::testing::PrintToString(c.options));
        EXPECT_EQ(check.exitCode, c.status) << check.err;
        std::vector<std::string> out = lines(check.out);
        ASSERT_GE(out.size(), 2u) << check.out;
        EXPECT_EQ(out[0], c.firstLine);
        EXPECT_EQ(out[1], "small.png: same");
        if (c.status == 1) {
            ASSERT_EQ(out.size(), 3u);
            EXPECT_EQ(out[2], "the frames that differ are in " + frames.workdir +
                                  " (NAME.actual.png, NAME.diff.png)");
            // The actual frame is what the program drew; the diff marks the
            // block in red and dims the rest.
            Picture actual = loadPng(frames.workdir + "/first.actual.png");
            Picture diff = loadPng(frames.workdir + "/first.diff.png");
            ASSERT_TRUE(actual.valid() && diff.valid());
            EXPECT_EQ(actual.at(5, 5).r, 0);
            // The painted block covers 0 to 9 in both directions, so (5, 5) lies inside it and
            // (20, 5) outside.
            Rgb marked = diff.at(5, 5), outside = diff.at(20, 5);
            EXPECT_EQ(marked.r, 255);
            EXPECT_EQ(marked.g, 0);
            // Dimmed means a quarter of the actual value, rounded down: 203 would become 50.
            EXPECT_EQ(outside.r, actual.at(20, 5).r / 4);
            EXPECT_FALSE(fileExists(frames.workdir + "/small.diff.png"));
        } else {
            EXPECT_FALSE(fileExists(frames.workdir + "/first.diff.png"));
        }
    }
}

// Both faults are ordinary failures with status 1, not the status 2 of a run that cannot be
// tested. The missing first baseline does not stop the check from reporting the second frame.
TEST(FramesTool, MissingOrOtherSizedBaselinesFailTheCheck) {
    Frames frames;
    ASSERT_EQ(frames.update().exitCode, 0);
    fs::remove(frames.baselines + "/first.png");
    ASSERT_EQ(std::system(("convert -size 7x5 xc:black '" + frames.baselines + "/small.png'").c_str()), 0);
    RunResult check = frames.check();
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(lines(check.out),
              (std::vector<std::string>{
                  "first.png: no baseline " + frames.baselines +
                      "/first.png; run zel-frames update to make it",
                  "small.png: 120x80, the baseline is 7x5"}));
}

TEST(FramesTool, ProgramsThatCannotBeTestedEndWithStatusTwoAndTheirLastLines) {
    Frames frames;
    ASSERT_EQ(frames.update().exitCode, 0);
    // An empty `lastLine` means the message has no program output to compare, and the loop skips
    // that check.
    struct Case {
        std::vector<std::string> program;
        std::vector<std::string> options;
        std::string firstLine;  // of standard error
        std::string lastLine;
    } cases[] = {
        {{"/bin/sh", "-c", "echo drawing; echo lost the window >&2; exit 3"},
         {},
         "zel-frames: the program exited with status 3; its last lines:",
         "  lost the window"},
        {{"/bin/sh", "-c", "sleep 30"},
         {"--timeout", "1"},
         "zel-frames: the program did not end within 1 s (--timeout); it printed nothing",
         ""},
        {{"/bin/true"},
         {},
         "zel-frames: the program wrote no first.png; it printed nothing",
         ""},
        // Headless unless told to use the display.
        {{"/bin/sh", "-c", "echo ZEL_HEADLESS=${ZEL_HEADLESS-unset}; exit 4"},
         {},
         "zel-frames: the program exited with status 4; its last lines:",
         "  ZEL_HEADLESS=1"},
        {{"/bin/sh", "-c", "echo ZEL_HEADLESS=${ZEL_HEADLESS-unset}; exit 4"},
         {"--display"},
         "zel-frames: the program exited with status 4; its last lines:",
         "  ZEL_HEADLESS=unset"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.firstLine);
        // Built by hand because Frames::check always runs the template, while each case here
        // brings its own program.
        std::vector<std::string> arguments = {"check", "--script", frames.script, "--baselines",
                                              frames.baselines};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        RunResult run = frames.tool(arguments, c.program);
        EXPECT_EQ(run.exitCode, 2);
        // Nothing goes to standard output, not even what the program printed there; its last lines
        // are quoted on standard error, indented by two spaces.
        EXPECT_EQ(run.out, "");
        std::vector<std::string> err = lines(run.err);
        ASSERT_FALSE(err.empty());
        EXPECT_EQ(err.front(), c.firstLine);
        if (!c.lastLine.empty()) {
            EXPECT_EQ(err.back(), c.lastLine);
        }
    }
    // A script the library would reject is refused before the program runs,
    // with the library's own message.
    writeFile(frames.script, "frames 1\ncapture 1 first.png\nfly 1 to the moon\n");
    RunResult rejected = frames.check();
    EXPECT_EQ(rejected.exitCode, 2);
    EXPECT_EQ(lines(rejected.err),
              (std::vector<std::string>{"zel-frames: script " + frames.script +
                                        " line 3: unknown verb 'fly': fly 1 to the moon"}));
}

// Asked for help, the tool prints its usage alone on standard output and
// succeeds; an unknown command still fails with the usage on standard error.
TEST(FramesTool, HelpPrintsTheUsageAloneAndSucceeds) {
    // Three lines of output: adjacent literals join into one string, so only the commas separate
    // the elements.
    const std::vector<std::string> usage = {
        "usage: zel-frames update --script FILE --baselines DIR [--workdir D] [--timeout S] "
        "[--display] -- PROGRAM [ARGS...]",
        "       zel-frames check --script FILE --baselines DIR [--workdir D] [--timeout S] "
        "[--display] [--tolerance T] [--max-pixels P] -- PROGRAM [ARGS...]",
        "--display runs PROGRAM in real windows on the display of the environment (DISPLAY, "
        "WAYLAND_DISPLAY) instead of headless"};
    // No Frames here, as neither help nor an unknown command gets as far as needing a script or
    // baselines. The same options serve each run, with just the arguments replaced.
    RunOptions options;
    options.headless = false;
    options.trace = false;
    for (const char *help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        options.arguments = {help};
        RunResult run = runProgram(kTool, "", options);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(lines(run.out), usage);
        EXPECT_EQ(run.err, "");
    }
    options.arguments = {"compare"};
    RunResult unknown = runProgram(kTool, "", options);
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.out, "");
    // The error comes first and the full usage follows it, both on standard error.
    std::vector<std::string> expected = {"zel-frames: unknown command \"compare\""};
    expected.insert(expected.end(), usage.begin(), usage.end());
    EXPECT_EQ(lines(unknown.err), expected);
}

}  // namespace
