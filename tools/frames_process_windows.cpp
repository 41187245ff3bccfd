// zel-frames on Windows: CreateProcessW in a job object, so that a timeout
// ends the program and every process it started.
#include <windows.h>

// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>

#include "frames_process.h"
#include "os/windows/text.h"

namespace frames {

namespace {

// The system's text forms are the library's own (os/windows/text.h). A
// name that is not UTF-8 becomes the empty name, which no call finds.
std::wstring wide(const std::string &text) {
    std::wstring out;
    if (!zel::os::widePath(text.c_str(), out)) out.clear();
    return out;
}

// One argument as CommandLineToArgvW and the C library read it back:
// quoted when it has a space, a tab or a quote (or is empty), with the
// backslashes before a quote doubled.
void appendArgument(std::wstring &line, const std::wstring &argument) {
    if (!line.empty()) line += L' ';
    // Without a space or quote in the argument, its backslashes are read literally, so
    // C:\bin\x.exe needs no change.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    // Length of the current run of backslashes. The run is held back until the next character
    // shows whether it has to be doubled.
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote the run is doubled and one more backslash escapes the quote itself: one
        // backslash and a quote become three backslashes and a quote. Before any other character
        // the run is written as it is.
        if (c == L'"')
            line.append(backslashes * 2 + 1, L'\\');
        else
            line.append(backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

// Six letters from the process, the clock and a count.
std::wstring randomLetters() {
    // Makes two calls differ even when the clock gives the same reading for both.
    static unsigned calls = 0;
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    // The shifts bind tighter than ^, so the process id enters from bit 40 up and the count from
    // bit 20 up, both laid over the clock.
    unsigned long long mix = (unsigned long long)GetCurrentProcessId() << 40 ^
                             (unsigned long long)counter.QuadPart ^
                             (unsigned long long)++calls << 20;
    // Shifts and multiplications spread each input over the whole number, since the letters below
    // are taken from its low end.
    mix = (mix ^ (mix >> 30)) * 0xbf58476d1ce4e5b9ull;
    mix = (mix ^ (mix >> 27)) * 0x94d049bb133111ebull;
    mix ^= mix >> 31;
    static const wchar_t letters[] =
        L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::wstring out;
    // Takes six base 62 digits; 62 is the length of letters (26 + 26 + 10) and has to change with
    // it. A name can still be taken already, so callers create with a call that fails on an
    // existing name and try again.
    for (int i = 0; i < 6; ++i, mix /= 62) out += letters[mix % 62];
    return out;
}

}  // namespace

std::vector<std::string> arguments(int argc, char **argv) {
    int count = 0;
    // Splits the process's own wide command line afresh; argc and argv serve only when that fails.
    wchar_t **wideArguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wideArguments) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back(zel::os::utf8Text(wideArguments[i], wcslen(wideArguments[i])));
    // The array and its strings are one block, so a single LocalFree releases them after the
    // copies are made.
    LocalFree(wideArguments);
    return out;
}

bool hasDirectory(const std::string &path) {
    // The second test catches a drive without a separator, such as "C:tool".
    return path.find_first_of("/\\") != std::string::npos || (path.size() >= 2 && path[1] == ':');
}

bool absolutePath(const std::string &path, std::string &absolute) {
    const std::wstring name = wide(path);
    // With no buffer the call returns the size needed including the terminating null; the second
    // call returns the length without it. For "C:\a" that is 5, then 4. A second result that is
    // not smaller means the path no longer fitted, for instance after a change of working
    // directory.
    const DWORD length = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (length == 0) return false;
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(name.c_str(), length, &full[0], nullptr);
    if (written == 0 || written >= length) return false;
    absolute = zel::os::utf8Text(full.data(), written);
    return true;
}

bool exists(const std::string &path) {
    return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool isDirectory(const std::string &path) {
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    // The failure value has all bits set, the directory bit among them, so it has to be ruled out
    // first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void removeFile(const std::string &path) {
    DeleteFileW(wide(path).c_str());
}
void removeDirectory(const std::string &path) {
    RemoveDirectoryW(wide(path).c_str());
}

bool makeDirectories(const std::string &path) {
    const std::wstring name = wide(path);
    // Each directory from the first below the root ("C:\", "\\server\share\", "\").
    for (size_t split = name.find_first_of(L"\\/", 1); split != std::wstring::npos;
         split = name.find_first_of(L"\\/", split + 1)) {
        const std::wstring part = name.substr(0, split);
        // Skips parts that name no directory to make. "C:\a\b" is cut into "C:", which is skipped,
        // and "C:\a", which is made; the whole name follows after the loop. In "\\server\share"
        // the first cut leaves just "\".
        if (part.empty() || part.back() == L':' || part.back() == L'\\') continue;
        // The result is not checked, as the directory often exists already; isDirectory at the end
        // decides.
        CreateDirectoryW(part.c_str(), nullptr);
    }
    CreateDirectoryW(name.c_str(), nullptr);
    return isDirectory(path);
}

bool makeScratchDirectory(std::string &path, std::string &reason) {
    wchar_t temporary[MAX_PATH + 1];
    // The length excludes the terminating null, and a larger value than the buffer holds is the
    // size needed. The path ends with a backslash, so the name is appended directly.
    const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
    if (length == 0 || length > MAX_PATH) {
        reason = "no temporary directory";
        return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring name =
            std::wstring(temporary, length) + L"zel-frames." + randomLetters();
        // Fails when the name exists, so success means that this call made the directory. Only a
        // name already taken is worth another try with new letters.
        if (CreateDirectoryW(name.c_str(), nullptr)) {
            path = zel::os::utf8Text(name.data(), name.size());
            return true;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    reason = zel::os::systemMessage(GetLastError());
    return false;
}

bool readFile(const std::string &path, std::vector<unsigned char> &bytes, std::string &reason) {
    // Sharing all three kinds of access keeps this open from being refused merely because another
    // handle may write or delete the file.
    HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        reason = zel::os::systemMessage(GetLastError());
        return false;
    }
    bytes.clear();
    // Refuses pipes and consoles, where a read could wait for input without end. The loop below is
    // then skipped, but the handle is still closed.
    bool ok = GetFileType(file) == FILE_TYPE_DISK;
    if (!ok) reason = "not a regular file";
    unsigned char buffer[1 << 16];
    DWORD got = 0;
    while (ok) {
        // At the end of the file ReadFile succeeds with 0 bytes, which is what ends the loop
        // normally.
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            reason = zel::os::systemMessage(GetLastError());
            ok = false;
        } else if (got == 0) {
            break;
        } else {
            bytes.insert(bytes.end(), buffer, buffer + got);
        }
    }
    CloseHandle(file);
    return ok;
}

bool replaceFile(const std::string &path, const void *bytes, size_t size, std::string &reason) {
    const std::wstring target = wide(path);
    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        // Beside the target, so the final move stays on the same volume.
        temporary = target + L"." + randomLetters();
        // CREATE_NEW refuses an existing file, so no other file is overwritten; the share mode of
        // 0 keeps others from opening this one while it is being written.
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        reason = zel::os::systemMessage(GetLastError());
        return false;
    }
    bool ok = true;
    for (size_t done = 0; ok && done < size;) {
        DWORD wrote = 0;
        // WriteFile takes a 32-bit count, so large data goes in pieces of at most 1 GiB: 2.5 GiB
        // is written as 1, 1 and 0.5.
        const size_t part = size - done > (1u << 30) ? (1u << 30) : size - done;
        if (!WriteFile(file, static_cast<const char *>(bytes) + done, DWORD(part), &wrote,
                       nullptr) ||
            wrote == 0) {
            reason = zel::os::systemMessage(GetLastError());
            ok = false;
        }
        done += wrote;
    }
    // Has to come before the move, which the unshared open handle would block.
    if (!CloseHandle(file) && ok) {
        reason = zel::os::systemMessage(GetLastError());
        ok = false;
    }
    // Replaces an existing target, and returns only once the move has reached the disk.
    if (ok && !MoveFileExW(temporary.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        reason = zel::os::systemMessage(GetLastError());
        ok = false;
    }
    if (!ok) DeleteFileW(temporary.c_str());
    return ok;
}

bool runProgram(const std::vector<std::string> &command, const std::string &workdir,
                const std::string &script, const std::string &log, int timeoutSeconds,
                bool headless, std::string &failure) {
    // The child inherits this environment: zel-frames runs nothing else.
    SetEnvironmentVariableW(L"ZEL_HEADLESS", headless ? L"1" : nullptr);
    SetEnvironmentVariableW(L"ZEL_SCRIPT", wide(script).c_str());
    // A recording of scripted input would only echo the script.
    SetEnvironmentVariableW(L"ZEL_RECORD", nullptr);

    // The TRUE makes handles opened with this inheritable; without it the child could not use them
    // as its standard handles.
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE output =
        CreateFileW(wide(log).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE) {
        failure = "cannot write the program's log " + log + ": " + zel::os::systemMessage(GetLastError());
        return false;
    }
    // Reads from NUL end at once, so a program that waits for input does not hang on it.
    HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                               OPEN_EXISTING, 0, nullptr);
    // Windows passes a program one command line, not an array. With no application name given,
    // CreateProcessW takes the program from the first argument, and it may write into the buffer,
    // hence &line[0] instead of a constant string.
    std::wstring line;
    for (const std::string &argument : command) appendArgument(line, wide(argument));
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process = {};
    // Suspended until it is in the job, so that nothing it starts escapes.
    const BOOL started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE,
                                        CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr,
                                        wide(workdir).c_str(), &startup, &process);
    // Saved now, because the CloseHandle calls below may change the last error.
    const DWORD startError = GetLastError();
    // The child has its own copies by now; keeping these would hold the log open here for the
    // whole run.
    CloseHandle(output);
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    if (!started) {
        failure = "cannot run " + command[0] + ": " + zel::os::systemMessage(startError);
        return false;
    }
    // Closing the job (here, or by the end of zel-frames) ends what is left.
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    // A missing job is tolerated: job stays or becomes null, the program still runs, and a timeout
    // then ends just the program itself.
    if (job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        if (!AssignProcessToJobObject(job, process.hProcess)) {
            CloseHandle(job);
            job = nullptr;
        }
    }
    // Only now does the program execute its first instruction, as a member of the job if there is
    // one.
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    // The wait is in milliseconds: 60 seconds become 60000.
    const DWORD waited = WaitForSingleObject(process.hProcess, DWORD(timeoutSeconds) * 1000u);
    bool ok = false;
    if (waited != WAIT_OBJECT_0) {
        if (job) TerminateJobObject(job, 1);
        // Needed when there is no job; otherwise the job has already ended the process.
        TerminateProcess(process.hProcess, 1);
        // Termination completes after the call returns, so this waits, for at most 10 seconds,
        // until the process is really gone.
        WaitForSingleObject(process.hProcess, 10000);
        failure = waited == WAIT_TIMEOUT ? "the program did not end within " +
                                               std::to_string(timeoutSeconds) + " s (--timeout)"
                                         : "lost the program: " + zel::os::systemMessage(GetLastError());
    } else {
        DWORD status = 0;
        GetExitCodeProcess(process.hProcess, &status);
        char code[16];
        // Eight hex digits with their prefix and the null take 11 of the 16 characters. An access
        // violation, 0xC0000005, is reported as a crash, whereas status 3 is reported as an
        // ordinary exit.
        std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
        // NTSTATUS error codes: an exception nothing handled ended it.
        if (status >= 0xC0000000u)
            failure = std::string("the program crashed (exception ") + code + ")";
        else if (status != 0)
            failure = "the program exited with status " + std::to_string(status);
        else
            ok = true;
    }
    // Reached after a normal end too, so helpers that outlive the program are ended here.
    if (job) CloseHandle(job);
    CloseHandle(process.hProcess);
    return ok;
}

}  // namespace frames
