// Runs one program and prints its wall time, peak memory and exit status:
//   run_child OUTPUT [-p INPUT] PROGRAM [ARGS...]
// with standard input from /dev/null, or with -p from a pipe that a second
// child fills with the file INPUT, and standard output to OUTPUT. A child's
// peak memory counts that of the process it was forked from, so the
// benchmark measures through this small static program instead of forking
// the checker from its own, larger image; the feeder's memory is its own.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// Copies the file `path` into `fd`, then exits.
[[noreturn]] void Feed(const char* path, int fd) {
  const int in = open(path, O_RDONLY);
  if (in < 0) _exit(126);
  static char buffer[1 << 16];
  for (;;) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n <= 0) _exit(n == 0 ? 0 : 1);
    for (ssize_t done = 0; done < n;) {
      const ssize_t put = write(fd, buffer + done, static_cast<size_t>(n - done));
      if (put <= 0) _exit(0);  // the checker stopped reading
      done += put;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const char* output = argv[1];
  char** program = argv + 2;
  const char* piped = nullptr;
  if (std::strcmp(argv[2], "-p") == 0) {
    if (argc < 5) return 2;
    piped = argv[3];
    program = argv + 4;
  }
  int pipeFds[2] = {-1, -1};
  if (piped != nullptr && pipe(pipeFds) != 0) return 1;
  timespec start{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t feeder = -1;
  if (piped != nullptr) {
    feeder = fork();
    if (feeder == 0) {
      close(pipeFds[0]);
      Feed(piped, pipeFds[1]);
    }
  }
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = piped != nullptr ? pipeFds[0] : open("/dev/null", O_RDONLY);
    const int out = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0) _exit(126);
    if (piped != nullptr) close(pipeFds[1]);
    execv(program[0], program);
    _exit(127);
  }
  if (piped != nullptr) {
    close(pipeFds[0]);
    close(pipeFds[1]);
  }
  int status = 0;
  struct rusage usage {};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return 1;
  clock_gettime(CLOCK_MONOTONIC, &end);
  if (feeder > 0) waitpid(feeder, nullptr, 0);
  const double seconds = static_cast<double>(end.tv_sec - start.tv_sec) +
                         static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-9;
  std::printf("%.9f %ld %d\n", seconds, usage.ru_maxrss,
              WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  return 0;
}
