// Allocation for the lawyer tree and the selections: memory is had, or the program ends.
#pragma once

#include <cstddef>

// Like malloc and realloc, except that when no memory can be had the program ends with status
// 1 after one line, "depositors: out of memory": no abort and no core dump.
void* allocate_or_exit(std::size_t size);
void* reallocate_or_exit(void* block, std::size_t size);

// Ends the program as allocate_or_exit does when no memory can be had.
[[noreturn]] void exit_out_of_memory();

// How the program ends for want of memory: called with the line to report, it never returns.
// The program sets its console's error path at the start, so that what it has printed but not
// yet written goes out before the line; until then the line goes straight to standard error.
using OutOfMemoryExit = void (*)(const char* line);
void set_out_of_memory_exit(OutOfMemoryExit exit);
