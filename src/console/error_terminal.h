// Standard error as a terminal to draw a line of progress on: one implementation per platform
// (error_terminal_posix.cpp, error_terminal_windows.cpp). Nothing outside console/ includes this.
#pragma once

#include "console/console_text.h"

#include <string>

// True when standard error is a terminal, or on Windows a console.
bool error_is_terminal();

// What that terminal speaks: UTF-8 on POSIX, Windows-1251 at a Windows console switched to it.
Encoding error_terminal_encoding();

// Writes the bytes, already in the terminal's encoding, as they are; a failure is let pass, as
// nothing depends on the line.
void write_to_error_terminal(const std::string& bytes);
