// Counts heap allocations in the benchmark process (Linux only): malloc, calloc, realloc
// and every global operator new. An allocation is the program's own when the code that
// asked for it is linked into the benchmark binary (the game's code and the platform
// layer); the others are the system libraries' (Mesa, Xlib, the C++ library).
#pragma once

struct AllocationCount {
    long program = 0;
    long process = 0;  // all of them, the program's included
};

void StartCountingAllocations();
AllocationCount StopCountingAllocations();
