// The command line's options: `parser [OPTION]... [FILE]...`, read into a
// plain record that the rest of the program acts on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class Format : unsigned char {
  Auto,     // none given: the console form for at most one file, else GNU
  Console,  // the console dialogue, for one file
  Gnu,      // FILE:LINE:COLUMN: lines
  Json,     // one JSON object per file
  Github,   // GitHub Actions workflow commands, one per finding
  Junit,    // one JUnit XML document, a test case per file
  Names,    // the names of the files listed, one a line (not a --format)
};

struct Options {
  Format format = Format::Auto;
  bool help = false;
  bool version = false;
  bool lsp = false;  // serve the editor's protocol; no other argument allowed
  bool listClean = false;   // write only the clean files
  bool listErrors = false;  // write only the files with an error
  bool summary = false;     // a closing count on standard error
  // Report every error of a file, up to maxErrors of them, not only the
  // first (not in the console form).
  bool allErrors = false;
  int maxErrors = 10;
  std::string stdinName = "<stdin>";  // how standard input is named in output
  // The files in the order given; "-" (and, alone, "") is standard input.
  std::vector<std::string> files;
  std::string error;  // non-empty: a usage error, worded for standard error
};

// Reads argv[1..argc). GNU rules: options may come between the files, "--"
// ends them, and any other argument that starts with "-" (bar "-" itself)
// is an option.
Options ParseOptions(int argc, const char* const* argv);

// The form the files are written in: the one asked for, or, without
// --format, the names for --list-clean or --list-errors, else the console
// form for at most one file without --summary and the GNU form otherwise.
Format ChosenFormat(const Options& options);

// The one line of usage for standard error when the checker is started
// alone at a terminal, where standard input would be the source.
std::string TerminalUsage(std::string_view program);

// The usage text of --help.
std::string UsageText(std::string_view program);

// The text of --version.
std::string VersionText();
