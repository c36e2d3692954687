#pragma once
// How a command goes from a copy started for it to the running copy, and its answer back: a
// named pipe of the user's session, served by the running copy. The running copy checks who
// connects and takes what arrives as outside input: limited in size, well-formed UTF-8, and
// parsed again with the same parser.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/app_state.h"

// The largest request and answer taken, in bytes.
inline constexpr std::size_t command_request_limit = 8 * 1024;
inline constexpr std::size_t command_answer_limit = 256 * 1024;

// A request: "TNBX1\n" then each argument followed by a NUL byte.
[[nodiscard]] std::string encode_request(const std::vector<std::string>& arguments);
// The arguments of a request; none when it is not one (wrong start, too large, more than 64
// arguments, an argument not ended, not UTF-8).
[[nodiscard]] std::optional<std::vector<std::string>> decode_request(std::string_view bytes);

// An answer: "TNBX1 <exit code> <length of out>\n", the out text, then the err text.
[[nodiscard]] std::string encode_answer(const CommandAnswer& answer);
[[nodiscard]] std::optional<CommandAnswer> decode_answer(std::string_view bytes);

// The pipe's name for a session: "\\.\pipe\Tenebryx.Command.<session>" (UTF-8).
[[nodiscard]] std::string command_pipe_name(unsigned long session);

// For the running copy: serves the pipe on a thread of its own for the life of the process.
// Each request from a process of this session becomes `CommandReceived` handed to `post`
// (with the displays the system reports then); its answer, or after `answer_deadline` one
// that says the program did not answer, goes back. Returns false when the pipe cannot be made
// (another process holds its name). `pipe_name`: the session's pipe when empty.
using PostCommand = std::function<void(msg::CommandReceived)>;
[[nodiscard]] bool serve_commands(PostCommand post, const std::string& pipe_name = {});

// For a copy started with a command: sends it to the running copy, starting one hidden first
// when none runs, and returns the answer (exit 1 with the reason when there is none).
[[nodiscard]] CommandAnswer send_command(const std::vector<std::string>& arguments);

// Sends the arguments over a pipe that `server_process` must serve, waiting up to `wait_ms`
// for it to be there, and returns the answer (exit 1 with the reason when there is none).
[[nodiscard]] CommandAnswer exchange_command(const std::string& pipe_name,
                                             unsigned long server_process,
                                             const std::vector<std::string>& arguments,
                                             unsigned wait_ms = 10'000);

// Writes the answer where the user sees it: standard output and standard error when this
// process has them (a file, a pipe, a console), else the console of the process that started
// it, when there is one. UTF-8 to a file or a pipe; to a console, as its characters.
void write_answer(const CommandAnswer& answer);
