// Memory, or the end of the program, for the lawyer tree's nodes, the tree build and its key
// table, the selections and the sort; the console allocates nothing. When no memory can be had,
// each ends the same way, through exit_out_of_memory: what the program has printed but not yet
// written reaches standard output, then standard error gets the one line "depositors: out of
// memory", and the program ends with status 1; no abort and no core dump. The load alone asks
// for its block without that end (obtain_large_block): a file too large for memory is the data
// file's error, reported with its others.
#pragma once

#include <cstddef>

// Like malloc and realloc, but never null.
void* allocate_or_exit(std::size_t size);
void* reallocate_or_exit(void* block, std::size_t size);

// Room for `count` elements of `size` bytes (size > 0); a count whose bytes would pass the
// address space counts as no memory.
void* allocate_array_or_exit(std::size_t count, std::size_t size);

// A large block of `count` elements of `size` bytes (size > 0), for the record block and the
// tree build's scratch. On Linux a block of a 2 MiB huge page or more lies on huge-page
// boundaries and is offered to transparent huge pages, so that its first touch takes one fault
// per 2 MiB instead of one per 4 KiB and reads all over it miss the TLB less; elsewhere it is
// plain malloc. obtain_large_block gives null when no memory can be had.
void* obtain_large_block(std::size_t count, std::size_t size);
void* large_block_or_exit(std::size_t count, std::size_t size);
void release_large_block(void* block);

// The end of the program for want of memory, as described above.
[[noreturn]] void exit_out_of_memory();

// How the program ends for want of memory: called with the line to report, it never returns.
// The program sets its console's error path at the start, so that what it has printed but not
// yet written goes out before the line; until then the line goes straight to standard error.
using OutOfMemoryExit = void (*)(const char* line);
void set_out_of_memory_exit(OutOfMemoryExit exit);
