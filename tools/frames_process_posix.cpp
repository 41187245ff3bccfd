// zel-frames on POSIX: fork and exec in a process group of its own.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frames_process.h"

namespace frames {

// The range starts at argv, so the program's own name stays as element 0, and the bytes pass
// through unconverted.
std::vector<std::string> arguments(int argc, char **argv) {
    return std::vector<std::string>(argv, argv + argc);
}

bool hasDirectory(const std::string &path) {
    return path.find('/') != std::string::npos;
}

bool absolutePath(const std::string &path, std::string &absolute) {
    // An absolute path comes back unchanged. Anything else is only joined, not normalised: "../a"
    // in /home/u gives "/home/u/../a", and an empty path gives the working directory with a slash
    // at its end.
    if (!path.empty() && path[0] == '/') {
        absolute = path;
        return true;
    }
    char here[4096];
    if (!getcwd(here, sizeof here)) return false;
    absolute = std::string(here) + "/" + path;
    return true;
}

bool exists(const std::string &path) {
    return access(path.c_str(), F_OK) == 0;
}

bool isDirectory(const std::string &path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void removeFile(const std::string &path) {
    unlink(path.c_str());
}
void removeDirectory(const std::string &path) {
    rmdir(path.c_str());
}

bool makeDirectories(const std::string &path) {
    // The search starts at 1 so that a leading "/" is not taken as a directory to make. "a/b/c"
    // makes "a", then "a/b"; then no slash is left, substr takes the whole path, and the loop ends
    // after it.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    // EEXIST is also what mkdir reports when a plain file has the name, so the last word is left
    // to this test.
    return isDirectory(path);
}

bool makeScratchDirectory(std::string &path, std::string &reason) {
    const char *tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    path = std::string(tmp && *tmp ? tmp : "/tmp") + "/zel-frames.XXXXXX";
    // mkdtemp replaces the X's in place, so on success path already holds the final name; the
    // directory is open to its owner only.
    if (mkdtemp(&path[0])) return true;
    reason = std::strerror(errno);
    return false;
}

bool readFile(const std::string &path, std::vector<unsigned char> &bytes, std::string &reason) {
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) {
        reason = std::strerror(errno);
        return false;
    }
    bytes.clear();
    unsigned char buffer[1 << 16];
    size_t got;
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart
    // afterwards.
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    const bool ok = !std::ferror(file);
    if (!ok) reason = std::strerror(errno);
    std::fclose(file);
    return ok;
}

bool replaceFile(const std::string &path, const void *bytes, size_t size, std::string &reason) {
    // Placed beside the target because rename cannot cross file systems.
    std::string temporary = path + ".XXXXXX";
    int fd = mkstemp(&temporary[0]);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    // The mask can only be read by setting it, so it is set to 0 and put back at once. mkstemp
    // makes the file 0600; with a mask of 022 it becomes 0644, as an ordinarily created file would
    // be.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    bool ok = true;
    // write may take fewer bytes than asked, so done advances by what was taken. An interrupted
    // call is repeated, and a write of 0 bytes, which sets no errno, is reported as EIO.
    for (size_t done = 0; ok && done < size;) {
        const ssize_t wrote = write(fd, static_cast<const char *>(bytes) + done, size - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            reason = std::strerror(wrote < 0 ? errno : EIO);
            ok = false;
        } else {
            done += size_t(wrote);
        }
    }
    // close can report a write error that came late, so it counts as a failure too; testing ok
    // keeps an earlier reason from being overwritten.
    if (close(fd) != 0 && ok) {
        reason = std::strerror(errno);
        ok = false;
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        reason = std::strerror(errno);
        ok = false;
    }
    if (!ok) unlink(temporary.c_str());
    return ok;
}

bool runProgram(const std::vector<std::string> &command, const std::string &workdir,
                const std::string &script, const std::string &log, int timeoutSeconds,
                bool headless, std::string &failure) {
    pid_t child = fork();
    if (child < 0) {
        failure = std::string("cannot start the program: ") + std::strerror(errno);
        return false;
    }
    if (child == 0) {
        setpgid(0, 0);  // its own group, so a timeout ends its helpers too
        // Opened before chdir, so a relative log path is taken from the caller's directory. The
        // copies made by dup2 do not carry O_CLOEXEC and stay open across exec, while fd itself
        // closes.
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || chdir(workdir.c_str()) != 0) _exit(126);
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        int null = open("/dev/null", O_RDONLY);
        if (null >= 0) dup2(null, STDIN_FILENO);
        if (headless)
            setenv("ZEL_HEADLESS", "1", 1);
        else
            unsetenv("ZEL_HEADLESS");
        setenv("ZEL_SCRIPT", script.c_str(), 1);
        // A recording of scripted input would only echo the script.
        unsetenv("ZEL_RECORD");
        // The pointers borrow from command, which outlives them here; execvp needs the null at the
        // end.
        std::vector<char *> argv;
        for (const std::string &arg : command) argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        // Returns only on failure. Standard error is the log by now, so the message below lands
        // there, and the caller sees status 127. _exit leaves the stdio buffers copied from the
        // parent unflushed.
        execvp(argv[0], argv.data());
        std::fprintf(stderr, "zel-frames: cannot run %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    // Set on both sides of the fork, since either process may run first and the group has to exist
    // before kill(-child).
    setpgid(child, child);
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    int status = 0;
    for (;;) {
        // WNOHANG gives 0 while the program still runs; the loop then checks the time and sleeps
        // 10 ms.
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0 && errno != EINTR) {
            failure = std::string("lost the program: ") + std::strerror(errno);
            return false;
        }
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec - start.tv_sec >= timeoutSeconds) {
            // A negative id signals the whole group. The waitpid after it collects the child, so
            // no zombie is left.
            kill(-child, SIGKILL);
            waitpid(child, &status, 0);
            failure = "the program did not end within " + std::to_string(timeoutSeconds) +
                      " s (--timeout)";
            return false;
        }
        struct timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    // Tested first, because WEXITSTATUS means something only for a program that exited by itself.
    if (WIFSIGNALED(status)) {
        failure = std::string("the program was killed by signal ") + strsignal(WTERMSIG(status));
        return false;
    }
    if (WEXITSTATUS(status) != 0) {
        failure = "the program exited with status " + std::to_string(WEXITSTATUS(status));
        return false;
    }
    return true;
}

}  // namespace frames
