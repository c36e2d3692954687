#pragma once
// Pieces of start-up that need no platform.

#include <string>
#include <string_view>
#include <vector>

// The command line registered for start with Windows: the executable's path in double quotes,
// a space and "--hidden".
[[nodiscard]] std::string make_launch_command(std::string_view executable_path);

// True when an argument, the program name included, is exactly "--hidden".
[[nodiscard]] bool has_hidden_argument(const std::vector<std::string>& arguments);
