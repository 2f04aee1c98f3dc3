#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#ifndef BUSBAY_BINARY
#define BUSBAY_BINARY "busbay"
#endif
#ifndef BUSBAY_SOURCE_ASSETS
#define BUSBAY_SOURCE_ASSETS "assets"
#endif

namespace Testing {

struct ProgramResult {
    int ExitCode = -1;
    std::string Out;
    std::string Err;

    /// The last line of stdout (the headless summary).
    std::string LastLine() const {
        std::string text = Out;
        while (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        auto pos = text.rfind('\n');
        return pos == std::string::npos ? text : text.substr(pos + 1);
    }
};

/// The fence for runs that must end by themselves: far past what any honest run takes, even on a
/// slow two-core machine under the sanitizers, so it only ever stops a run that hangs.
inline constexpr int HANG_GUARD_SECONDS = 240;

/// Runs a program (RunBusbay: the built `busbay`) with arguments (each single-quoted for the shell). With
/// `killAfterSeconds`, a run still going by then is stopped and its exit code is 124: a fence
/// for runs that must end by themselves, so such a fault fails its test at once (give it a limit
/// no honest run reaches on a slow machine under the sanitizers: it guards against a hang, it
/// does not time the run). With `workingFolder`, the program runs there, so relative paths in
/// its arguments are short and the same from any checkout.
inline ProgramResult RunProgramFile(const std::string& program, const std::vector<std::string>& args,
                                    const std::filesystem::path& scratch, int killAfterSeconds = 0,
                                    const std::filesystem::path& workingFolder = {}) {
    auto quote = [](const std::string& text) {
        std::string quoted = "'";
        for (char c : text) {
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        return quoted + "'";
    };
    std::string command = quote(program);
    if (killAfterSeconds > 0) {
        command = "timeout -k 1 " + std::to_string(killAfterSeconds) + " " + command;
    }
    if (!workingFolder.empty()) {
        command = "cd " + quote(workingFolder.string()) + " && " + command;
    }
    for (const auto& a : args) {
        command += " " + quote(a);
    }
    auto errFile = scratch / "stderr.txt";
    command += " 2>" + quote(errFile.string());
    ProgramResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return result;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.Out.append(buffer, n);
    }
    int status = pclose(pipe);
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errFile);
    result.Err.assign(std::istreambuf_iterator<char>(err), {});
    return result;
}

/// RunProgramFile on the built `busbay` program.
inline ProgramResult RunBusbay(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                               int killAfterSeconds = 0, const std::filesystem::path& workingFolder = {}) {
    return RunProgramFile(BUSBAY_BINARY, args, scratch, killAfterSeconds, workingFolder);
}

} // namespace Testing
