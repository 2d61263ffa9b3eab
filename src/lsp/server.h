// The language server: the protocol over a pair of byte streams, one plain
// loop that reads a message, hands it to the session and writes what the
// session sends. It logs to standard error only.
#pragma once

#include <functional>
#include <string_view>

#include "lsp/framing.h"

// Serves one client reading `inFd` and writing `outFd` until it says exit or
// closes its end; returns the exit status (0 after shutdown, else 1). Runs
// the loop on the checker's run stack, so each check is a direct call.
int RunLanguageServer(int inFd, int outFd);

namespace lsp {

// Writes a whole frame; false if the client is gone.
using WriteFn = std::function<bool(std::string_view frame)>;

// The loop itself over any streams, on the caller's stack; returns the
// exit status as above.
int Serve(const ReadFn& read, const WriteFn& write, const LogFn& log,
          std::size_t maxBody = kMaxMessageBytes);

}  // namespace lsp
