#include "cli/options.h"

#include <array>
#include <charconv>
#include <optional>

#include "version.h"

namespace {

// What an option does with its value (empty for options without one).
// Returns a usage error, or nothing when the value is fine.
using Apply = std::optional<std::string> (*)(Options&, std::string_view value);

struct OptionRule {
  std::string_view name;  // without the leading "--"
  bool takesValue;
  Apply apply;
};

struct FormatName {
  std::string_view name;
  Format format;
};

constexpr std::array<FormatName, 5> kFormats = {{
    {"gnu", Format::Gnu},
    {"json", Format::Json},
    {"github", Format::Github},
    {"junit", Format::Junit},
    {"console", Format::Console},
}};

std::optional<std::string> SetFormat(Options& o, std::string_view value) {
  for (const FormatName& f : kFormats) {
    if (f.name == value) {
      o.format = f.format;
      return std::nullopt;
    }
  }
  return "invalid argument '" + std::string(value) +
         "' for '--format' (valid: gnu, json, github, junit, console)";
}

std::optional<std::string> SetStdinName(Options& o, std::string_view value) {
  if (value.empty()) return std::string("'--stdin-name' needs a non-empty name");
  o.stdinName = value;
  return std::nullopt;
}

// An option without a value that turns one setting on.
template <bool Options::*Flag>
std::optional<std::string> SetFlag(Options& o, std::string_view) {
  o.*Flag = true;
  return std::nullopt;
}

// A cap of errors also asks for them all.
std::optional<std::string> SetMaxErrors(Options& o, std::string_view value) {
  int n = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (ec != std::errc{} || end != value.data() + value.size() || n < 1)
    return "invalid argument '" + std::string(value) + "' for '--max-errors' (a number from 1)";
  o.allErrors = true;
  o.maxErrors = n;
  return std::nullopt;
}

constexpr std::array<OptionRule, 10> kOptions = {{
    {"format", true, SetFormat},
    {"stdin-name", true, SetStdinName},
    {"list-clean", false, SetFlag<&Options::listClean>},
    {"list-errors", false, SetFlag<&Options::listErrors>},
    {"summary", false, SetFlag<&Options::summary>},
    {"all-errors", false, SetFlag<&Options::allErrors>},
    {"max-errors", true, SetMaxErrors},
    {"help", false, SetFlag<&Options::help>},
    {"version", false, SetFlag<&Options::version>},
    {"lsp", false, SetFlag<&Options::lsp>},
}};

const OptionRule* FindOption(std::string_view name) {
  for (const OptionRule& rule : kOptions)
    if (rule.name == name) return &rule;
  return nullptr;
}

// Reads the long option at argv[i] (which starts with "--" and is not "--"
// alone), advancing `i` past a value given as the next argument.
std::optional<std::string> LongOption(Options& o, int argc, const char* const* argv,
                                      int& i) {
  const std::string_view arg = argv[i];
  const std::string_view body = arg.substr(2);
  const std::size_t eq = body.find('=');
  const OptionRule* rule = FindOption(body.substr(0, eq));
  if (rule == nullptr) return "unrecognized option '" + std::string(arg) + "'";
  if (!rule->takesValue) {
    if (eq != std::string_view::npos)
      return "option '--" + std::string(rule->name) + "' doesn't allow an argument";
    return rule->apply(o, {});
  }
  if (eq != std::string_view::npos) return rule->apply(o, body.substr(eq + 1));
  if (i + 1 >= argc) return "option '--" + std::string(rule->name) + "' requires an argument";
  return rule->apply(o, argv[++i]);
}

}  // namespace

Options ParseOptions(int argc, const char* const* argv) {
  Options o;
  bool optionsEnded = false;
  for (int i = 1; i < argc && o.error.empty(); ++i) {
    const std::string_view arg = argv[i] != nullptr ? argv[i] : "";
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      o.files.emplace_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg[1] == '-') {
      if (auto error = LongOption(o, argc, argv, i)) o.error = std::move(*error);
    } else {
      o.error = "invalid option -- '" + std::string(arg.substr(1, 1)) + "'";
    }
  }
  // The server reads its documents from the editor, never from files, and
  // writes only the protocol: nothing else on the line has a meaning.
  if (o.error.empty() && o.lsp && argc > 2) o.error = "'--lsp' takes no other argument";
  if (o.error.empty() && o.format == Format::Console && o.files.size() > 1)
    o.error = "'--format=console' checks one file, " + std::to_string(o.files.size()) +
              " were given";
  // The console form is a dialogue with one person about one file: it has
  // no list and no count.
  if (o.error.empty() && o.format == Format::Console && (o.listClean || o.listErrors || o.summary))
    o.error = "'--format=console' has no list or count: use another form";
  if (o.error.empty() && o.allErrors && !o.lsp && ChosenFormat(o) == Format::Console)
    o.error = "'--all-errors' needs a --format other than console";
  return o;
}

Format ChosenFormat(const Options& options) {
  if (options.format != Format::Auto) return options.format;
  if (options.listClean || options.listErrors) return Format::Names;
  return options.files.size() > 1 || options.summary ? Format::Gnu : Format::Console;
}

namespace {

std::string UsageLine(std::string_view program) {
  return "Usage: " + std::string(program) + " [OPTION]... [FILE]...";
}

}  // namespace

std::string TerminalUsage(std::string_view program) {
  return UsageLine(program) + " (standard input is a terminal; see '" + std::string(program) +
         " --help')\n";
}

std::string UsageText(std::string_view program) {
  const std::string p(program);
  return UsageLine(program) + "\n"
         "Check the syntax of each FILE, a program in the teaching language.\n"
         "With no FILE, or when FILE is -, read standard input (with no FILE at a\n"
         "terminal, write the usage line and exit with status 2).\n"
         "\n"
         "With no option and at most one FILE, the console form is written: the\n"
         "success line or the first error's line, CR LF line ends, and a wait for\n"
         "Enter when standard input is a terminal. With two or more files, or with\n"
         "--summary, the GNU form is the default.\n"
         "\n"
         "  --format=FORMAT    write FORMAT: gnu (FILE:LINE:COLUMN: error: MESSAGE),\n"
         "                     json (one JSON object per file), github (GitHub\n"
         "                     Actions annotations), junit (a JUnit XML report,\n"
         "                     a test case per file), or console\n"
         "  --list-clean       write only the clean files (warnings allowed); without\n"
         "                     --format, their names, one a line\n"
         "  --list-errors      write only the files with an error; without --format,\n"
         "                     their names, one a line (with --list-clean: both)\n"
         "  --summary          end with a count of the files on standard error:\n"
         "                     N files: N clean, N with errors, N could not be checked\n"
         "  --stdin-name=NAME  name standard input NAME in the output\n"
         "                     (default: " "<stdin>" ")\n"
         "  --all-errors       report every error of a file, not only the first\n"
         "                     (not in the console form); an error that follows\n"
         "                     from an earlier one is left out\n"
         "  --max-errors=N     report at most N errors of a file (default 10);\n"
         "                     implies --all-errors\n"
         "  --lsp              run as a language server for an editor, on standard\n"
         "                     input and output; takes no other argument\n"
         "  --help             show this help and exit\n"
         "  --version          show the version and exit\n"
         "  --                 end the options; later arguments are files\n"
         "\n"
         "A file whose name starts with '-' is given as ./-name or after --.\n"
         "With a list, a file that could not be checked is in neither list: its\n"
         "GNU line goes to standard error.\n"
         "\n"
         "Exit status, in every form but the console form:\n"
         "  0  every file is clean (warnings allowed)\n"
         "  1  some file has an error (a number that does not fit too: code L1)\n"
         "  2  some file could not be checked, the output's reader went away, or a\n"
         "     usage error\n"
         "In the console form: 1 after a failure report, else 0.\n"
         "\n"
         "Full documentation: man " + p + "\n";
}

std::string VersionText() {
  return "parser " PARSER_VERSION "\n"
         "License MIT: <https://opensource.org/license/mit>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}
