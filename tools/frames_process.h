// The operating system's part of zel-frames: running the program, and the
// files and directories around it. Paths are UTF-8; frames_process_posix.cpp
// and frames_process_windows.cpp implement it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace frames {

// The command line's arguments as UTF-8 (Windows hands a program its
// arguments in the ANSI code page otherwise).
std::vector<std::string> arguments(int argc, char **argv);

// Whether `path` names a directory part, so that it is not looked up on
// the PATH ('/'; on Windows also '\' and a drive).
bool hasDirectory(const std::string &path);
// `path` made absolute against the working directory; false when the
// working directory cannot be read.
bool absolutePath(const std::string &path, std::string &absolute);

bool exists(const std::string &path);
bool isDirectory(const std::string &path);
void removeFile(const std::string &path);
void removeDirectory(const std::string &path);  // an empty one
// Makes `path` and the directories above it; true when it is a directory.
bool makeDirectories(const std::string &path);
// A new private directory for the run's files, in the system's temporary
// directory (TMPDIR on POSIX, TMP or TEMP on Windows); false with a reason.
bool makeScratchDirectory(std::string &path, std::string &reason);

bool readFile(const std::string &path, std::vector<unsigned char> &bytes, std::string &reason);
// Writes through a temporary file in the same directory and moves it into
// place, so a failed write never leaves a file cut short.
bool replaceFile(const std::string &path, const void *bytes, size_t size, std::string &reason);

// Runs `command` headless (ZEL_HEADLESS=1; else without ZEL_HEADLESS, on
// the display of the environment) with ZEL_SCRIPT=`script` and
// without ZEL_RECORD in `workdir`, standard input empty and its standard
// output and error going to `log`. True when it ended with status 0 within
// `timeoutSeconds`; else a message: it could not run, timed out (then it
// and the processes it started are ended), was killed or crashed, or
// exited with another status.
bool runProgram(const std::vector<std::string> &command, const std::string &workdir,
                const std::string &script, const std::string &log, int timeoutSeconds,
                bool headless, std::string &failure);

}  // namespace frames
