// Start-up: the time from the process's start to its first presented frame, and its parts.
//
// The parent starts a program a number of times and takes the time from just before each
// start to the moment the program's line "presented" arrives on its output. By default the
// program is this one again (--child), which runs the game's start-up; the clock value taken
// before the start is passed along, so that the child can also tell how long it took to reach
// its main(). The child counts and times the data files it opens and the GL objects it builds
// through thin wrappers (see StartupProbes.cpp), so that anything done twice shows. Any other
// program that prints "presented" once its first frame is presented (the peer, the bare
// programs, the Windows builds under Wine) is timed the same way with --program.
//
//   StartupBench [--runs N] [--program COMMAND ARGUMENTS...]
#include "Startup/StartupProbes.h"
#include "Support/Arguments.h"
#include "Support/BenchmarkDevice.h"

#include "Graphics/GraphicsDevice.h"

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

double MonotonicMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// ---- the measured process ----

int RunChild(double launchedAt) {
    const double mainAt = MonotonicMilliseconds();
    std::printf("ms-to-main %.3f\n", mainAt - launchedAt);

    double before = MonotonicMilliseconds();
    const bool windowUp = OpenBenchmarkWindow();
    std::printf("ms-window %.3f\n", MonotonicMilliseconds() - before);
    if (!windowUp) {
        CloseBenchmarkDevice();
        return 1;
    }

    before = MonotonicMilliseconds();
    const bool deviceUp = InitializeGraphics();
    std::printf("ms-context %.3f\n", MonotonicMilliseconds() - before);
    if (!deviceUp) {
        CloseBenchmarkDevice();
        return 1;
    }
    // Only now do the entry points exist that the probes wrap.
    InstallStartupProbes();

    DemoScene scene;
    before = MonotonicMilliseconds();
    BuildDemoScene(scene);
    std::printf("ms-scene %.3f\n", MonotonicMilliseconds() - before);
    const StartupProbeRecord sceneRecord = TakeStartupProbeRecord();

    before = MonotonicMilliseconds();
    const int framesDrawn = RunFrames(scene, 1);
    std::printf("ms-first-frame %.3f\n", MonotonicMilliseconds() - before);
    std::puts("presented");
    std::fflush(stdout);
    const StartupProbeRecord frameRecord = TakeStartupProbeRecord();

    PrintStartupProbeRecord("scene", sceneRecord);
    PrintStartupProbeRecord("first-frame", frameRecord);
    std::fflush(stdout);

    ReleaseDemoScene(scene);
    UninstallStartupProbes();
    // The window must outlive the device, as in the game.
    ShutDownGraphics();
    CloseBenchmarkDevice();
    return framesDrawn == 1 ? 0 : 1;
}

// ---- the parent: starts the children and sums up ----

void AddValueLine(const std::string& line, std::map<std::string, std::vector<double>>& values) {
    const size_t space = line.find(' ');
    if (space != std::string::npos) {
        values[line.substr(0, space)].push_back(std::strtod(line.c_str() + space + 1, nullptr));
    }
}

// Runs the command once; its "key value" lines go into `values`, and the time to its line
// "presented" as ms-to-first-frame. Lines may end in CR LF (Windows programs under Wine).
bool RunOneChild(std::vector<std::string> command, std::map<std::string, std::vector<double>>& values) {
    int output[2];
    if (pipe(output) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);

    const double launchedAt = MonotonicMilliseconds();
    char launchedAtText[64];
    std::snprintf(launchedAtText, sizeof launchedAtText, "%.6f", launchedAt);
    for (std::string& argument : command) {
        if (argument == "LAUNCHED_AT") {
            argument = launchedAtText;
        }
    }
    std::vector<char*> arguments;
    for (std::string& argument : command) {
        arguments.push_back(&argument[0]);
    }
    arguments.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        return false;
    }

    std::string line;
    bool presented = false;
    char chunk[4096];
    ssize_t got;
    while ((got = read(output[0], chunk, sizeof chunk)) > 0) {
        for (ssize_t i = 0; i < got; ++i) {
            if (chunk[i] == '\r') {
                continue;
            }
            if (chunk[i] != '\n') {
                line += chunk[i];
                continue;
            }
            if (line == "presented" && !presented) {
                presented = true;
                values["ms-to-first-frame"].push_back(MonotonicMilliseconds() - launchedAt);
            }
            AddValueLine(line, values);
            line.clear();
        }
    }
    close(output[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return presented && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0.0 : samples[samples.size() / 2];
}

int RunParent(const std::vector<std::string>& command, int runs) {
    std::map<std::string, std::vector<double>> values;
    for (int run = 0; run < runs; ++run) {
        if (!RunOneChild(command, values)) {
            std::fprintf(stderr, "start-up run %d failed\n", run + 1);
            return 1;
        }
    }
    std::printf("runs %d\n", runs);
    // Medians over the runs; the counts are the same in every run.
    for (const auto& entry : values) {
        std::printf("%s %.3f\n", entry.first.c_str(), Median(entry.second));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* launchedAt = FindOption(argc, argv, "--child");
    if (launchedAt != nullptr) {
        return RunChild(std::strtod(launchedAt, nullptr));
    }
    std::vector<std::string> command = {"/proc/self/exe", "--child", "LAUNCHED_AT"};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--program") == 0) {
            command.assign(argv + i + 1, argv + argc);
            break;
        }
    }
    if (command.empty()) {
        std::fprintf(stderr, "--program needs a command\n");
        return 2;
    }
    return RunParent(command, static_cast<int>(FindNumberOption(argc, argv, "--runs", 10)));
}
