#include "lsp/server.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

#include <fcntl.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "check.h"
#include "lsp/session.h"
#include "process_io.h"
#include "source.h"

namespace lsp {

int Serve(const ReadFn& read, const WriteFn& write, const LogFn& log, std::size_t maxBody) {
  bool clientGone = false;
  Session session(
      [&](std::string_view body) {
        if (!clientGone && !write(Frame(body))) {
          log("the client closed its end; the server stops");
          clientGone = true;
        }
      },
      log);
  // A message lost on the way in is shown to the user, who would otherwise
  // wait for its effect in vain; before initialize the protocol lets the
  // server send no such notification, so the log alone has it then.
  FrameReader reader(read, log, maxBody, [&](std::string_view note) {
    if (session.phase() == Session::Phase::Starting) return;
    session.Notify("window/showMessage", {{"type", kMessageError}, {"message", std::string(note)}});
  });
  while (!session.Exited() && !clientGone) {
    const auto body = reader.Next();
    if (!body) {
      log("the input has ended; the server stops");
      break;
    }
    try {
      session.Handle(std::move(*body));
    } catch (const std::exception& e) {
      // Memory ran out before a reply could even be made: the message is
      // lost, the server is not.
      log(std::string("a message is dropped: ") + e.what());
    }
  }
  return clientGone ? 1 : session.ExitStatus();
}

}  // namespace lsp

namespace {

std::ptrdiff_t ReadFd(int fd, char* buffer, std::size_t size) {
  return ReadRetried(fd, buffer, size);
}

void LogToStderr(std::string_view text) {
  const std::string line = "parser --lsp: " + std::string(text) + "\n";
  WriteAll(STDERR_FILENO, line);
}

struct Loop {
  int inFd, outFd;
  int status = 1;
};

void RunLoop(void* context) {
  auto& loop = *static_cast<Loop*>(context);
  loop.status = lsp::Serve([&](char* buffer, std::size_t size) { return ReadFd(loop.inFd, buffer, size); },
                           [&](std::string_view frame) { return WriteAll(loop.outFd, frame); },
                           LogToStderr);
}

}  // namespace

int RunLanguageServer(int inFd, int outFd) {
  // A client that closes its end makes a write fail with EPIPE, which the
  // loop handles; the signal would end the process first.
  std::signal(SIGPIPE, SIG_IGN);
#ifdef F_SETPIPE_SZ
  // A whole document sent through a pipe passes in one piece where the pipe
  // holds it, rather than in turns of the default 64 KB; where the input is
  // no pipe, or the system allows less, it stays as it is.
  fcntl(inFd, F_SETPIPE_SZ, 1 << 20);
#endif
#ifdef __GLIBC__
  // Every change of a large document makes blocks of its size again (its
  // text, the names of its check). Kept in the heap once freed, rather than
  // given back to the system and asked for anew, they are reused without
  // the system's work of mapping fresh pages.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
#endif
  Loop loop{inFd, outFd};
  if (!OnRunStack(RunLoop, &loop)) {
    LogToStderr("no run stack could be made");
    return 1;
  }
  return loop.status;
}
