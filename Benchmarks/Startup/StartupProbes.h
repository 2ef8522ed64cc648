// Counts and times, in the start-up benchmark only, the work that the game's start-up does for
// the scene, whose every object loads its own copy of each file and whose every material
// builds its own program: the data files opened and read, the shaders compiled, the programs
// linked and the buffers uploaded.
#pragma once

struct StartupProbeRecord {
    int meshFilesOpened = 0;
    int materialFilesOpened = 0;
    int effectFilesOpened = 0;  // the other data files opened with fopen_s
    int shaderFilesOpened = 0;  // opened with CreateFileA
    int shadersCompiled = 0;
    int programsCreated = 0;
    int programsLinked = 0;
    int buffersUploaded = 0;
    double fileMilliseconds = 0.0;  // opening, sizing, reading and closing
    double compileMilliseconds = 0.0;
    double linkMilliseconds = 0.0;
    double uploadMilliseconds = 0.0;
};

// Wraps the OpenGL entry points the loader has set; the file functions are wrapped at link time.
void InstallStartupProbes();
void UninstallStartupProbes();
// What was counted since the last call, which starts the next record afresh.
StartupProbeRecord TakeStartupProbeRecord();
void PrintStartupProbeRecord(const char* phase, const StartupProbeRecord& record);
