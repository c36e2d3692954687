#include "app/command_channel.h"

#include <charconv>

#include "base/utf.h"

namespace {

constexpr std::string_view request_start = "TNBX1\n";
constexpr std::string_view answer_start = "TNBX1 ";
constexpr std::size_t most_arguments = 64;

std::optional<std::size_t> read_number(std::string_view& text, char end) {
    std::size_t value = 0;
    const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || at == text.data() || at == text.data() + text.size() || *at != end)
        return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(at - text.data()) + 1);
    return value;
}

}  // namespace

std::string encode_request(const std::vector<std::string>& arguments) {
    std::string bytes(request_start);
    for (const std::string& argument : arguments) {
        bytes += argument;
        bytes += '\0';
    }
    return bytes;
}

std::optional<std::vector<std::string>> decode_request(std::string_view bytes) {
    if (bytes.size() > command_request_limit ||
        bytes.substr(0, request_start.size()) != request_start)
        return std::nullopt;
    bytes.remove_prefix(request_start.size());
    if (!is_valid_utf8(bytes)) return std::nullopt;
    std::vector<std::string> arguments;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\0');
        if (end == std::string_view::npos || arguments.size() == most_arguments)
            return std::nullopt;
        arguments.emplace_back(bytes.substr(0, end));
        bytes.remove_prefix(end + 1);
    }
    return arguments;
}

std::string encode_answer(const CommandAnswer& answer) {
    return std::string(answer_start) + std::to_string(answer.exit_code) + " " +
           std::to_string(answer.out.size()) + "\n" + answer.out + answer.err;
}

std::optional<CommandAnswer> decode_answer(std::string_view bytes) {
    if (bytes.size() > command_answer_limit || bytes.substr(0, answer_start.size()) != answer_start)
        return std::nullopt;
    bytes.remove_prefix(answer_start.size());
    const auto code = read_number(bytes, ' ');
    const auto out_size = read_number(bytes, '\n');
    if (!code || *code > 255 || !out_size || *out_size > bytes.size()) return std::nullopt;
    CommandAnswer answer;
    answer.exit_code = static_cast<int>(*code);
    answer.out = std::string(bytes.substr(0, *out_size));
    answer.err = std::string(bytes.substr(*out_size));
    if (!is_valid_utf8(answer.out) || !is_valid_utf8(answer.err)) return std::nullopt;
    return answer;
}

std::string command_pipe_name(unsigned long session) {
    return "\\\\.\\pipe\\Tenebryx.Command." + std::to_string(session);
}
