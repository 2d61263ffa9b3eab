// The process's own standard descriptors, as the command line and the
// language server use them: kept from being handed out again, and written.
#pragma once

#include <string_view>

// A closed standard descriptor would be handed out again by the next open,
// so that a source file would pose as standard input or output: its slot is
// filled with /dev/null, and false says that it was closed.
bool ReserveStandardFd(int fd);

// Writes all of `bytes` to `fd`, retried after a signal; false if any of it
// could not be written.
bool WriteAll(int fd, std::string_view bytes);
