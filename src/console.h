// The console: the standard streams, the command line's text and the wait for a key, as each
// system has them.
#ifndef TALLIVOX_CONSOLE_H
#define TALLIVOX_CONSOLE_H

#include <string>

// A closed standard stream would hand its number to the next file opened, and console text
// would then land in the data base or the report; /dev/null takes its place instead. A Windows
// console shows UTF-8 text as written until the program ends.
void OpenStandardStreams();
// A console pipe whose reader has gone fails the writes to it, as a full disk would, instead
// of ending the run by SIGPIPE: the run still writes its report, removes its temporary files,
// and says what failed with status 1, as on Windows, which has no such signal.
void SurviveClosedPipe();
// Argument i as UTF-8. Windows hands main its arguments in the system's code page, which
// cannot hold every name; there the argument is taken from the command line's UTF-16.
std::string Utf8Argument(char **argv, int i);
// The wait takes exactly one byte: with standard input unbuffered, whatever follows it in a
// pipe is left to the caller. A terminal or a console hands over its input line by line,
// after Enter, so there the wait takes one key press, all the bytes that it sends, without
// echo, and leaves the terminal's mode as it found it, also when a signal ends the wait or
// stops it for a while.
void WaitForKey();

#endif
