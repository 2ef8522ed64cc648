// Start-up: the time from the process's start to its first presented frame, and its parts.
//
// The parent starts this same program again (--child) a number of times; the clock value
// taken just before each start is passed along, so the child can tell how long it took
// to reach its main() and then its first presented frame. The child counts and times the
// data files it opens and the GL objects it builds through thin wrappers (see
// StartupProbes.cpp), so that anything done twice shows.
//
//   StartupBench [--runs N]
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
    const double presentedAt = MonotonicMilliseconds();
    std::printf("ms-first-frame %.3f\n", presentedAt - before);
    std::printf("ms-to-first-frame %.3f\n", presentedAt - launchedAt);
    const StartupProbeRecord frameRecord = TakeStartupProbeRecord();

    PrintStartupProbeRecord("scene", sceneRecord);
    PrintStartupProbeRecord("first-frame", frameRecord);
    std::fflush(stdout);

    ReleaseBenchmarkScene(scene);
    UninstallStartupProbes();
    // The window must outlive the device, as in the game.
    ShutDownGraphics();
    CloseBenchmarkDevice();
    return framesDrawn == 1 ? 0 : 1;
}

// ---- the parent: starts the children and sums up ----

bool RunOneChild(const char* self, std::map<std::string, std::vector<double>>& values) {
    int output[2];
    if (pipe(output) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);

    char launchedAt[64];
    std::snprintf(launchedAt, sizeof launchedAt, "%.6f", MonotonicMilliseconds());
    char childFlag[] = "--child";
    char* childArguments[] = {const_cast<char*>(self), childFlag, launchedAt, nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self, &actions, nullptr, childArguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        return false;
    }

    std::string text;
    char chunk[4096];
    ssize_t got;
    while ((got = read(output[0], chunk, sizeof chunk)) > 0) {
        text.append(chunk, static_cast<size_t>(got));
    }
    close(output[0]);
    int status = 0;
    waitpid(child, &status, 0);

    size_t lineStart = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos) {
            lineEnd = text.size();
        }
        const std::string line = text.substr(lineStart, lineEnd - lineStart);
        const size_t space = line.find(' ');
        if (space != std::string::npos) {
            values[line.substr(0, space)].push_back(std::strtod(line.c_str() + space + 1, nullptr));
        }
        lineStart = lineEnd + 1;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0.0 : samples[samples.size() / 2];
}

int RunParent(const char* self, int runs) {
    std::map<std::string, std::vector<double>> values;
    for (int run = 0; run < runs; ++run) {
        if (!RunOneChild(self, values)) {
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
    return RunParent("/proc/self/exe", static_cast<int>(FindNumberOption(argc, argv, "--runs", 10)));
}
