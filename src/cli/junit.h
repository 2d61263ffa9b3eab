// The JUnit form: the XML report of test results that CI servers read (a
// GitLab merge request's test report, Jenkins' test results). Each file is
// one test case; an error in its source is the case's failure, and a file
// that could not be checked is the case's error. The document is written by
// pugixml, which only the command line links.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "result.h"

class JunitReport {
 public:
  JunitReport();
  ~JunitReport();
  JunitReport(const JunitReport&) = delete;
  JunitReport& operator=(const JunitReport&) = delete;

  // Adds the <testcase> of one file's result.
  void Add(const CheckResult& result, std::string_view file);

  // The whole document, <testsuites> with one <testsuite> around the cases
  // added, with their counts.
  std::string Document() const;

 private:
  struct Tree;
  std::unique_ptr<Tree> tree_;
};
