// Console output of the program: the batch mode's banner, results and usage
// go to standard output as it is (a terminal, a pipe or a file).
#pragma once

#include <string>

// True when standard output is open (decided once, at the first call).
bool ConsoleAttached();

// Writes text and a line end to standard output when it is open. A closed
// output, or a reader that has gone, is not an error; any other failed write
// is remembered (ConsoleWriteError).
void ConsoleWriteLn(const std::string& text);

// Ends the console output: everything written so far is flushed. False when
// some output could not be written (ConsoleWriteError tells why).
bool ConsoleDetach();

// The errno of the first write to standard output that failed for another
// reason than a reader that has gone; 0 when every write went through.
int ConsoleWriteError();

// For the batch mode: a reader that goes away (`tarvik ... | head`) must not
// end the program by SIGPIPE; writes then just fail.
void ConsoleIgnoreBrokenPipe();
