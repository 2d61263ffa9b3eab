// Runs the built checker as a user does: a path argument or standard input as
// the source, a terminal, a pipe or a file on each side, and compares every
// byte of standard output and the exit status.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <elf.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>

#include "run_helper.h"

namespace {

using cli::In;
using cli::Out;
using cli::RunResult;
using cli::Launch;

const std::string kClean = "MODULE m; BEGIN END m;";
const std::string kUnknown = "MODULE m; BEGIN x := 1 END m;";
const std::string kDone = "Done, no syntax errors detected...\r\n";
const std::string kUnknownLine = "1: Error 4: Unknown Identifier\r\n";

// The address in a failure report's first line differs between builds; it is
// checked for its form here and replaced by XXXXXXXX so that the rest of the
// output can be compared byte for byte.
std::string MaskAddress(const std::string& out) {
  static const std::regex first(
      "^(Exception [A-Za-z]+ in Modul parser bei )[0-9A-F]{8}\\.\n");
  return std::regex_replace(out, first, "$1XXXXXXXX.\n",
                            std::regex_constants::format_first_only);
}

std::string Report(const std::string& kind, const std::string& message) {
  return "Exception " + kind + " in Modul parser bei XXXXXXXX.\n" + message + "\r\n";
}
std::string IoReport(const std::string& message) {
  return Report("InputOutputFailure", message);
}

// ---- The table ------------------------------------------------------------

// How the source reaches the checker.
enum class Given {
  Path,          // argument 1 names the file holding the source
  StdinFile,     // no argument; standard input redirected from that file
  StdinPipe,     // no argument; the source fed through a pipe
  EmptyArgFile,  // argument 1 is ""; standard input redirected from the file
  EmptyArgPipe,  // argument 1 is ""; the source fed through a pipe
  Named,         // argument 1 is `name` inside the test's directory
};

struct Case {
  std::string name;
  std::string source;  // written to src.mod in the test's directory
  Given given;
  std::string arg;  // for Given::Named
  std::optional<std::string> input;  // Path/Named: a pipe holding this, else /dev/null
  std::string expected;               // after MaskAddress
  int exitStatus;
};

std::string Digits(std::size_t n) { return std::string(n, '1'); }

// A thousand-digit literal: its report is longer than 1024 characters and is
// cut there, losing its closing period.
std::string CutConversionReport() {
  const std::string full = "Exception ConversionFailure in Modul parser bei XXXXXXXX.\n'" +
                           Digits(1000) + "' ist kein gültiger Integerwert.";
  return full.substr(0, 1024) + "\r\n";
}

std::vector<Case> Cases() {
  return {
      {"CleanPath", kClean, Given::Path, "", std::nullopt, kDone, 0},
      {"CleanPathEnterPressed", kClean, Given::Path, "", "\n", kDone, 0},
      {"CleanPathInputAtEnd", kClean, Given::Path, "", "", kDone, 0},
      {"DiagnosticPath", kUnknown, Given::Path, "", std::nullopt, kUnknownLine, 0},
      {"DiagnosticPathEnterPressed", kUnknown, Given::Path, "", "x\r\n", kUnknownLine, 0},
      {"CleanStdinFile", kClean, Given::StdinFile, "", {}, kDone, 0},
      {"DiagnosticStdinFile", kUnknown, Given::StdinFile, "", {}, kUnknownLine, 0},
      {"CleanStdinPipe", kClean, Given::StdinPipe, "", {}, kDone, 0},
      {"DiagnosticStdinPipe", kUnknown, Given::StdinPipe, "", {}, kUnknownLine, 0},
      {"CleanEmptyArgFile", kClean, Given::EmptyArgFile, "", {}, kDone, 0},
      {"DiagnosticEmptyArgPipe", kUnknown, Given::EmptyArgPipe, "", {}, kUnknownLine, 0},
      {"MissingFile", kClean, Given::Named, "missing.mod", "\n",
       IoReport("Datei nicht gefunden."), 1},
      {"MissingDirectory", kClean, Given::Named, "nodir/src.mod", "\n",
       IoReport("Ungültiger Dateiname."), 1},
      {"FileAsDirectory", kClean, Given::Named, "src.mod/x.mod", "\n",
       IoReport("Ungültiger Dateiname."), 1},
      {"DirectoryAsPath", kClean, Given::Named, "dir", "\n",
       IoReport("E/A-Fehler " + std::to_string(EISDIR) + "."), 1},
      {"NumberTooLarge", "MODULE m; CONST c = 2147483648; BEGIN END m;", Given::Path, "",
       std::nullopt,
       Report("ConversionFailure", "'2147483648' ist kein gültiger Integerwert."), 1},
      {"ReportCutAt1024", "MODULE m; CONST c = " + Digits(1000) + "; BEGIN END m;",
       Given::StdinFile, "", {}, CutConversionReport(), 1},
  };
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CommandLine : public testing::TestWithParam<std::tuple<Case, Out>> {};

TEST_P(CommandLine, Output) {
  const auto& [c, out] = GetParam();
  cli::TempDir dir;
  const std::string src = dir / "src.mod";
  ASSERT_TRUE(cli::WriteFile(src, c.source));
  ASSERT_EQ(mkdir((dir / "dir").c_str(), 0755), 0);

  Launch launch;
  launch.argv = {PARSER_EXE};
  const bool fromFile = c.given == Given::StdinFile || c.given == Given::EmptyArgFile;
  const bool fromPipe = c.given == Given::StdinPipe || c.given == Given::EmptyArgPipe;
  if (c.given == Given::Path) launch.argv.push_back(src);
  if (c.given == Given::Named) launch.argv.push_back(dir / c.arg);
  if (c.given == Given::EmptyArgFile || c.given == Given::EmptyArgPipe) launch.argv.push_back("");
  if (fromFile) {
    launch.in = In::File;
    launch.stdinPath = src;
  } else if (fromPipe) {
    launch.in = In::Pipe;
    launch.stdinBytes = c.source;
  } else if (c.input) {
    launch.in = In::Pipe;
    launch.stdinBytes = *c.input;
  }
  launch.out = out;
  launch.stdoutPath = dir / "out.txt";

  const RunResult r = cli::Run(launch);
  cli::ExpectExited(r);
  EXPECT_EQ(MaskAddress(r.output), c.expected);
  EXPECT_EQ(r.exitStatus, c.exitStatus);
}

INSTANTIATE_TEST_SUITE_P(
    cli, CommandLine, testing::Combine(testing::ValuesIn(Cases()),
                                       testing::Values(Out::Pipe, Out::File)),
    [](const testing::TestParamInfo<CommandLine::ParamType>& info) {
      return std::get<0>(info.param).name +
             (std::get<1>(info.param) == Out::File ? "ToFile" : "ToPipe");
    });

// ---- One stream for the source and the wait -------------------------------

// A shell runs the checker and then `cat` on the same standard input, so the
// output shows, after "|", what the checker left unread.
struct SharedCase {
  std::string name;
  bool sourceOnStdin;  // else the source is src.mod, given by path
  std::string source;
  std::string stdinBytes;  // when the source is given by path
  bool stdinIsPipe;
  std::string expected;
};

std::vector<SharedCase> SharedCases() {
  const std::string warn1 = "1: Code after Module END is ignored!\r\n";
  return {
      // The scanner stops after the blank behind X; no terminal, so no wait:
      // the rest of the line is left for the next reader.
      {"SourceThenLine", true, kClean + " x wait\ntail\n", "", false,
       warn1 + kDone + "|wait\ntail\n"},
      // The look-ahead carriage return is the scanner's; the line feed after
      // it is left.
      {"SourceEndsAtCarriageReturn", true, kClean + " x\r\nrest\n", "", false,
       "2: Code after Module END is ignored!\r\n" + kDone + "|\nrest\n"},
      {"SourceToEnd", true, kClean, "", false, kDone + "|"},
      {"PathFileStaysUnread", false, kClean, "one\ntwo\n", false, kDone + "|one\ntwo\n"},
      {"PathFileWithCarriageReturnLineFeedStaysUnread", false, kClean, "one\r\ntwo\n", false,
       kDone + "|one\r\ntwo\n"},
      {"PathPipeStaysUnread", false, kClean, "one\ntwo\n", true, kDone + "|one\ntwo\n"},
      {"DiagnosticPipeStaysUnread", false, kUnknown, "one\ntwo\n", true,
       kUnknownLine + "|one\ntwo\n"},
      {"DiagnosticFileStaysUnread", false, kUnknown, "one\ntwo\n", false,
       kUnknownLine + "|one\ntwo\n"},
      {"NoWaitAfterReport", false, "MODULE m; CONST c = 99999999999; BEGIN END m;",
       "one\ntwo\n", false,
       Report("ConversionFailure", "'99999999999' ist kein gültiger Integerwert.") +
           "|one\ntwo\n"},
  };
}

void PrintTo(const SharedCase& c, std::ostream* os) { *os << c.name; }

class SharedStdin : public testing::TestWithParam<SharedCase> {};

TEST_P(SharedStdin, LeavesTheRestUnread) {
  const SharedCase& c = GetParam();
  cli::TempDir dir;
  const std::string src = dir / "src.mod";
  const std::string in = dir / "stdin.txt";
  ASSERT_TRUE(cli::WriteFile(src, c.source));
  ASSERT_TRUE(cli::WriteFile(in, c.stdinBytes));

  Launch launch;
  launch.argv = {"/bin/sh", "-c", "\"$0\" \"$@\"; printf '|'; cat", PARSER_EXE};
  if (c.sourceOnStdin) {
    launch.in = In::File;
    launch.stdinPath = src;
  } else {
    launch.argv.push_back(src);
    launch.in = c.stdinIsPipe ? In::Pipe : In::File;
    launch.stdinPath = in;
    launch.stdinBytes = c.stdinBytes;
  }
  const RunResult r = cli::Run(launch);
  cli::ExpectExited(r);
  EXPECT_EQ(MaskAddress(r.output), c.expected);
}

INSTANTIATE_TEST_SUITE_P(cli, SharedStdin, testing::ValuesIn(SharedCases()),
                         [](const testing::TestParamInfo<SharedCase>& info) {
                           return info.param.name;
                         });

// ---- The wait for Enter -------------------------------------------------

// A pipe that stays open and holds more lines: nobody is there to press
// Enter, so the run ends at once, without waiting for the pipe to end.
TEST(cli, NoWaitOnAnOpenPipe) {
  cli::TempDir dir;
  const std::string src = dir / "src.mod";
  ASSERT_TRUE(cli::WriteFile(src, kClean));
  Launch launch;
  launch.argv = {PARSER_EXE, src};
  launch.in = In::OpenPipe;
  cli::Child child = cli::Spawn(launch);
  ASSERT_GT(child.pid, 0);
  const std::string lines = "one\ntwo\n";
  ASSERT_EQ(write(child.stdinWrite, lines.data(), lines.size()),
            static_cast<ssize_t>(lines.size()));
  const RunResult r = cli::Finish(child, "", /*closeInput=*/false);
  cli::ExpectExited(r);
  EXPECT_EQ(r.output, kDone);
  EXPECT_EQ(r.exitStatus, 0);
}

// The README's trap: a `while read` loop whose body runs the checker. Each
// run must leave the loop's input alone, so every file is checked.
TEST(cli, WhileReadLoopChecksEveryFile) {
  cli::TempDir dir;
  std::string names;
  for (int i = 0; i < 5; ++i) {
    const std::string src = dir / (std::to_string(i) + ".mod");
    ASSERT_TRUE(cli::WriteFile(src, i % 2 == 0 ? kClean : kUnknown));
    names += src + "\n";
  }
  Launch launch = cli::Args(
      {"/bin/sh", "-c", "while read -r f; do \"$0\" \"$f\"; done", PARSER_EXE});
  launch.in = In::Pipe;
  launch.stdinBytes = names;
  const RunResult r = cli::Run(launch);
  cli::ExpectExited(r);
  EXPECT_EQ(r.output, kDone + kUnknownLine + kDone + kUnknownLine + kDone);
}

// ---- Paths ----------------------------------------------------------------

// A path far beyond 259 characters, whose first 259 characters name another
// existing file holding an erroneous source: only the whole path gives the
// clean result.
TEST(cli, LongPathIsUsedWhole) {
  cli::TempDir dir;
  std::string path = dir.path();
  while (path.size() < 200) {
    path += "/" + std::string(40, 'd');
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
  }
  path += "/";
  const std::string shortPath = path + std::string(259 - path.size(), 'f');
  const std::string longPath = shortPath + std::string(150, 'f');
  ASSERT_EQ(shortPath.size(), 259u);
  ASSERT_TRUE(cli::WriteFile(shortPath, kUnknown));
  ASSERT_TRUE(cli::WriteFile(longPath, kClean));

  const RunResult r = cli::Run(cli::Args({PARSER_EXE, longPath}));
  cli::ExpectExited(r);
  EXPECT_EQ(r.output, kDone);
  EXPECT_EQ(r.exitStatus, 0);
}

// A program with an interpreter (the dynamic loader) needs descriptors of its
// own before it starts, to load its libraries.
bool HasProgramInterpreter(const std::string& path) {
  const std::string image = cli::ReadFile(path);
  Elf64_Ehdr header;
  if (image.size() < sizeof header) return false;
  std::memcpy(&header, image.data(), sizeof header);
  for (int i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr ph;
    const std::size_t at = header.e_phoff + std::size_t(i) * header.e_phentsize;
    if (at + sizeof ph > image.size()) return false;
    std::memcpy(&ph, image.data() + at, sizeof ph);
    if (ph.p_type == PT_INTERP) return true;
  }
  return false;
}

TEST(cli, TooManyOpenFiles) {
  if (HasProgramInterpreter(PARSER_EXE))
    GTEST_SKIP() << "a dynamically linked build cannot load its libraries "
                    "with only three descriptors";
  cli::TempDir dir;
  const std::string src = dir / "src.mod";
  ASSERT_TRUE(cli::WriteFile(src, kClean));
  // Standard input, output and error use up the three descriptors allowed.
  Launch launch = cli::Args({PARSER_EXE, src});
  launch.maxOpenFiles = 3;
  const RunResult r = cli::Run(launch);
  cli::ExpectExited(r);
  EXPECT_EQ(MaskAddress(r.output), IoReport("Zu viele geöffnete Dateien."));
  EXPECT_EQ(r.exitStatus, 1);
}

// Root reads every file, so access rights need an unprivileged user: setpriv
// drops to nobody for each run. The program is copied beside the sources, as
// the build tree may lie where nobody cannot reach.
TEST(cli, AccessRightsOfAnUnprivilegedUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to change to an unprivileged user";
  if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "/usr/bin/setpriv is not installed";
  cli::TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string program = dir / "parser";
  ASSERT_TRUE(cli::WriteFile(program, cli::ReadFile(PARSER_EXE)));
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "closed").c_str(), 0700), 0);

  struct Access {
    std::string file;
    mode_t mode;
    std::string expected;
    int exitStatus;
  };
  const Access cases[] = {
      {"locked.mod", 0, IoReport("Dateizugriff verweigert."), 1},
      {"closed/src.mod", 0644, IoReport("Dateizugriff verweigert."), 1},
      {"readonly.mod", 0444, kDone, 0},  // read-only is all a check needs
  };
  for (const Access& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string src = dir / c.file;
    ASSERT_TRUE(cli::WriteFile(src, kClean));
    ASSERT_EQ(chmod(src.c_str(), c.mode), 0);
    const RunResult r = cli::Run(cli::Args(
        {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", program, src}));
    cli::ExpectExited(r);
    EXPECT_EQ(MaskAddress(r.output), c.expected);
    EXPECT_EQ(r.exitStatus, c.exitStatus);
  }
}

// ---- Terminals ------------------------------------------------------------

// A pseudo-terminal; `slave` is -1 if none could be made.
struct Pty {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  int slave = -1;
  Pty() {
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
      slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~Pty() {
    CloseSlave();
    if (master >= 0) close(master);
  }
  void CloseSlave() {
    if (slave >= 0) close(slave);
    slave = -1;
  }
};

// Standard input named as the source ("-"; alone at a terminal the checker
// gives its usage instead, which another test shows).
TEST(cli, TerminalCannotBeTheSource) {
  Pty pty;
  if (pty.slave < 0) GTEST_SKIP() << "no pseudo-terminal: " << std::strerror(errno);

  // A line is typed ahead: reading it as source would give a diagnostic.
  ASSERT_EQ(write(pty.master, "x\n", 2), 2);
  Launch launch = cli::Args({PARSER_EXE, "-"});
  launch.in = In::Fd;
  launch.stdinFd = pty.slave;
  const RunResult r = cli::Run(launch);
  cli::ExpectExited(r);
  EXPECT_TRUE(std::regex_match(
      r.output, std::regex("Exception InputOutputFailure in Modul parser bei "
                           "[0-9A-F]{8}\\.\nE/A-Fehler [0-9]+\\.\r\n")))
      << r.output;
  EXPECT_EQ(r.exitStatus, 1);
}

// Puts the terminal into raw mode: bytes pass as written, in both
// directions, without "\n" becoming "\r\n" or "\r" becoming "\n".
void MakeRaw(int fd) {
  termios raw{};
  ASSERT_EQ(tcgetattr(fd, &raw), 0);
  cfmakeraw(&raw);
  ASSERT_EQ(tcsetattr(fd, TCSANOW, &raw), 0);
}

// Reads what the terminal shows until `want` bytes have come or it is quiet
// for two seconds.
std::string ReadShown(int master, std::size_t want) {
  std::string shown;
  pollfd p{master, POLLIN, 0};
  while (shown.size() < want && poll(&p, 1, 2000) == 1) {
    char buf[256];
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    shown.append(buf, static_cast<std::size_t>(n));
  }
  return shown;
}

bool StillRunningAfter(pid_t pid, std::chrono::milliseconds pause) {
  std::this_thread::sleep_for(pause);
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == 0;
}

// A person at a terminal: the result is shown at once, then the checker waits
// until one line is typed (ended by whichever of the line ends is given).
class WaitAtTerminal : public testing::TestWithParam<std::string> {};

TEST_P(WaitAtTerminal, ShowsTheLineThenWaitsForEnter) {
  Pty pty;
  if (pty.slave < 0) GTEST_SKIP() << "no pseudo-terminal: " << std::strerror(errno);
  MakeRaw(pty.slave);
  cli::TempDir dir;
  ASSERT_TRUE(cli::WriteFile(dir / "src.mod", kUnknown));
  Launch launch = cli::Args({PARSER_EXE, dir / "src.mod"});
  launch.in = In::Fd;
  launch.stdinFd = pty.slave;
  launch.out = Out::Fd;
  launch.stdoutFd = pty.slave;
  cli::Child child = cli::Spawn(launch);
  ASSERT_GT(child.pid, 0);
  pty.CloseSlave();  // the child holds it now

  EXPECT_EQ(ReadShown(pty.master, kUnknownLine.size()), kUnknownLine);
  EXPECT_TRUE(StillRunningAfter(child.pid, std::chrono::milliseconds(400)))
      << "ended without waiting for Enter";
  // Text without a line end does not end the wait either.
  const std::string line = GetParam();
  const std::size_t cut = line.find_first_of("\r\n");
  ASSERT_EQ(write(pty.master, line.data(), cut), static_cast<ssize_t>(cut));
  EXPECT_TRUE(StillRunningAfter(child.pid, std::chrono::milliseconds(200)))
      << "ended before the line was complete";
  const std::size_t rest = line.size() - cut;
  ASSERT_EQ(write(pty.master, line.data() + cut, rest), static_cast<ssize_t>(rest));
  const RunResult r = cli::Finish(child, "", /*closeInput=*/false);
  cli::ExpectExited(r);
  EXPECT_EQ(r.exitStatus, 0);
}

std::string LineName(const testing::TestParamInfo<std::string>& info) {
  static const char* const kNames[] = {"LineFeed", "CarriageReturn",
                                       "TextCarriageReturnLineFeed"};
  return kNames[info.index];
}

INSTANTIATE_TEST_SUITE_P(cli, WaitAtTerminal,
                         testing::Values("x\n", "x\r", "some text\r\n"), LineName);

// After a failure report there is no wait, at a terminal either.
TEST(cli, NoWaitAtTerminalAfterReport) {
  Pty pty;
  if (pty.slave < 0) GTEST_SKIP() << "no pseudo-terminal: " << std::strerror(errno);
  cli::TempDir dir;
  Launch launch = cli::Args({PARSER_EXE, dir / "missing.mod"});
  launch.in = In::Fd;
  launch.stdinFd = pty.slave;
  const RunResult r = cli::Run(launch);
  cli::ExpectExited(r);
  EXPECT_EQ(MaskAddress(r.output), IoReport("Datei nicht gefunden."));
  EXPECT_EQ(r.exitStatus, 1);
}

// ---- Standard output that cannot be written -------------------------------

struct BrokenOutCase {
  std::string name;
  std::string arg;  // a file in the test's directory (missing.mod is absent)
  Out out;
};

void PrintTo(const BrokenOutCase& c, std::ostream* os) { *os << c.name; }

class BrokenOutput : public testing::TestWithParam<BrokenOutCase> {};

// Whatever the run had to say, it cannot be said: the run ends with exit
// status 1 and without a signal.
TEST_P(BrokenOutput, EndsWithStatusOne) {
  const BrokenOutCase& c = GetParam();
  cli::TempDir dir;
  ASSERT_TRUE(cli::WriteFile(dir / "clean.mod", kClean));
  ASSERT_TRUE(cli::WriteFile(dir / "unknown.mod", kUnknown));
  Launch launch = cli::Args({PARSER_EXE, dir / c.arg});
  launch.out = c.out;
  const RunResult r = cli::Run(launch);
  cli::ExpectExited(r);
  EXPECT_EQ(r.exitStatus, 1);
}

INSTANTIATE_TEST_SUITE_P(
    cli, BrokenOutput,
    testing::Values(BrokenOutCase{"CleanClosed", "clean.mod", Out::Closed},
                    BrokenOutCase{"DiagnosticClosed", "unknown.mod", Out::Closed},
                    BrokenOutCase{"ReportClosed", "missing.mod", Out::Closed},
                    BrokenOutCase{"CleanReaderGone", "clean.mod", Out::ClosedPipe},
                    BrokenOutCase{"DiagnosticReaderGone", "unknown.mod", Out::ClosedPipe},
                    BrokenOutCase{"ReportReaderGone", "missing.mod", Out::ClosedPipe}),
    [](const testing::TestParamInfo<BrokenOutCase>& info) { return info.param.name; });

}  // namespace

// A device other than a terminal has no size: as the source it reads as
// empty, and as standard input it ends the wait at once, so that an endless
// one cannot keep the run going.
TEST(cli, EndlessDeviceReadsAsEmpty) {
  cli::TempDir dir;
  const std::string src = dir / "src.mod";
  ASSERT_TRUE(cli::WriteFile(src, kClean));
  struct Device {
    std::vector<std::string> argv;
    std::string stdinPath;
    std::string expected;
  };
  const Device devices[] = {
      {{PARSER_EXE, "/dev/zero"}, "/dev/null",
       "1: Error 1: Parser: MODULE expected, !none! found instead\r\n"},
      {{PARSER_EXE, src}, "/dev/zero", kDone},
  };
  for (const Device& d : devices) {
    Launch launch = cli::Args(d.argv);
    launch.in = In::File;
    launch.stdinPath = d.stdinPath;
    const RunResult r = cli::Run(launch);
    cli::ExpectExited(r);
    EXPECT_EQ(r.output, d.expected) << d.argv.back() << " < " << d.stdinPath;
    EXPECT_EQ(r.exitStatus, 0);
  }
}

// The check runs on a stack of its own, so the process's stack limit does not
// matter: deep nesting is checked, and deeper nesting ends with the report.
TEST(cli, NestingDoesNotDependOnTheStackLimit) {
  cli::TempDir dir;
  struct Depth {
    std::size_t levels;
    std::string expected;
    int exitStatus;
  };
  const Depth depths[] = {
      {100000, kDone, 0},
      {1000000, Report("StackOverflow", "Stack-Überlauf."), 1},
  };
  for (const Depth& d : depths) {
    const std::string src = dir / "deep.mod";
    ASSERT_TRUE(cli::WriteFile(src, "MODULE m; VAR x; BEGIN x := " +
                                        std::string(d.levels, '(') + "1" +
                                        std::string(d.levels, ')') + " END m;"));
    const RunResult r = cli::Run(cli::Args(
        {"/bin/sh", "-c", "ulimit -s 256 && exec \"$0\" \"$1\"", PARSER_EXE, src}));
    cli::ExpectExited(r);
    EXPECT_EQ(MaskAddress(r.output), d.expected) << d.levels << " levels";
    EXPECT_EQ(r.exitStatus, d.exitStatus) << d.levels << " levels";
  }
}

// Where the address space is too tight for the run's full stack, a smaller
// one still checks an ordinary source, and deep nesting still ends with the
// report. (A sanitizer build cannot run under such a limit at all.)
TEST(cli, TightAddressSpaceStillChecks) {
  if (HasProgramInterpreter(PARSER_EXE))
    GTEST_SKIP() << "a dynamically linked build may need more address space";
  cli::TempDir dir;
  struct Source {
    std::string text;
    std::string expected;
    int exitStatus;
  };
  const Source sources[] = {
      {kClean, kDone, 0},
      {"MODULE m; VAR x; BEGIN x := " + std::string(100000, '(') + "1" +
           std::string(100000, ')') + " END m;",
       Report("StackOverflow", "Stack-Überlauf."), 1},
  };
  for (const Source& s : sources) {
    const std::string src = dir / "src.mod";
    ASSERT_TRUE(cli::WriteFile(src, s.text));
    const RunResult r = cli::Run(cli::Args(
        {"/bin/sh", "-c", "ulimit -v 60000 && exec \"$0\" \"$1\"", PARSER_EXE, src}));
    cli::ExpectExited(r);
    EXPECT_EQ(MaskAddress(r.output), s.expected);
    EXPECT_EQ(r.exitStatus, s.exitStatus);
  }
}

// A source whose names do not fit into a tight address space ends with the
// out-of-memory report, in the console form and in the GNU form alike: the
// table's memory is given back before the result is made.
TEST(cli, NamesBeyondMemoryAreReported) {
  if (HasProgramInterpreter(PARSER_EXE))
    GTEST_SKIP() << "a dynamically linked build may need more address space";
  cli::TempDir dir;
  std::string text = "MODULE m; VAR n0";
  for (int i = 1; i < 400000; ++i) text += ", a_name_longer_than_a_short_string_" + std::to_string(i);
  text += "; BEGIN END m;";
  const std::string src = dir / "src.mod";
  ASSERT_TRUE(cli::WriteFile(src, text));
  const auto run = [&](const char* format) {
    return cli::Run(cli::Args({"/bin/sh", "-c", "ulimit -v 60000 && exec \"$0\" $1 \"$2\"",
                               PARSER_EXE, format, src}));
  };
  const RunResult console = run("");
  cli::ExpectExited(console);
  EXPECT_EQ(MaskAddress(console.output), Report("OutOfMemory", "Zu wenig Arbeitsspeicher."));
  EXPECT_EQ(console.exitStatus, 1);
  const RunResult gnu = run("--format=gnu");
  cli::ExpectExited(gnu);
  EXPECT_EQ(gnu.output, src + ": error: Out of memory\n");
  EXPECT_EQ(gnu.exitStatus, 2);
  const RunResult json = run("--format=json");
  cli::ExpectExited(json);
  EXPECT_NE(json.output.find(R"("outcome":"failure")"), std::string::npos) << json.output;
  EXPECT_NE(json.output.find(R"("code":"F4","message":"Out of memory","consoleMessage":"Zu wenig Arbeitsspeicher","name":null,"line":null)"),
            std::string::npos)
      << json.output;
  EXPECT_EQ(json.exitStatus, 2);
}
