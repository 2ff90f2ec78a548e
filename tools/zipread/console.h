#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace zipread {

// What the program needs of its console and standard streams, which the
// platforms provide differently.

// Sets the standard streams up before anything is written: output is the
// program's bytes unchanged (UTF-8, "\n" line ends) whether it goes to a
// console, a file or a pipe.
void PrepareStandardStreams();

// The command line's arguments after the program's name, in UTF-8.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// True when standard input, or standard error, is an interactive console
// that a person reads and types into.
bool StandardInputIsInteractive();
bool StandardErrorIsInteractive();

// One line typed on the interactive standard input, without its line end,
// in UTF-8; with echo false the typed characters are not shown. `prompt`,
// when given, is written to `promptOut` once the terminal is set, so that
// nothing typed after it appears is echoed. False at the end of input.
bool ReadConsoleLine(std::string& line, bool echo, std::FILE* promptOut = nullptr,
                     const std::string& prompt = {});

}  // namespace zipread
