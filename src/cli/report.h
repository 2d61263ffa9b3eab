// What a run over files writes beside each check: the chosen form for each
// file, or only for the files of the lists asked for, the JUnit document
// around its test cases, and the closing count.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "cli/forms.h"
#include "cli/junit.h"
#include "cli/options.h"
#include "result.h"

class Report {
 public:
  Report(const Options& options, Format format);

  // Takes one file's result: appends what standard output gets to `out`,
  // and to `err` what standard error gets (with a list, a file that could
  // not be checked, which no list holds, as its GNU line).
  void Add(const CheckResult& result, std::string_view file, std::string& out,
           std::string& err);

  // What standard output gets after the last file (the JUnit document, whose
  // counts come first); empty for the other forms.
  std::string End() const;

  // The closing count for standard error, with its line feed, or empty
  // without --summary: "38 files: 31 clean, 6 with errors, 1 could not be
  // checked".
  std::string Summary() const;

 private:
  using Render = std::string (*)(const CheckResult&, std::string_view);
  bool Listed(Outcome outcome) const;

  Render render_;
  std::unique_ptr<JunitReport> junit_;  // the JUnit form's document, until End
  bool anyList_, listClean_, listErrors_, summary_;
  std::size_t byOutcome_[3] = {0, 0, 0};  // files by Outcome, in its order
};

// True when nobody reads `fd` any more (a pipe whose reading end is closed),
// asked without writing, so that a run whose files give no output yet
// stops as soon as its reader has gone.
bool ReaderGone(int fd);
