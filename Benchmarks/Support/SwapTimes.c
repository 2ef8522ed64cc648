/* Frame times of a program that cannot time itself (glretrace replaying a trace): preloaded
 * with LD_PRELOAD, it records the time from the return of one glXSwapBuffers to the return of
 * the next, and writes them at exit to the file named by SWAP_TIMES_FILE, as "frame ms" lines
 * like those the frame benchmark and the peer write. glretrace and GLFW find glXSwapBuffers
 * with dlsym in the OpenGL library they opened, so dlsym is where it is caught. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef void (*SwapFunction)(void* display, unsigned long drawable);
typedef void* (*LookUpFunction)(void* handle, const char* name);

enum { MaximumFrames = 1 << 20 };
static double g_milliseconds[MaximumFrames]; /* room for every frame, so a frame allocates nothing */
static int g_frames;
static double g_previous;
static SwapFunction g_realSwap;

static double Milliseconds(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec * 1e3 + (double)now.tv_nsec * 1e-6;
}

static void RecordingSwap(void* display, unsigned long drawable) {
    g_realSwap(display, drawable);
    const double now = Milliseconds();
    if (g_previous > 0.0 && g_frames < MaximumFrames) {
        g_milliseconds[g_frames++] = now - g_previous;
    }
    g_previous = now;
}

void* dlsym(void* handle, const char* name) {
    static LookUpFunction realLookUp;
    if (realLookUp == NULL) {
        realLookUp = (LookUpFunction)dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34");
    }
    if (realLookUp == NULL) {
        realLookUp = (LookUpFunction)dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5");
    }
    void* found = realLookUp(handle, name);
    if (found != NULL && strcmp(name, "glXSwapBuffers") == 0) {
        g_realSwap = (SwapFunction)found;
        return (void*)RecordingSwap;
    }
    return found;
}

__attribute__((destructor)) static void WriteSwapTimes(void) {
    const char* path = getenv("SWAP_TIMES_FILE");
    FILE* file = path != NULL ? fopen(path, "w") : NULL;
    if (file == NULL) {
        return;
    }
    for (int i = 0; i < g_frames; ++i) {
        fprintf(file, "%d %.4f\n", i, g_milliseconds[i]);
    }
    fclose(file);
}
