#include "cli/report.h"

#include <poll.h>

namespace {

// The names form: the file's name on a line of its own.
std::string NameLine(const CheckResult&, std::string_view file) {
  std::string out;
  AppendFileName(out, file);
  out += '\n';
  return out;
}

struct FormRender {
  Format format;
  std::string (*render)(const CheckResult&, std::string_view);
};

constexpr FormRender kRenders[] = {
    {Format::Gnu, GnuText},
    {Format::Json, JsonLine},
    {Format::Github, GithubText},
    {Format::Names, NameLine},
};

auto RenderOf(Format format) {
  for (const FormRender& r : kRenders)
    if (r.format == format) return r.render;
  return GnuText;
}

std::string Files(std::size_t n) { return std::to_string(n) + (n == 1 ? " file" : " files"); }

}  // namespace

Report::Report(const Options& options, Format format)
    : render_(RenderOf(format)),
      junit_(format == Format::Junit ? std::make_unique<JunitReport>() : nullptr),
      anyList_(options.listClean || options.listErrors),
      listClean_(options.listClean),
      listErrors_(options.listErrors),
      summary_(options.summary) {}

bool Report::Listed(Outcome outcome) const {
  if (!anyList_) return true;
  return (outcome == Outcome::Clean && listClean_) ||
         (outcome == Outcome::Diagnostic && listErrors_);
}

void Report::Add(const CheckResult& result, std::string_view file, std::string& out,
                 std::string& err) {
  ++byOutcome_[static_cast<int>(result.outcome)];
  if (!Listed(result.outcome)) {
    if (result.outcome == Outcome::Failure) err += GnuText(result, file);
    return;
  }
  if (!junit_) {
    out += render_(result, file);
    return;
  }
  junit_->Add(result, file);
}

std::string Report::End() const { return junit_ ? junit_->Document() : ""; }

std::string Report::Summary() const {
  if (!summary_) return "";
  const std::size_t clean = byOutcome_[static_cast<int>(Outcome::Clean)];
  const std::size_t errors = byOutcome_[static_cast<int>(Outcome::Diagnostic)];
  const std::size_t failed = byOutcome_[static_cast<int>(Outcome::Failure)];
  return Files(clean + errors + failed) + ": " + std::to_string(clean) + " clean, " +
         std::to_string(errors) + " with errors, " + std::to_string(failed) +
         " could not be checked\n";
}

bool ReaderGone(int fd) {
  pollfd p{fd, 0, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLERR) != 0;
}
