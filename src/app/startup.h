#pragma once
// Pieces of start-up that need no platform.

#include <string>
#include <string_view>
#include <vector>

#include "ui/command_line.h"

// The command line registered for start with Windows: the executable's path in double quotes,
// a space and "--hidden".
[[nodiscard]] std::string make_launch_command(std::string_view executable_path);

// Splits a command line (UTF-8) into arguments by the Windows rules. The program name comes
// first and ends at its closing double quote, or at white space when it does not start with
// one. Each later argument ends at white space outside double quotes; a double quote toggles
// quoting and is dropped; 2n backslashes before a double quote give n backslashes, 2n+1 give n
// and a literal double quote; other backslashes are literal; inside quotes, a double quote
// right after a closing one is literal.
[[nodiscard]] std::vector<std::string> split_command_line(std::string_view command_line);

// What a whole command line asks: the arguments after the program's name, parsed
// (see `parse_arguments`, and its usage error); "--hidden" counts only as a whole argument, in
// lower case.
[[nodiscard]] Result<ParsedArguments, std::string> parse_command_line(
    std::string_view command_line);
