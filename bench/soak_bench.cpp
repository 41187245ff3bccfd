// Soak: images for 100,000 frames and keymouse for 100,000 input events,
// headless. The resident memory is read when the first 1,000 frames (or
// events) are done and again at the end; the growth in between must stay
// under 1 MiB. Each script marks its moments by capturing a picture, which
// this program waits for; keymouse marks a third, after 20,000 events.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench.h"

using namespace zelbench;

namespace {

// Resident memory of a process in KiB, 0 when it cannot be read.
long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmRSS:") == 0) return std::atol(line.c_str() + 6);
    return 0;
}

bool exists(const std::string &path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && info.st_size > 0;
}

struct Soak {
    long warmKiB = 0, settledKiB = 0, endKiB = 0;
    bool ok = false;
};

// Runs the program on the script in `dir`; reads the memory when warm.png
// appears, when settled.png does (if the script makes it) and when end.png
// does. Each script goes on for a few frames after its last mark, so that
// the last reading is of the running program.
Soak soak(const std::string &program, const std::string &dir, Environment environment = {},
          bool settledMark = false) {
    Soak result;
    double start = nowMs();
    environment.push_back({"ZEL_HEADLESS", "1"});
    environment.push_back({"ZEL_SCRIPT", "script.zel"});
    pid_t child = spawn(program, environment, dir);
    std::vector<std::pair<const char *, long *>> marks = {{"warm.png", &result.warmKiB}};
    if (settledMark) marks.push_back({"settled.png", &result.settledKiB});
    marks.push_back({"end.png", &result.endKiB});
    for (const auto &mark : marks) {
        while (!exists(dir + "/" + mark.first) && nowMs() - start < 600000) {
            if (waitpid(child, nullptr, WNOHANG) == child) return result;
            usleep(2000);
        }
        *mark.second = residentKiB(child);
    }
    Outcome outcome = waitFor(child, start, 600000);
    result.ok = outcome.status == 0 && result.warmKiB > 0 && result.endKiB > 0 &&
                (!settledMark || result.settledKiB > 0);
    std::printf("  %s: %ld KiB after warm-up, %ld KiB at the end, %.1f s, status %d\n",
                program.c_str(), result.warmKiB, result.endKiB, (nowMs() - start) / 1000,
                outcome.status);
    if (settledMark) std::printf("    %ld KiB at the middle mark\n", result.settledKiB);
    return result;
}

void write(const std::string &path, const std::string &text) { std::ofstream(path) << text; }
void rm(const std::string &path) { unlink(path.c_str()); }

}  // namespace

int main() {
    bool ok = true;

    // images: 1,000 frames, the mark, 99,000 more, the mark.
    std::string imagesDir = scratchDirectory();
    std::string make = std::string(ZEL_MAKE_TEXTURES) + " " + imagesDir + "/textures >/dev/null";
    if (std::system(make.c_str()) != 0) return 1;
    write(imagesDir + "/script.zel",
          "frames 1000\ncapture 1 warm.png\nframes 99000\ncapture 1 end.png\nframes 100\n"
          "menu 1 \"Control/Exit\"\n");
    Soak images = soak(programPath("images"), imagesDir);
    ok = ok && images.ok;
    row("soak: images, resident growth from frame 1,000 to 100,000", double(images.endKiB - images.warmKiB),
        "KiB", "", 0, "<1024");
    // The same run with glibc serving blocks of 64 KiB and more by mmap: the
    // OpenGL driver allocates and frees a few such blocks every frame, and in
    // the ordinary heap their churn fragments it for the first ~20,000 frames.
    // Where the growth above comes from shows in the difference.
    rm(imagesDir + "/warm.png");
    rm(imagesDir + "/end.png");
    Soak mapped = soak(programPath("images"), imagesDir, {{"MALLOC_MMAP_THRESHOLD_", "65536"}});
    ok = ok && mapped.ok;
    row("soak: images, the same with glibc's mmap threshold at 64 KiB",
        double(mapped.endKiB - mapped.warmKiB), "KiB", "", 0, "");

    // keymouse: 100,000 input events (moves, clicks, keys), a frame after
    // every ten, the marks after the first 1,000 and the last.
    std::string keymouseDir = scratchDirectory();
    std::ostringstream script;
    script << "mouse 3 wheel\n";
    const char *keys[] = {"a", "Z", "Shift_L", "F5", "Control_R", "Left"};
    for (int event = 0; event < 100000;) {
        for (int i = 0; i < 10; ++i, ++event) {
            int x = event % 397, y = (event * 7) % 199;
            switch (event % 5) {
            case 0: case 1: script << "move 1 " << x << " " << y << "\n"; break;
            case 2: script << "press 1 left " << x << " " << y << "\n"; break;
            case 3: script << "release 1 left " << x << " " << y << "\n"; break;
            case 4:
                script << "key 1 " << keys[(event / 5) % 6] << ((event / 5) % 2 ? " up\n" : " down\n");
                break;
            }
        }
        script << "frames 1\n";
        if (event == 1000) script << "capture 1 warm.png\n";
        if (event == 20000) script << "capture 1 settled.png\n";
    }
    script << "capture 1 end.png\nframes 100\n";
    write(keymouseDir + "/script.zel", script.str());
    Soak keymouse = soak(programPath("keymouse"), keymouseDir, {}, true);
    ok = ok && keymouse.ok;
    row("soak: keymouse, resident growth from event 1,000 to 100,000",
        double(keymouse.endKiB - keymouse.warmKiB), "KiB", "", 0, "<1024");
    // Where that growth comes from. Every glDrawPixels hands the driver a
    // few vertices, which it streams into 1 MiB buffers of its own and
    // replaces with a new one when full (every ~700 frames here). The first
    // is mapped by glibc and, once freed, raises glibc's mmap threshold above
    // 1 MiB; its successors then come from the heap, and the one made before
    // the old is let go takes a second 1 MiB region. From then on the two
    // regions take turns: the growth is those two regions, made between
    // the first mark and the middle one, and nothing after. With glibc's
    // threshold fixed (the variable, set here only, turns its adjustment
    // off) the buffers stay mapped and the growth goes.
    row("soak: keymouse, resident growth from event 20,000 to 100,000",
        double(keymouse.endKiB - keymouse.settledKiB), "KiB", "", 0, "<1024");
    rm(keymouseDir + "/warm.png");
    rm(keymouseDir + "/settled.png");
    rm(keymouseDir + "/end.png");
    Soak keymouseMapped = soak(programPath("keymouse"), keymouseDir,
                               {{"MALLOC_MMAP_THRESHOLD_", "131072"}}, true);
    ok = ok && keymouseMapped.ok;
    row("soak: keymouse, from event 1,000, glibc's mmap threshold fixed at 128 KiB",
        double(keymouseMapped.endKiB - keymouseMapped.warmKiB), "KiB", "", 0, "");
    return ok ? 0 : 1;
}
