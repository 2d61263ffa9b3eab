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
};

struct Options {
  Format format = Format::Auto;
  bool help = false;
  bool version = false;
  bool lsp = false;  // serve the editor's protocol; no other argument allowed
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
// --format, the console form for at most one file and the GNU form for more.
Format ChosenFormat(const Options& options);

// The usage text of --help.
std::string UsageText(std::string_view program);

// The text of --version.
std::string VersionText();
