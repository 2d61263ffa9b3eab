// Runs a program the way a shell does: fork, set up standard input and
// output, exec. Collects what it writes to standard output and how it ended.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cli {

// Where the child's standard input comes from.
enum class In {
  DevNull,  // /dev/null
  Pipe,     // a pipe fed with `stdinBytes`, closed afterwards
  OpenPipe, // a pipe left open: the caller writes and closes (Spawn only)
  File,     // the file `stdinPath`, opened read-only
  Fd,       // the descriptor `stdinFd` of the caller (a pty, for instance)
};

// Where the child's standard output goes.
enum class Out {
  Pipe,        // a pipe read to its end
  File,        // the file `stdoutPath`, created or truncated
  Closed,      // descriptor 1 closed before exec
  ClosedPipe,  // a pipe whose reading end is closed before the child runs
  Fd,          // the descriptor `stdoutFd` of the caller (a pty, for instance)
};

inline void PrintTo(Out out, std::ostream* os) {
  static const char* const kNames[] = {"stdout a pipe", "stdout a file", "stdout closed",
                                       "stdout a pipe nobody reads", "stdout a descriptor"};
  *os << kNames[static_cast<int>(out)];
}

struct Launch {
  std::vector<std::string> argv;  // argv[0] is the program run
  In in = In::DevNull;
  std::string stdinBytes;
  std::string stdinPath;
  int stdinFd = -1;
  Out out = Out::Pipe;
  std::string stdoutPath;
  int stdoutFd = -1;
  std::string stderrPath;  // non-empty: standard error goes to this file
  std::optional<rlim_t> maxOpenFiles;  // RLIMIT_NOFILE in the child
};

// A launch that runs `argv` with the defaults above.
inline Launch Args(std::vector<std::string> argv) {
  Launch launch;
  launch.argv = std::move(argv);
  return launch;
}

struct RunResult {
  bool exited = false;    // ended by exit (else killed by a signal)
  int exitStatus = -1;
  int signal = 0;
  bool timedOut = false;  // still running at the deadline, then killed
  std::string output;     // standard output (from the pipe or the file)
};

// A started child, for callers that feed standard input themselves.
struct Child {
  pid_t pid = -1;
  int stdinWrite = -1;  // In::OpenPipe: the writing end
  int stdoutRead = -1;  // Out::Pipe: the reading end
};

inline constexpr std::chrono::seconds kDeadline{20};

// A child that writes to a pipe nobody reads must not take the test with it:
// writes to a gone child fail with EPIPE instead.
inline void IgnoreSigpipeHere() { std::signal(SIGPIPE, SIG_IGN); }

[[noreturn]] inline void ChildFail(const char* what) {
  const std::string msg = std::string("run_helper: ") + what + ": " +
                          std::strerror(errno) + "\n";
  (void)!write(2, msg.data(), msg.size());
  _exit(127);
}

// In the child: puts `fd` at `target` (or closes `target` if fd < 0).
inline void PlaceFd(int fd, int target) {
  if (fd < 0) {
    close(target);
    return;
  }
  if (fd == target) {
    fcntl(fd, F_SETFD, 0);  // keep it across exec
    return;
  }
  if (dup2(fd, target) < 0) ChildFail("dup2");
  close(fd);
}

// The test may itself run with a standard descriptor closed; the pipes made
// for a child would then land in that slot and be clobbered by the child's
// own set-up. Each closed slot gets /dev/null first.
inline void FillStandardFds() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

inline Child Spawn(const Launch& launch) {
  IgnoreSigpipeHere();
  FillStandardFds();
  int inPipe[2] = {-1, -1};
  int outPipe[2] = {-1, -1};
  const bool inIsPipe = launch.in == In::Pipe || launch.in == In::OpenPipe;
  const bool outIsPipe = launch.out == Out::Pipe || launch.out == Out::ClosedPipe;
  if (inIsPipe && pipe2(inPipe, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe";
  if (outIsPipe && pipe2(outPipe, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe";
  // Bytes that a pipe surely holds are all in it, and its writing end
  // closed, before the child starts, as a writer that has finished leaves
  // them: the checker reads for hints only what has arrived. More are fed
  // while it runs (Finish).
  if (launch.in == In::Pipe && launch.stdinBytes.size() <= PIPE_BUF) {
    const ssize_t n = write(inPipe[1], launch.stdinBytes.data(), launch.stdinBytes.size());
    if (n != static_cast<ssize_t>(launch.stdinBytes.size())) ADD_FAILURE() << "write to pipe";
    close(inPipe[1]);
    inPipe[1] = -1;
  }
  if (launch.out == Out::ClosedPipe) {
    close(outPipe[0]);
    outPipe[0] = -1;
  }
  std::vector<char*> argv;
  for (const std::string& a : launch.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    std::signal(SIGPIPE, SIG_DFL);  // the program must protect itself
    int inFd = -1;
    switch (launch.in) {
      case In::DevNull: inFd = open("/dev/null", O_RDONLY); break;
      case In::Pipe:
      case In::OpenPipe:
        inFd = inPipe[0];
        if (inPipe[1] >= 0) close(inPipe[1]);
        break;
      case In::File: inFd = open(launch.stdinPath.c_str(), O_RDONLY); break;
      case In::Fd: inFd = dup(launch.stdinFd); break;
    }
    if (inFd < 0) ChildFail("standard input");
    int outFd = -1;
    switch (launch.out) {
      case Out::Pipe:
      case Out::ClosedPipe:
        outFd = outPipe[1];
        if (outPipe[0] >= 0) close(outPipe[0]);
        break;
      case Out::File:
        outFd = open(launch.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (outFd < 0) ChildFail("standard output");
        break;
      case Out::Closed: break;
      case Out::Fd: outFd = dup(launch.stdoutFd); break;
    }
    PlaceFd(inFd, 0);
    PlaceFd(outFd, 1);
    if (!launch.stderrPath.empty()) {
      const int errFd = open(launch.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (errFd < 0) ChildFail("standard error");
      PlaceFd(errFd, 2);
    }
    if (launch.maxOpenFiles) {
      const rlimit lim{*launch.maxOpenFiles, *launch.maxOpenFiles};
      if (setrlimit(RLIMIT_NOFILE, &lim) != 0) ChildFail("setrlimit");
    }
    execv(argv[0], argv.data());
    ChildFail("execv");
  }
  if (pid < 0) ADD_FAILURE() << "fork: " << std::strerror(errno);
  Child child;
  child.pid = pid;
  if (inIsPipe) {
    close(inPipe[0]);
    child.stdinWrite = inPipe[1];
  }
  if (outIsPipe) {
    close(outPipe[1]);
    child.stdoutRead = outPipe[0];
  }
  return child;
}

// Writes `bytes` (if any) to the child's standard input while reading its
// standard output, closes standard input when `closeInput`, and waits for the
// child to end. A child still running at the deadline is killed.
inline RunResult Finish(Child& child, const std::string& bytes, bool closeInput) {
  RunResult r;
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  std::size_t written = 0;
  auto doneWriting = [&] {
    if (written < bytes.size() || child.stdinWrite < 0 || !closeInput) return;
    close(child.stdinWrite);
    child.stdinWrite = -1;
  };
  doneWriting();
  while (child.stdoutRead >= 0 ||
         (child.stdinWrite >= 0 && written < bytes.size())) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      r.timedOut = true;
      break;
    }
    pollfd fds[2] = {{child.stdoutRead, POLLIN, 0}, {-1, POLLOUT, 0}};
    if (child.stdinWrite >= 0 && written < bytes.size()) fds[1].fd = child.stdinWrite;
    if (poll(fds, 2, static_cast<int>(left.count())) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents != 0) {
      const ssize_t n = write(child.stdinWrite, bytes.data() + written,
                              bytes.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n < 0) written = bytes.size();  // the child stopped reading
      doneWriting();
    }
    if (fds[0].revents != 0) {
      char buf[4096];
      const ssize_t n = read(child.stdoutRead, buf, sizeof buf);
      if (n > 0) {
        r.output.append(buf, static_cast<std::size_t>(n));
      } else {
        close(child.stdoutRead);
        child.stdoutRead = -1;
      }
    }
  }
  // Standard output has ended; give the child the rest of the deadline.
  int status = 0;
  while (!r.timedOut && waitpid(child.pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) r.timedOut = true;
    else usleep(1000);
  }
  if (r.timedOut) {
    kill(child.pid, SIGKILL);
    waitpid(child.pid, &status, 0);
  }
  if (child.stdinWrite >= 0) close(child.stdinWrite);
  if (child.stdoutRead >= 0) close(child.stdoutRead);
  child = Child{};
  r.exited = !r.timedOut && WIFEXITED(status);
  r.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return r;
}

inline std::string ReadFile(const std::string& path) {
  std::string bytes;
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return bytes;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<std::size_t>(n));
  close(fd);
  return bytes;
}

inline bool WriteFile(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  const bool ok = write(fd, bytes.data(), bytes.size()) ==
                  static_cast<ssize_t>(bytes.size());
  return close(fd) == 0 && ok;
}

// Runs `launch` to its end: standard input fed and closed, standard output
// collected from the pipe or, for Out::File, from the file afterwards.
inline RunResult Run(const Launch& launch) {
  Child child = Spawn(launch);
  RunResult r = Finish(child, launch.in == In::Pipe ? launch.stdinBytes : "", true);
  if (launch.out == Out::File) r.output = ReadFile(launch.stdoutPath);
  return r;
}

// Checks that the child ended by exit, not by a signal or the deadline.
inline void ExpectExited(const RunResult& r) {
  EXPECT_FALSE(r.timedOut) << "still running after the deadline";
  EXPECT_EQ(r.signal, 0) << "killed by signal " << r.signal;
  EXPECT_TRUE(r.exited);
}

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
 public:
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/parser-cli-XXXXXX";
    if (mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
    else ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
  }
  ~TempDir() {
    if (path_.empty()) return;
    // Give back search rights that a test took away, then remove the tree.
    const std::string cmd = "chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
    (void)!std::system(cmd.c_str());
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace cli
