#include "app/startup.h"

std::string make_launch_command(std::string_view executable_path) {
    std::string command = "\"";
    command += executable_path;
    command += "\" --hidden";
    return command;
}

bool has_hidden_argument(const std::vector<std::string>& arguments) {
    for (const auto& argument : arguments) {
        if (argument == "--hidden") return true;
    }
    return false;
}
