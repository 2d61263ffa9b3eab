// The checker's benchmark. Runs the built `parser` program as a child on
// generated programs and prints, side by side in one run:
//   - per profile, on one file: the checker's throughput, that of a plain
//     one-pass read that classifies every byte through a 256-entry table and
//     counts line ends (same block size), their ratio, and the checker's peak
//     memory (ru_maxrss of the child, from wait4); the two take turns, and
//     each figure is the best of its runs;
//   - the cost of the linear name lookup per table entry compared;
//   - peak memory on a small and on a very large file of the same profile;
//   - start-up: median time of `parser` on a one-line file against /bin/true;
//   - the console form against --format=json on one typical file;
//   - a teacher's folder: many small files checked by one `parser
//     --format=gnu` run, by the README's shell loop, and read by `cat`;
//   - the cost of one check of a small source in the process (CheckText in a
//     loop on the run stack); and of 1 MB sources of a few shapes, clean and
//     with a fault, plainly and with hints, in turns: what asking for hints
//     adds to a clean check, and what the hints add after a finding, in
//     plain checks of the clean source.
//
//   - a file and a pipe: the console form on a file by path and on the same
//     bytes through a pipe, and the GNU form on the pipe, each also for
//     another build given with --baseline (before and after a change).
//
// Usage: parser_bench [--mb N] [--big-mb N] [--runs N] [--dir DIR] [--files N]
//                     [--baseline PARSER] [--only PART]
// where PART is one of throughput, lookup, memory, forms, streams, folder,
// per-check, startup, adversarial.
#include <fcntl.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "check.h"
#include "generator.h"

extern char** environ;

namespace {

constexpr std::size_t kBlock = 64 * 1024;  // the checker's own read size
constexpr std::uint64_t kSeed = 20240501;

struct Options {
  std::uint64_t mb = 100;
  std::uint64_t bigMb = 1024;
  int runs = 3;
  std::string dir = "/tmp";
  int files = 10000;  // of the folder profile
  std::string baseline;  // another build of parser, measured beside this one
  std::string only;      // the one part to run; empty: all
};

double Now() {
  return std::chrono::duration<double>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct ChildResult {
  double seconds;
  long maxRssKb;
  int status;
  std::string output;
};

// Runs `argv` with standard input from /dev/null and standard output to a
// scratch file; returns its wall time, peak memory and output.
ChildResult RunChild(const std::vector<std::string>& args,
                     const std::string& outPath) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const double start = Now();
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::perror(argv[0]);
    std::exit(1);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  const double seconds = Now() - start;
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(outPath, std::ios::binary);
  std::string output((std::istreambuf_iterator<char>(in)), {});
  return {seconds, usage.ru_maxrss, status, output};
}

// Runs `args` through the static helper, which forks from its own small
// image, so that the peak memory is the child's alone.
ChildResult Measure(const std::vector<std::string>& args, const Options& o) {
  std::vector<std::string> all = {RUN_CHILD_EXE, o.dir + "/parser-bench.out"};
  all.insert(all.end(), args.begin(), args.end());
  const ChildResult helper = RunChild(all, o.dir + "/parser-bench.res");
  ChildResult r{0, 0, -1, {}};
  if (helper.status != 0 ||
      std::sscanf(helper.output.c_str(), "%lf %ld %d", &r.seconds, &r.maxRssKb,
                  &r.status) != 3) {
    std::fprintf(stderr, "could not measure %s\n", args[0].c_str());
    std::exit(1);
  }
  std::ifstream in(o.dir + "/parser-bench.out", std::ios::binary);
  r.output.assign(std::istreambuf_iterator<char>(in), {});
  return r;
}

// The checker on `path`, best of `runs`; stops the benchmark if the checker
// does not find the program clean, since the figures would then mean nothing.
ChildResult RunChecker(const std::string& path, const Options& o) {
  ChildResult best{1e30, 0, 0, {}};
  for (int i = 0; i < o.runs; ++i) {
    ChildResult r = Measure({PARSER_EXE, path}, o);
    if (r.status != 0 || r.output != "Done, no syntax errors detected...\r\n") {
      std::fprintf(stderr, "checker did not pass %s: %s\n", path.c_str(),
                   r.output.c_str());
      std::exit(1);
    }
    best.maxRssKb = std::max(best.maxRssKb, r.maxRssKb);
    best.seconds = std::min(best.seconds, r.seconds);
  }
  return best;
}

// The limit for a one-pass checker: read the file in blocks of the
// checker's size and look every byte up in a 256-entry class table, counting
// line ends and visible bytes. Both counts are packed into one 64-bit class
// value (line ends in the low half, visible bytes in the high half), so each
// byte costs one load and one add, without a branch; four-way unrolled into
// independent sums, so that the adds do not wait for each other. Returns the
// time of the one pass.
double OnePassRead(const std::string& path, std::uint64_t& lines) {
  // Reached through a volatile pointer, so that the compiler cannot fold the
  // lookups into comparisons: every byte really goes through the table.
  static std::array<std::uint64_t, 256> table;
  for (int b = 0; b < 256; ++b)
    table[b] = static_cast<std::uint64_t>(b == '\r') | (static_cast<std::uint64_t>(b > ' ') << 32);
  const std::uint64_t* volatile opaque = table.data();
  const std::uint64_t* const kClass = opaque;
  std::vector<unsigned char> block(kBlock);
  const double start = Now();
  const int fd = open(path.c_str(), O_RDONLY);
  std::uint64_t sum[4] = {0, 0, 0, 0};
  ssize_t n;
  while ((n = read(fd, block.data(), kBlock)) > 0) {
    const unsigned char* p = block.data();
    const std::size_t size = static_cast<std::size_t>(n);
    std::size_t j = 0;
    for (; j + 4 <= size; j += 4) {
      sum[0] += kClass[p[j]];
      sum[1] += kClass[p[j + 1]];
      sum[2] += kClass[p[j + 2]];
      sum[3] += kClass[p[j + 3]];
    }
    for (; j < size; ++j) sum[0] += kClass[p[j]];
  }
  close(fd);
  const double seconds = Now() - start;
  // The low half of a sum counts at most a quarter of the bytes, so for a
  // file below 16 GiB it cannot carry into the high half.
  std::uint64_t visible = 0;
  lines = 0;
  for (const std::uint64_t s : sum) {
    lines += s & 0xFFFFFFFFu;
    visible += s >> 32;
  }
  if (visible == 0) std::printf("(no visible byte)\n");
  return seconds;
}

std::string Generate(Profile profile, std::string_view name, std::uint64_t bytes,
                     const Options& o) {
  const std::string path =
      o.dir + "/parser-bench-" + std::string(name) + ".mod";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    std::perror(path.c_str());
    std::exit(1);
  }
  GenerateProgram(profile, bytes, kSeed, f);
  std::fclose(f);
  return path;
}

std::uint64_t FileSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  return static_cast<std::uint64_t>(in.tellg());
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

void PrintMachine() {
  std::ifstream cpu("/proc/cpuinfo");
  std::string line, model = "unknown";
  while (std::getline(cpu, line))
    if (line.rfind("model name", 0) == 0) {
      model = line.substr(line.find(':') + 2);
      break;
    }
  std::printf("machine: %s, %ld cores online (hardware_concurrency %u)\n",
              model.c_str(), sysconf(_SC_NPROCESSORS_ONLN),
              std::thread::hardware_concurrency());
  std::printf("checker: %s, run as a child process on each file\n"
              "(times: best of the runs; peak memory: ru_maxrss from wait4)\n\n",
              PARSER_EXE);
}

void Throughput(const Options& o) {
  struct Target {
    Profile profile;
    double maxRatio;  // 0: no throughput target
  };
  static constexpr Target kTargets[] = {
      {Profile::Typical, 4},  {Profile::LongComments, 2}, {Profile::LongNames, 3},
      {Profile::DeepNesting, 5}, {Profile::ManyNames, 0},
  };
  std::printf("%-11s %8s %10s %12s %12s %7s %7s %10s %8s\n", "profile", "MB", "lines",
              "check MB/s", "1-pass MB/s", "ratio", "target", "peak KB",
              "verdict");
  for (const Target& t : kTargets) {
    std::string_view name;
    for (const ProfileInfo& p : kProfiles)
      if (p.profile == t.profile) name = p.name;
    const std::string path = Generate(t.profile, name, o.mb << 20, o);
    const double mb = static_cast<double>(FileSize(path)) / (1 << 20);
    // The read and the checker take turns, so that both meet the machine in
    // the same state; each keeps its best time.
    std::uint64_t lines = 0;
    double read = 1e30;
    ChildResult check{1e30, 0, 0, {}};
    Options once = o;
    once.runs = 1;
    for (int i = 0; i < o.runs; ++i) {
      read = std::min(read, OnePassRead(path, lines));
      const ChildResult r = RunChecker(path, once);
      check.seconds = std::min(check.seconds, r.seconds);
      check.maxRssKb = std::max(check.maxRssKb, r.maxRssKb);
    }
    std::remove(path.c_str());
    const double ratio = check.seconds / read;
    const bool memoryMet = check.maxRssKb <= 4096;
    const bool speedMet = t.maxRatio == 0 || ratio <= t.maxRatio;
    char target[16] = "-";
    if (t.maxRatio > 0) std::snprintf(target, sizeof target, "%.0fx", t.maxRatio);
    std::printf("%-11.*s %8.1f %10llu %12.1f %12.1f %6.2fx %7s %10ld %8s\n",
                static_cast<int>(name.size()), name.data(), mb,
                static_cast<unsigned long long>(lines), mb / check.seconds,
                mb / read, ratio, target, check.maxRssKb,
                Verdict(speedMet && memoryMet));
    std::fflush(stdout);
  }
  std::printf("(targets: ratio as shown, peak memory at most 4096 KB)\n\n");
}

void Lookup(const Options& o) {
  constexpr int kDeclarations = 20000, kUses = 200000;
  std::uint64_t comparisons = 0, none = 0;
  const std::string withNames = o.dir + "/parser-bench-lookup.mod";
  const std::string withNumbers = o.dir + "/parser-bench-lookup0.mod";
  std::ofstream(withNames, std::ios::binary)
      << LookupProgram(kDeclarations, kUses, kSeed, true, comparisons);
  std::ofstream(withNumbers, std::ios::binary)
      << LookupProgram(kDeclarations, kUses, kSeed, false, none);
  const double tNames = RunChecker(withNames, o).seconds;
  const double tNumbers = RunChecker(withNumbers, o).seconds;
  std::remove(withNames.c_str());
  std::remove(withNumbers.c_str());
  const double ns = (tNames - tNumbers) * 1e9 / static_cast<double>(comparisons);
  std::printf("lookup: %d declarations, %d uses in all, %llu entries compared\n",
              kDeclarations, kUses, static_cast<unsigned long long>(comparisons));
  std::printf("lookup: %.3f s with the uses, %.3f s with numbers in their place\n",
              tNames, tNumbers);
  std::printf("lookup: %.3f ns per name compared (target at most 1): %s\n\n", ns,
              Verdict(ns <= 1.0));
}

// Peak memory of each profile at 10 MB and at the big size: it must not grow
// with the source. (The deep profile is never smaller than its fixed chain of
// nested procedures, some 30 MB.)
void MemoryBySize(const Options& o) {
  bool met = true;
  for (const ProfileInfo& p : kProfiles) {
    long peak[2];
    const std::uint64_t sizes[2] = {10, o.bigMb};
    for (int i = 0; i < 2; ++i) {
      const std::string path = Generate(p.profile, "size", sizes[i] << 20, o);
      const double mb = static_cast<double>(FileSize(path)) / (1 << 20);
      Options once = o;
      once.runs = 1;
      const ChildResult r = RunChecker(path, once);
      std::remove(path.c_str());
      peak[i] = r.maxRssKb;
      std::printf("memory: %-10.*s %7.1f MB: peak %ld KB, %.1f MB/s\n",
                  static_cast<int>(p.name.size()), p.name.data(), mb, r.maxRssKb,
                  mb / r.seconds);
      std::fflush(stdout);
    }
    met = met && peak[1] <= peak[0] + 64 && peak[1] <= 4096;
  }
  std::printf("memory: the same for both sizes and at most 4096 KB: %s\n\n",
              Verdict(met));
}

void Startup(const Options& o) {
  constexpr int kRuns = 400;
  const std::string source = o.dir + "/parser-bench-oneline.mod";
  std::ofstream(source, std::ios::binary) << "MODULE m; BEGIN END m;\r\n";
  const std::string out = o.dir + "/parser-bench.out";
  std::vector<double> parser, truth;
  for (int i = 0; i < kRuns; ++i) {  // alternating, so both see the same machine
    parser.push_back(RunChild({PARSER_EXE, source}, out).seconds);
    truth.push_back(RunChild({"/bin/true"}, out).seconds);
  }
  std::remove(source.c_str());
  std::remove(out.c_str());
  auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  };
  const double p = median(parser), t = median(truth);
  std::printf("startup: median of %d runs: parser %.1f us, /bin/true %.1f us, "
              "ratio %.2fx (target at most 1.2x): %s\n",
              kRuns, p * 1e6, t * 1e6, p / t, Verdict(p / t <= 1.2));
}

// The console form against the JSON form on one typical file given by path.
// The JSON form streams it as the console form does and reads it whole for
// a second check with hints only after a finding, so on a clean source
// neither may cost more.
void ConsoleAndJson(const Options& o) {
  const std::uint64_t mb = std::min<std::uint64_t>(o.mb, 32);
  const std::string path = Generate(Profile::Typical, "forms", mb << 20, o);
  const double size = static_cast<double>(FileSize(path)) / (1 << 20);
  ChildResult console{1e30, 0, 0, {}}, json{1e30, 0, 0, {}};
  for (int i = 0; i < o.runs; ++i) {
    const ChildResult c = Measure({PARSER_EXE, path}, o);
    const ChildResult j = Measure({PARSER_EXE, "--format=json", path}, o);
    if (c.status != 0 || j.status != 0 || j.output.find("\"outcome\":\"clean\"") == std::string::npos) {
      std::fprintf(stderr, "the checker did not pass %s: %s%s\n", path.c_str(),
                   c.output.c_str(), j.output.c_str());
      std::exit(1);
    }
    console.seconds = std::min(console.seconds, c.seconds);
    json.seconds = std::min(json.seconds, j.seconds);
    console.maxRssKb = std::max(console.maxRssKb, c.maxRssKb);
    json.maxRssKb = std::max(json.maxRssKb, j.maxRssKb);
  }
  std::remove(path.c_str());
  std::printf("forms: typical %.1f MB: console %.1f MB/s (peak %ld KB), "
              "--format=json %.1f MB/s (peak %ld KB), ratio %.2fx\n\n",
              size, size / console.seconds, console.maxRssKb, size / json.seconds,
              json.maxRssKb, json.seconds / console.seconds);
}

// One way of giving a file to a build: its arguments, and whether the file
// comes through a pipe.
struct StreamWay {
  const char* name;
  bool piped;
  bool gnu;
};

// The best time and the peak memory of `exe` checking `path` the way `way`
// says; the output must be the clean one of that form.
ChildResult StreamRun(const std::string& exe, const std::string& path, const StreamWay& way,
                      const Options& o) {
  ChildResult best{1e30, 0, 0, {}};
  for (int i = 0; i < o.runs; ++i) {
    std::vector<std::string> args;
    if (way.piped) args = {"-p", path};
    args.push_back(exe);
    if (way.gnu) args.push_back("--format=gnu");
    if (!way.piped) args.push_back(path);
    const ChildResult r = Measure(args, o);
    const std::string clean = way.gnu ? "" : "Done, no syntax errors detected...\r\n";
    if (r.status != 0 || r.output != clean) {
      std::fprintf(stderr, "%s did not pass %s (%s): %s\n", exe.c_str(), path.c_str(), way.name,
                   r.output.c_str());
      std::exit(1);
    }
    best.seconds = std::min(best.seconds, r.seconds);
    best.maxRssKb = std::max(best.maxRssKb, r.maxRssKb);
  }
  return best;
}

void Streams(const Options& o) {
  const std::uint64_t mb = std::min<std::uint64_t>(o.mb, 64);
  const std::string path = Generate(Profile::Typical, "streams", mb << 20, o);
  const double size = static_cast<double>(FileSize(path)) / (1 << 20);
  const StreamWay ways[] = {{"console, file", false, false},
                            {"console, pipe", true, false},
                            {"gnu, pipe", true, true}};
  std::printf("a file and a pipe: typical %.1f MB, best of %d\n", size, o.runs);
  std::printf("  %-14s %22s", "", "this build");
  if (!o.baseline.empty()) std::printf(" %22s", "baseline");
  std::printf("\n");
  for (const StreamWay& way : ways) {
    const ChildResult now = StreamRun(PARSER_EXE, path, way, o);
    std::printf("  %-14s %8.1f MB/s %6ld KB", way.name, size / now.seconds, now.maxRssKb);
    if (!o.baseline.empty()) {
      const ChildResult then = StreamRun(o.baseline, path, way, o);
      std::printf(" %8.1f MB/s %6ld KB", size / then.seconds, then.maxRssKb);
    }
    std::printf("\n");
  }
  std::printf("\n");
  std::remove(path.c_str());
}

// The shell loop between the README's loop markers, without its fence.
std::string ReadmeLoop() {
  std::ifstream in(PARSER_README);
  std::string line, loop;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line == "<!-- loop:end -->") break;
    if (inside && line.rfind("```", 0) != 0) loop += line + "\n";
    if (line == "<!-- loop:start -->") inside = true;
  }
  if (loop.empty()) {
    std::fprintf(stderr, "no loop between the markers in %s\n", PARSER_README);
    std::exit(1);
  }
  return loop;
}

// A teacher's folder: `o.files` typical programs of about 2 KB each, checked
// by one run of `parser --format=gnu` over all of them, by the README's
// shell loop (a run of the checker, `tr` and `grep` per file), and read by
// `cat` to /dev/null, in turns; each keeps its best time (the loop, far the
// slowest, runs once).
void Folder(const Options& o) {
  const std::string dir = o.dir + "/parser-bench-folder";
  const std::string bin = o.dir + "/parser-bench-bin";
  mkdir(dir.c_str(), 0755);
  mkdir(bin.c_str(), 0755);
  std::vector<std::string> files;
  std::uint64_t bytes = 0;
  for (int i = 0; i < o.files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/s%05d.mod", i);
    files.push_back(dir + name);
    std::FILE* f = std::fopen(files.back().c_str(), "wb");
    if (f == nullptr) {
      std::perror(files.back().c_str());
      std::exit(1);
    }
    GenerateProgram(Profile::Typical, 512, kSeed + static_cast<std::uint64_t>(i), f);
    std::fclose(f);
    bytes += FileSize(files.back());
  }
  const std::string loop = bin + "/loop.sh";
  std::ofstream(loop) << ReadmeLoop();
  const std::string link = bin + "/parser";
  std::remove(link.c_str());
  if (symlink(PARSER_EXE, link.c_str()) != 0) {
    std::perror(link.c_str());
    std::exit(1);
  }
  std::vector<std::string> check = {PARSER_EXE, "--format=gnu"}, cat = {"/bin/cat"};
  check.insert(check.end(), files.begin(), files.end());
  cat.insert(cat.end(), files.begin(), files.end());

  double tCheck = 1e30, tCat = 1e30;
  long peak = 0;
  for (int i = 0; i < o.runs; ++i) {
    tCat = std::min(tCat, RunChild(cat, "/dev/null").seconds);
    const ChildResult r = Measure(check, o);
    if (r.status != 0 || !r.output.empty()) {
      std::fprintf(stderr, "the checker did not pass the folder (status %d): %.300s\n",
                   r.status, r.output.c_str());
      std::exit(1);
    }
    tCheck = std::min(tCheck, r.seconds);
    peak = std::max(peak, r.maxRssKb);
  }
  // The loop with the folder's `parser` first on PATH; it lists no file.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  const ChildResult shell = RunChild({"/bin/sh", loop, dir}, o.dir + "/parser-bench.out");
  setenv("PATH", oldPath.c_str(), 1);
  if (shell.status != 0 || !shell.output.empty()) {
    std::fprintf(stderr, "the README loop listed files: %.300s\n", shell.output.c_str());
    std::exit(1);
  }
  for (const std::string& f : files) std::remove(f.c_str());
  std::remove(loop.c_str());
  std::remove(link.c_str());
  std::remove((o.dir + "/parser-bench.out").c_str());
  std::remove((o.dir + "/parser-bench.res").c_str());
  rmdir(dir.c_str());
  rmdir(bin.c_str());

  const double loopRatio = shell.seconds / tCheck, catRatio = tCheck / tCat;
  std::printf("folder: %d files, %.1f KB each on average, %.1f MB in all\n", o.files,
              static_cast<double>(bytes) / o.files / 1024, static_cast<double>(bytes) / (1 << 20));
  std::printf("folder: parser --format=gnu, one run   %9.3f s  (peak %ld KB)\n", tCheck, peak);
  std::printf("folder: the README's shell loop        %9.3f s  %8.1fx the one run "
              "(target at least 50x): %s\n",
              shell.seconds, loopRatio, Verdict(loopRatio >= 50));
  std::printf("folder: cat of all files to /dev/null  %9.3f s  the one run takes %.2fx "
              "(target at most 3x): %s\n\n",
              tCat, catRatio, Verdict(catRatio <= 3));
}

// A typical program of about `bytes` bytes, as text.
std::string GeneratedTypical(std::string_view name, std::uint64_t bytes, const Options& o) {
  const std::string path = Generate(Profile::Typical, name, bytes, o);
  std::ifstream in(path, std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(in), {});
  std::remove(path.c_str());
  return text;
}

// One check of a small source in the process: CheckText in a loop that runs
// on the run stack as a whole, as a front end checking many sources does;
// and, for comparison, the same calls made from outside it, where each call
// is handed over to the run stack's thread.
struct PerCheckLoop {
  std::string_view source;
  CheckOptions options;
  int checks;
  int clean = 0;
};

void CheckLoop(void* context) {
  PerCheckLoop& loop = *static_cast<PerCheckLoop*>(context);
  for (int i = 0; i < loop.checks; ++i)
    loop.clean += CheckText(loop.source, loop.options).outcome == Outcome::Clean;
}

// The checks of a large source, plainly and with hints, in turns on the
// run stack: `rounds` times a loop of `checks` checks of each; each keeps
// its best time per check.
struct LargeChecks {
  std::string_view source;
  int checks;
  int rounds;
  double plain = 1e30, hints = 1e30;  // seconds per check
  bool clean = false;
};

double TimeChecks(std::string_view source, const CheckOptions& options, int checks, bool& clean) {
  const double start = Now();
  for (int i = 0; i < checks; ++i) clean = CheckText(source, options).outcome == Outcome::Clean;
  return (Now() - start) / checks;
}

void LargeLoop(void* context) {
  LargeChecks& l = *static_cast<LargeChecks*>(context);
  CheckOptions plain, hints;
  hints.hints = true;
  for (int r = 0; r < l.rounds; ++r) {
    bool cleanPlain = false, cleanHints = false;
    l.plain = std::min(l.plain, TimeChecks(l.source, plain, l.checks, cleanPlain));
    l.hints = std::min(l.hints, TimeChecks(l.source, hints, l.checks, cleanHints));
    l.clean = cleanPlain && cleanHints;
  }
}

// A program of about `bytes` bytes that is one module body of assignments
// "x := x + 1;", the last two statements given as `last` (with what stands
// between the body's BEGIN and its first statement as `opening`).
std::string OneBody(std::size_t bytes, std::string_view opening, std::string_view last) {
  std::string text = "MODULE m;\nVAR x, y;\nBEGIN\n";
  text += opening;
  while (text.size() < bytes) text += "  x := x + 1;\n";
  text += last;
  text += "END m;\n";
  return text;
}

// A program of about `bytes` bytes of procedures that each declare `tmp`,
// and a module body whose last statement is `last`; with `comment`, a
// comment first that holds the word "foo".
std::string ManyProcedures(std::size_t bytes, std::string_view last, bool comment) {
  std::string text = comment ? "MODULE m;\n(* foo *)\nVAR a, b;\n" : "MODULE m;\nVAR a, b;\n";
  for (int i = 0; text.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    text += "PROCEDURE p" + n + ";\nVAR tmp;\nBEGIN\n  tmp := a + " + n +
            ";\n  WHILE tmp < 10 DO tmp := tmp + 1 END;\n  b := tmp\nEND p" + n + ";\n";
  }
  text += "BEGIN\n  a := 0;\n  ";
  text += last;
  text += "\nEND m;\n";
  return text;
}

// Times `faulty` and `clean` (a clean text of the same shape) plainly and
// with hints, in turns; prints what asking for hints adds to the clean
// check (nothing is made for it), and what the hints add after the
// finding, in plain checks of the clean text (what checking the whole
// source costs; a plain check of a source that fails early costs far less).
// Returns false if a source is not as it should be.
bool TimeLarge(const char* name, std::string_view clean, std::string_view faulty, int rounds) {
  LargeChecks c{clean, 10, rounds}, f{faulty, 10, rounds};
  if (!OnRunStack(LargeLoop, &c) || !OnRunStack(LargeLoop, &f)) {
    std::fprintf(stderr, "no run stack\n");
    std::exit(1);
  }
  if (!c.clean || f.clean) {
    std::fprintf(stderr, "the sources of \"%s\" are not what they should be\n", name);
    return false;
  }
  const double added = (f.hints - f.plain) / c.plain;
  std::printf("per check: %-46s plain %6.3f ms, with hints %6.3f ms; clean %6.3f ms, with hints %6.3f ms"
              " (%+.1f%%): the hints add %.2f plain checks (target at most 1): %s\n",
              name, f.plain * 1e3, f.hints * 1e3, c.plain * 1e3, c.hints * 1e3,
              (c.hints / c.plain - 1) * 100, added, Verdict(added <= 1));
  return true;
}

// What hints cost after a finding on a large source, against a plain check
// of it: at most the cost of one plain check; on a clean source they are
// never made. The usual state in an editor, a 1 MB program (typical
// profile) with an unknown name near its end, or a ';' missing there; and
// 1 MB of one module body, with a ';' missing at its end, an unknown name at
// its start, and a WHILE at its start whose END is missing (its body the
// whole program: the reading of the text from the last statement before
// the fault that the parser marks then reads nearly all of it); and 1 MB of
// procedures, with a name used in the module's body that each declares
// (the hint names the last: all the text is read for them), or that only a
// comment holds.
void PerCheckLarge(const Options& o) {
  std::string typical;
  {
    const std::string path = Generate(Profile::Typical, "large", 1 << 20, o);
    std::ifstream in(path, std::ios::binary);
    typical.assign(std::istreambuf_iterator<char>(in), {});
    std::remove(path.c_str());
  }
  const std::size_t mb = 1 << 20;
  const std::string body = OneBody(mb, "", "  x := 1;\n  x := 2\n");
  const std::string loop = OneBody(mb, "  WHILE x < 1 DO\n", "  x := 1;\n  x := 2\n  END\n");
  const std::string procedures = ManyProcedures(mb, "a := 1", false);
  const std::string commented = ManyProcedures(mb, "a := 1", true);
  struct Shape {
    const char* name;
    std::string_view clean;
    std::string faulty;
  };
  const Shape shapes[] = {
      {"1 MB typical, an unknown name near its end", typical, WithUnknownNameNearItsEnd(typical)},
      {"1 MB typical, a ';' missing near its end", typical, WithSemicolonMissingNearItsEnd(typical)},
      {"1 MB body, a ';' missing near its end", body, OneBody(mb, "", "  x := 1\n  x := 2\n")},
      {"1 MB body, an unknown name at its start", body, OneBody(mb, "  z := 1;\n", "  x := 1;\n  x := 2\n")},
      {"1 MB body in a WHILE whose END is missing", loop,
       OneBody(mb, "  WHILE x < 1 DO\n", "  x := 1;\n  x := 2\n")},
      // Each procedure declares the name: all the text is read for where.
      {"1 MB procedures, each one's local used outside", procedures,
       ManyProcedures(mb, "WRITE tmp", false)},
      // The name written only in a comment: no declaration, no reading.
      {"1 MB procedures, a name from a comment used", commented, ManyProcedures(mb, "WRITE foo", true)},
  };
  const int rounds = std::max(o.runs, 1) * 5;
  for (const Shape& shape : shapes)
    if (!TimeLarge(shape.name, shape.clean, shape.faulty, rounds)) std::exit(1);
  std::printf("(best of %d rounds of 10 checks each, plain and with hints in turns)\n\n", rounds);
}

void PerCheck(const Options& o) {
  const std::string typical = GeneratedTypical("small", 512, o);
  struct Source {
    const char* name;
    std::string_view text;
    bool hints;
    bool clean;
    bool allErrors = false;
  };
  // The same program with an unknown name in its last statement sequence:
  // hints are made only after a finding, so only a faulty source shows
  // what they cost.
  std::string faulty = typical;
  faulty.insert(faulty.rfind("BEGIN") + 5, " qqq := 1;");
  // And with a fault in three places, at its start, middle and end, checked
  // to the end: going on after errors is to cost at most one plain check.
  std::string faults = typical;
  for (const std::size_t at : {faults.rfind("BEGIN"), faults.rfind("BEGIN", faults.size() / 2),
                               faults.find("BEGIN")})
    faults.insert(at + 5, " x := ;");
  const Source sources[] = {
      {"one line", "MODULE m; BEGIN END m;\r\n", false, true},
      {"typical", typical, false, true},
      {"typical, hints", typical, true, true},
      {"typical, an error", faulty, false, false},
      {"typical, an error, hints", faulty, true, false},
      {"typical, an error, all", faulty, false, false, true},
      {"typical, 3 faults, all", faults, false, false, true},
  };
  constexpr int kChecks = 20000;
  for (const Source& src : sources) {
    PerCheckLoop loop{src.text, {}, kChecks};
    loop.options.hints = src.hints;
    loop.options.allErrors = src.allErrors;
    double onStack = 1e30, handedOver = 1e30;
    for (int r = 0; r < o.runs; ++r) {
      loop.clean = 0;
      double start = Now();
      if (!OnRunStack(CheckLoop, &loop)) {
        std::fprintf(stderr, "no run stack\n");
        std::exit(1);
      }
      onStack = std::min(onStack, Now() - start);
      start = Now();
      CheckLoop(&loop);
      handedOver = std::min(handedOver, Now() - start);
    }
    if (loop.clean != (src.clean ? 2 * kChecks : 0)) {
      std::fprintf(stderr, "the %s source is not what it should be\n", src.name);
      std::exit(1);
    }
    std::printf("per check: %-24s %6zu bytes: %7.2f us on the run stack, %7.2f us "
                "handed over per call\n",
                src.name, src.text.size(), onStack * 1e6 / kChecks, handedOver * 1e6 / kChecks);
  }
  std::printf("\n");
  PerCheckLarge(o);
}

// Sources built to make recovery work hard: one error, then a token that
// fails again every token or two, 200000 times over; each checked going on
// after errors (the cap of --all-errors, 10) and checked plain, against a
// clean typical source checked at the same rate per byte. A source with errors is to
// cost at most one plain check more.
double BestCheck(std::string_view source, const CheckOptions& options, int runs) {
  double best = 1e30;
  for (int r = 0; r < runs; ++r) {
    const double start = Now();
    const CheckResult result = CheckText(source, options);
    best = std::min(best, Now() - start);
    if (result.findings.empty()) {
      std::fprintf(stderr, "an adversarial source checked clean\n");
      std::exit(1);
    }
  }
  return best;
}

std::string Repeated(std::string_view head, std::string_view unit, std::string_view tail) {
  constexpr int kRepeats = 200000;
  std::string out(head);
  out.reserve(head.size() + unit.size() * kRepeats + tail.size());
  for (int i = 0; i < kRepeats; ++i) out += unit;
  out += tail;
  return out;
}

void Adversarial(const Options& o) {
  const std::string typical = GeneratedTypical("clean", 1200000, o);
  double clean = 1e30;
  for (int r = 0; r < o.runs; ++r) {
    const double start = Now();
    if (CheckText(typical).outcome != Outcome::Clean) {
      std::fprintf(stderr, "the typical source is not clean\n");
      std::exit(1);
    }
    clean = std::min(clean, Now() - start);
  }
  std::printf("adversarial: %-24s %8zu bytes: %8.2f ms\n", "clean typical", typical.size(),
              clean * 1e3);
  const std::string body = "MODULE m;\nVAR x;\nBEGIN\n  x := ;\n";
  const struct {
    const char* name;
    std::string text;
  } sources[] = {
      {"200k ELSE after an error", Repeated(body, "  ELSE\n", "END m;\n")},
      {"200k VAR ;", Repeated("MODULE m;\n", "VAR ;\n", "BEGIN\nEND m;\n")},
      {"200k CONST ;", Repeated("MODULE m;\n", "CONST ;\n", "BEGIN\nEND m;\n")},
      {"200k x := ;", Repeated(body, "  x := ;\n", "END m;\n")},
      {"200k x := 1 2", Repeated(body, "  x := 1 2\n", "END m;\n")},
  };
  CheckOptions all;
  all.allErrors = true;
  all.maxErrors = 10;
  for (const auto& src : sources) {
    const double going = BestCheck(src.text, all, o.runs);
    const double plain = BestCheck(src.text, {}, o.runs);
    // A clean check of as many bytes, at the clean source's rate.
    const double cleanOfSize =
        clean * static_cast<double>(src.text.size()) / static_cast<double>(typical.size());
    std::printf("adversarial: %-24s %8zu bytes: %7.2f ms going on after errors, %5.2f ms plain, "
                "%5.2f ms a clean check of its size (at most one more: %s)\n",
                src.name, src.text.size(), going * 1e3, plain * 1e3, cleanOfSize * 1e3,
                Verdict(going <= plain + cleanOfSize));
  }
  std::printf("\n");
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--mb") o.mb = std::strtoull(argv[i + 1], nullptr, 10);
    else if (flag == "--big-mb") o.bigMb = std::strtoull(argv[i + 1], nullptr, 10);
    else if (flag == "--runs") o.runs = std::atoi(argv[i + 1]);
    else if (flag == "--dir") o.dir = argv[i + 1];
    else if (flag == "--files") o.files = std::atoi(argv[i + 1]);
    else if (flag == "--baseline") o.baseline = argv[i + 1];
    else if (flag == "--only") o.only = argv[i + 1];
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  struct Part {
    const char* name;
    void (*run)(const Options&);
  };
  constexpr Part kParts[] = {{"throughput", Throughput}, {"lookup", Lookup},
                             {"memory", MemoryBySize},   {"forms", ConsoleAndJson},
                             {"streams", Streams},       {"folder", Folder},
                             {"per-check", PerCheck},    {"startup", Startup},
                             {"adversarial", Adversarial}};
  PrintMachine();
  for (const Part& part : kParts)
    if (o.only.empty() || o.only == part.name) part.run(o);
}
