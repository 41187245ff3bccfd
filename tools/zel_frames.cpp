// zel-frames: frame regression tests for any Zel program. It runs the
// program with a script, headless or (--display) in real windows on the
// display it is given, takes every picture the script captures
// as one frame of the test, and either writes the frames as the baselines
// (`update`) or compares them with the baselines (`check`).
//
//   zel-frames update --script FILE --baselines DIR [--workdir D] [--timeout S] [--display]
//                     -- PROGRAM [ARGS...]
//   zel-frames check  --script FILE --baselines DIR [--workdir D] [--timeout S] [--display]
//                     [--tolerance T] [--max-pixels P] -- PROGRAM [ARGS...]
//
//   zel-frames --help
//
// Exit status: 0 every frame matches (or was written), 1 a frame differs,
// has no baseline or has another size, 2 the program could not be tested.
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frames_process.h"
#include "harness/script_language.h"

namespace {

constexpr int kCannotTest = 2;
constexpr int kDiffers = 1;

struct Options {
    std::string mode;  // "update" or "check"
    std::string script, baselines, workdir;
    int tolerance = 2;
    long long maxPixels = 0;
    int timeoutSeconds = 60;
    bool onDisplay = false;  // in real windows on the display, not headless
    std::vector<std::string> command;
};

const char kUsage[] =
    "usage: zel-frames update --script FILE --baselines DIR [--workdir D] "
    "[--timeout S] [--display] -- PROGRAM [ARGS...]\n"
    "       zel-frames check --script FILE --baselines DIR [--workdir D] "
    "[--timeout S] [--display] [--tolerance T] [--max-pixels P] -- PROGRAM [ARGS...]\n"
    "--display runs PROGRAM in real windows on the display of the environment "
    "(DISPLAY, WAYLAND_DISPLAY) instead of headless\n";

[[noreturn]] void usage(const char *why) {
    std::fprintf(stderr, "zel-frames: %s\n%s", why, kUsage);
    std::exit(kCannotTest);
}

// What a run leaves in its scratch directory, removed on every way out
// but a difference to look at.
struct Scratch {
    std::string directory, log;
    std::vector<std::string> captures;  // in the scratch directory, when it is the work directory
    void remove() const {
        if (directory.empty()) return;
        if (!log.empty()) frames::removeFile(log);
        for (const std::string &capture : captures) frames::removeFile(capture);
        frames::removeDirectory(directory);
    }
} scratchFiles;

[[noreturn]] void cannotTest(const std::string &message) {
    std::fprintf(stderr, "zel-frames: %s\n", message.c_str());
    scratchFiles.remove();
    std::exit(kCannotTest);
}

long long number(const char *option, const char *text, long long low, long long high) {
    char *end = nullptr;
    errno = 0;
    long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < low || value > high)
        usage((std::string(option) + " wants a whole number from " + std::to_string(low) +
               " to " + std::to_string(high) + ", not \"" + text + "\"")
                  .c_str());
    return value;
}

std::string absolute(const std::string &path) {
    std::string result;
    if (!frames::absolutePath(path, result)) cannotTest("cannot read the working directory");
    return result;
}

Options parseArguments(const std::vector<std::string> &argv) {
    Options options;
    const int argc = int(argv.size());
    if (argc < 2) usage("no command");
    options.mode = argv[1];
    // Asked for, the usage is the answer: on standard output, and a success.
    if (options.mode == "--help" || options.mode == "-h") {
        std::fputs(kUsage, stdout);
        std::exit(0);
    }
    if (options.mode != "update" && options.mode != "check")
        usage(("unknown command \"" + options.mode + "\"").c_str());
    int i = 2;
    for (; i < argc; i++) {
        const std::string &arg = argv[size_t(i)];
        if (arg == "--") {
            i++;
            break;
        }
        if (arg == "--display") {
            options.onDisplay = true;
            continue;
        }
        if (i + 1 >= argc) usage((arg + " wants a value").c_str());
        const char *value = argv[size_t(++i)].c_str();
        if (arg == "--script")
            options.script = value;
        else if (arg == "--baselines")
            options.baselines = value;
        else if (arg == "--workdir")
            options.workdir = value;
        else if (arg == "--timeout")
            options.timeoutSeconds = int(number("--timeout", value, 1, 86400));
        else if (arg == "--tolerance" && options.mode == "check")
            options.tolerance = int(number("--tolerance", value, 0, 255));
        else if (arg == "--max-pixels" && options.mode == "check")
            options.maxPixels = number("--max-pixels", value, 0, 1LL << 40);
        else
            usage(("unknown option " + arg).c_str());
    }
    for (; i < argc; i++) options.command.push_back(argv[size_t(i)]);
    if (options.script.empty()) usage("--script is missing");
    if (options.baselines.empty()) usage("--baselines is missing");
    if (options.command.empty()) usage("no PROGRAM after --");
    // The program runs in the work directory: a path to it is taken from here.
    if (frames::hasDirectory(options.command[0]))
        options.command[0] = absolute(options.command[0]);
    options.script = absolute(options.script);
    return options;
}


// The file names of the pictures the script captures (`capture` and
// `capture-menu`), in script order, read with the library's own parser so
// that a script it would reject is refused here first. Each is one frame; it
// must be a plain file name ending in .png, so that it names a baseline.
std::vector<std::string> capturedFrames(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) cannotTest("cannot read the script " + path);
    std::ostringstream text;
    text << in.rdbuf();
    zel::harness::Script script;
    zel::harness::ScriptError error;
    if (!zel::harness::parseScript(text.str(), script, error))
        cannotTest("script " + path + " line " + std::to_string(error.line) + ": " +
                   error.message + ": " + error.text);
    std::vector<std::string> frames;
    for (const zel::harness::Command &command : script.commands) {
        if (command.verb != zel::harness::Verb::Capture &&
            command.verb != zel::harness::Verb::CaptureMenu)
            continue;
        const std::string &name = script.words[size_t(command.word)];
        const std::string where = path + " line " + std::to_string(command.line) + ": ";
        if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".png") != 0 ||
            name.find('/') != std::string::npos || name[0] == '.')
            cannotTest(where + "a frame is captured into a plain file name ending in .png, not \"" +
                       name + "\"");
        if (std::find(frames.begin(), frames.end(), name) != frames.end())
            cannotTest(where + "\"" + name + "\" is captured twice");
        frames.push_back(name);
    }
    if (frames.empty()) cannotTest("the script " + path + " captures no frame");
    return frames;
}

std::string stem(const std::string &name) { return name.substr(0, name.size() - 4); }

// The last `count` lines of the program's output, for the message of a
// failed run.
std::string lastLines(const std::string &path, size_t count) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
        if (lines.size() > count) lines.erase(lines.begin());
    }
    if (lines.empty()) return "; it printed nothing";
    std::string text = "; its last lines:";
    for (const std::string &l : lines) text += "\n  " + l;
    return text;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

bool readPng(const std::string &path, Picture &picture, std::string &reason) {
    std::vector<unsigned char> bytes;
    if (!frames::readFile(path, bytes, reason)) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        reason = image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
        reason = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

// Encodes in memory and replaces the file whole, so a failed write never
// leaves a baseline cut short.
bool writePng(const std::string &path, const Picture &picture, std::string &reason) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, picture.rgba.data(), 0, nullptr)) {
        reason = image.message;
        return false;
    }
    std::vector<unsigned char> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.rgba.data(), 0,
                                   nullptr)) {
        reason = image.message;
        return false;
    }
    return frames::replaceFile(path, bytes.data(), size, reason);
}

struct Comparison {
    long long differing = 0;  // pixels whose largest channel difference exceeds the tolerance
    int largest = 0;          // the largest channel difference of any pixel
    Picture diff;             // differing pixels in red, the rest dimmed
};

Comparison compare(const Picture &actual, const Picture &baseline, int tolerance) {
    Comparison result;
    result.diff = actual;
    for (size_t i = 0; i < actual.rgba.size(); i += 4) {
        int most = 0;
        for (size_t c = 0; c < 4; c++)
            most = std::max(most, std::abs(int(actual.rgba[i + c]) - int(baseline.rgba[i + c])));
        result.largest = std::max(result.largest, most);
        unsigned char *out = &result.diff.rgba[i];
        if (most > tolerance) {
            result.differing++;
            out[0] = 255, out[1] = 0, out[2] = 0;
        } else {
            out[0] = out[0] / 4, out[1] = out[1] / 4, out[2] = out[2] / 4;
        }
        out[3] = 255;
    }
    return result;
}

using frames::removeFile;

}  // namespace

int main(int argc, char **argv) {
    Options options = parseArguments(frames::arguments(argc, argv));
    std::vector<std::string> frames = capturedFrames(options.script);

    std::string scratch, reason;
    if (!frames::makeScratchDirectory(scratch, reason))
        cannotTest("cannot make a scratch directory: " + reason);
    const bool ownWorkdir = options.workdir.empty();
    std::string workdir = ownWorkdir ? scratch : absolute(options.workdir);
    if (!frames::isDirectory(workdir))
        cannotTest("the work directory " + workdir + " does not exist");

    // Captures of an earlier run must not pass for this run's.
    for (const std::string &name : frames) {
        removeFile(workdir + "/" + name);
        removeFile(workdir + "/" + stem(name) + ".actual.png");
        removeFile(workdir + "/" + stem(name) + ".diff.png");
    }
    const std::string log = scratch + "/program.log";
    scratchFiles.directory = scratch;
    scratchFiles.log = log;
    if (ownWorkdir)
        for (const std::string &name : frames) scratchFiles.captures.push_back(workdir + "/" + name);
    std::string failure;
    if (!frames::runProgram(options.command, workdir, options.script, log, options.timeoutSeconds,
                            !options.onDisplay, failure)) {
        cannotTest(failure + lastLines(log, 10));
    }

    std::vector<Picture> pictures(frames.size());
    for (size_t i = 0; i < frames.size(); i++) {
        std::string reason;
        if (!readPng(workdir + "/" + frames[i], pictures[i], reason)) {
            const std::string path = workdir + "/" + frames[i];
            cannotTest((!frames::exists(path)
                            ? "the program wrote no " + frames[i]
                            : "the program wrote " + frames[i] + ", which cannot be read (" + reason + ")") +
                       lastLines(log, 10));
        }
    }

    const std::string baselines = absolute(options.baselines);
    int status = 0;
    if (options.mode == "update") {
        if (!frames::makeDirectories(baselines)) cannotTest("cannot make the directory " + baselines);
        for (size_t i = 0; i < frames.size(); i++) {
            std::string reason, path = baselines + "/" + frames[i];
            if (!writePng(path, pictures[i], reason)) cannotTest("cannot write " + path + ": " + reason);
            std::printf("%s: written to %s\n", frames[i].c_str(), path.c_str());
        }
    } else {
        bool anyDifference = false;
        for (size_t i = 0; i < frames.size(); i++) {
            const std::string &name = frames[i];
            Picture baseline;
            std::string reason;
            const std::string path = baselines + "/" + name;
            if (!frames::exists(path)) {
                std::printf("%s: no baseline %s; run zel-frames update to make it\n", name.c_str(),
                            path.c_str());
                status = kDiffers;
                continue;
            }
            if (!readPng(path, baseline, reason)) {
                std::printf("%s: the baseline %s cannot be read (%s)\n", name.c_str(), path.c_str(),
                            reason.c_str());
                status = kDiffers;
                continue;
            }
            const Picture &actual = pictures[i];
            if (actual.width != baseline.width || actual.height != baseline.height) {
                std::printf("%s: %dx%d, the baseline is %dx%d\n", name.c_str(), actual.width,
                            actual.height, baseline.width, baseline.height);
                status = kDiffers;
                continue;
            }
            Comparison result = compare(actual, baseline, options.tolerance);
            if (result.differing == 0) {
                std::printf("%s: same\n", name.c_str());
                continue;
            }
            if (result.differing <= options.maxPixels) {
                std::printf("%s: same within the limits (%lld pixels differ, largest difference %d)\n",
                            name.c_str(), result.differing, result.largest);
                continue;
            }
            std::printf("%s: %lld pixels differ, largest difference %d\n", name.c_str(),
                        result.differing, result.largest);
            status = kDiffers;
            anyDifference = true;
            std::string actualPath = workdir + "/" + stem(name) + ".actual.png";
            std::string diffPath = workdir + "/" + stem(name) + ".diff.png";
            if (!writePng(actualPath, actual, reason) || !writePng(diffPath, result.diff, reason))
                std::fprintf(stderr, "zel-frames: cannot write the pictures of %s: %s\n",
                             name.c_str(), reason.c_str());
        }
        if (anyDifference)
            std::printf("the frames that differ are in %s (NAME.actual.png, NAME.diff.png)\n",
                        workdir.c_str());
    }
    std::fflush(stdout);
    // The scratch directory goes unless it holds pictures to look at.
    if (status != 0) scratchFiles.captures.clear();
    scratchFiles.remove();
    return status;
}
