#include "cli/wait.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace {

// One byte of standard input; false at its end or on an error, where the
// wait is over as well.
bool ReadByte(unsigned char& byte) {
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, &byte, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

// Whether a byte can be read without blocking.
bool ByteAtHand() {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

}  // namespace

void WaitForEnterAtTerminal() {
  if (isatty(STDIN_FILENO) == 0) return;
  unsigned char byte = 0;
  while (ReadByte(byte)) {
    if (byte == '\n') return;
    if (byte == '\r') {
      // A terminal in raw mode sends CR LF for Enter; take the LF along,
      // but never wait for it.
      if (ByteAtHand()) ReadByte(byte);
      return;
    }
  }
}
