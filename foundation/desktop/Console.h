// Console output of the program: the batch mode's banner, results and usage
// go to standard output as it is (a terminal, a pipe or a file); its errors
// and warnings go to standard error, so that a result file or a pipe holds
// results only.
#pragma once

#include <string>

// True when standard output is open (decided once, at the first call).
bool ConsoleAttached();

// For the batch mode, before it opens any file: decides whether standard
// output is open, and puts /dev/null on a closed standard input, output or
// error, so that no file opened later takes its number and receives output
// meant for the console.
void ConsoleGuardStandardStreams();

// Writes text and a line end to standard output when it is open. A reader
// that has gone is not an error; a closed output or any other failed write
// is remembered (ConsoleWriteError).
void ConsoleWriteLn(const std::string& text);

// Writes an error or warning line to standard error.
void ConsoleErrorLn(const std::string& text);

// Ends the console output: everything written so far is flushed. False when
// some output could not be written, a closed standard output included
// (ConsoleWriteError tells why).
bool ConsoleDetach();

// The errno of the first write to standard output that failed for another
// reason than a reader that has gone (EBADF for a closed output); 0 when
// every write went through.
int ConsoleWriteError();

// For the batch mode: a reader that goes away (`tarvik ... | head`) must not
// end the program by SIGPIPE; writes then just fail.
void ConsoleIgnoreBrokenPipe();
