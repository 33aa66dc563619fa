// Console output of the program: the batch mode's banner, results and usage
// go to standard output as it is (a terminal, a pipe or a file).
#pragma once

#include <string>

// True when standard output is open (decided once, at the first call).
bool ConsoleAttached();

// Writes text and a line end to standard output when it is open; a closed or
// broken output is not an error.
void ConsoleWriteLn(const std::string& text);

// Ends the console output: everything written so far is flushed.
void ConsoleDetach();

// For the batch mode: a reader that goes away (`tarvik ... | head`) must not
// end the program by SIGPIPE; writes then just fail.
void ConsoleIgnoreBrokenPipe();
