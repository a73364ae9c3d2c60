// Allocation for the lawyer tree and the selections: memory is had, or the program ends.
#pragma once

#include <cstddef>

// Like malloc and realloc, except that when no memory can be had they write one line to
// standard error and exit with status 1: no abort and no core dump.
void* allocate_or_exit(std::size_t size);
void* reallocate_or_exit(void* block, std::size_t size);

// Writes "depositors: out of memory" to standard error and exits with status 1.
[[noreturn]] void exit_out_of_memory();
