#include "app/startup.h"

std::string make_launch_command(std::string_view executable_path) {
    std::string command = "\"";
    command += executable_path;
    command += "\" --hidden";
    return command;
}

Result<ParsedArguments, std::string> parse_command_line(std::string_view command_line) {
    std::vector<std::string> arguments = split_command_line(command_line);
    if (!arguments.empty()) arguments.erase(arguments.begin());
    return parse_arguments(arguments);
}

std::vector<std::string> split_command_line(std::string_view line) {
    std::vector<std::string> arguments;
    if (line.empty()) return arguments;
    const auto is_blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t i = 0;

    // The program name: no escapes, quotes only group.
    std::string name;
    if (line[0] == '"') {
        for (i = 1; i < line.size() && line[i] != '"'; ++i) name += line[i];
        if (i < line.size()) ++i;  // the closing quote
    } else {
        for (; i < line.size() && !is_blank(line[i]); ++i) name += line[i];
    }
    arguments.push_back(std::move(name));

    while (i < line.size() && is_blank(line[i])) ++i;
    if (i >= line.size()) return arguments;

    // The other arguments. `quotes` is 0 outside quotes and 1 inside; right after a closing
    // quote it is 2, when one more quote is a literal one.
    std::string argument;
    int quotes = 0;
    std::size_t backslashes = 0;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (is_blank(c) && quotes == 0) {
            argument.append(backslashes, '\\');
            backslashes = 0;
            arguments.push_back(std::move(argument));
            argument.clear();
            while (i + 1 < line.size() && is_blank(line[i + 1])) ++i;
            if (i + 1 >= line.size()) return arguments;
            continue;
        }
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            argument.append(backslashes / 2, '\\');
            if (backslashes % 2 == 1) {
                argument += '"';
                backslashes = 0;
                continue;
            }
            backslashes = 0;
            ++quotes;
            // A run of quotes: every third one, counting the quote state, is a literal quote.
            while (i + 1 < line.size() && line[i + 1] == '"') {
                ++i;
                if (++quotes == 3) {
                    argument += '"';
                    quotes = 0;
                }
            }
            if (quotes == 2) quotes = 0;
            continue;
        }
        argument.append(backslashes, '\\');
        backslashes = 0;
        argument += c;
    }
    argument.append(backslashes, '\\');
    arguments.push_back(std::move(argument));
    return arguments;
}
