// The command line beside the console form: the GNU and JSON forms, with the
// position of the token at fault for every message, warning and failure;
// several files and their exit status; the options and usage errors. Every
// JSON line is parsed back and checked against the documented schema.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "run_helper.h"

namespace {

using cli::In;
using cli::Launch;
using cli::RunResult;
using nlohmann::ordered_json;

// These one-line sources are shared by many tests below, which fix their columns. In the second, x
// stands at column 17, after the 16 characters of "MODULE m; BEGIN " with its closing space. In
// the third, y stands at column 25. Changing a character before those names shifts the expected
// positions.
const std::string kClean = "MODULE m; BEGIN END m;";
const std::string kUnknown = "MODULE m; BEGIN x := 1 END m;";
const std::string kTwoUnknown = "MODULE m; BEGIN x := 1; y := 2 END m;";

// What one run leaves behind: standard output, standard error and exit status, kept apart so that
// a test can check each on its own.
struct Ran {
  std::string out, err;
  int status = -1;
};

// Runs the checker with `args` in `dir`'s files, standard input from
// `stdinBytes` (a pipe) or /dev/null.
Ran RunParser(const cli::TempDir& dir, std::vector<std::string> args,
              std::optional<std::string> stdinBytes = std::nullopt) {
  Launch launch;
  launch.argv = {PARSER_EXE};
  launch.argv.insert(launch.argv.end(), args.begin(), args.end());
  // An empty string still counts as given: it makes a pipe that carries no bytes, while only
  // nullopt leaves the default input in place.
  if (stdinBytes) {
    launch.in = In::Pipe;
    launch.stdinBytes = *stdinBytes;
  }
  // Standard error goes to a file in the test's directory, so it never mixes with the output under
  // test. It is read back before returning, so the next run in the same directory can use the same
  // name.
  launch.stderrPath = dir / "stderr.txt";
  const RunResult r = cli::Run(launch);
  cli::ExpectExited(r);
  return {r.output, cli::ReadFile(launch.stderrPath), r.exitStatus};
}

// ---- The JSON schema ------------------------------------------------------

template <std::size_t N>
void ExpectKeys(const ordered_json& object, const char* const (&keys)[N]) {
  // An ASSERT in a helper leaves only that helper. The caller goes on, with the failure recorded.
  ASSERT_TRUE(object.is_object()) << object;
  // The object type is the ordered one, which keeps the keys as they stood in the text. Comparing
  // lists therefore checks the order of the keys too, and a missing, extra or moved key fails.
  std::vector<std::string> got;
  for (const auto& item : object.items()) got.push_back(item.key());
  EXPECT_EQ(got, std::vector<std::string>(keys, keys + N)) << object;
}

// Anything but a string gives false, so a null or a number in a field of fixed words becomes an
// ordinary test failure.
bool IsOneOf(const ordered_json& value, std::initializer_list<const char*> names) {
  if (!value.is_string()) return false;
  for (const char* name : names)
    if (value == name) return true;
  return false;
}

// A place: four positive numbers, the end not before the start; or null.
void ExpectSpanOrNull(const ordered_json& o) {
  // The object must hold all four keys, because reading a missing key from a const JSON object is
  // not allowed by the library. Other keys beside them are ignored, which lets findings and fixes
  // be passed whole.
  const char* const keys[] = {"line", "column", "endLine", "endColumn"};
  // The line decides for the whole place: if it is null, the other three must be null as well, so
  // a half-filled place fails.
  if (o["line"].is_null()) {
    for (const char* key : keys) EXPECT_TRUE(o[key].is_null()) << key << " in " << o;
    return;
  }
  for (const char* key : keys) {
    ASSERT_TRUE(o[key].is_number_integer()) << key << " in " << o;
    EXPECT_GE(o[key].get<int>(), 1) << key << " in " << o;
  }
  // Pairs compare by line first and by column only on equal lines, so 3:9 comes before 4:1. Equal
  // ends are accepted, since a place at the end of the source is empty, as in 1:22 to 1:22.
  const auto start = std::pair(o["line"].get<int>(), o["column"].get<int>());
  const auto end = std::pair(o["endLine"].get<int>(), o["endColumn"].get<int>());
  EXPECT_LE(start, end) << o;
}

// Checks one entry of "findings" by itself. How the entries fit the outcome of the file is left to
// ParseChecked, which calls this for each of them.
void ExpectFindingSchema(const ordered_json& f) {
  const char* const keys[] = {"severity", "code",      "message",     "consoleMessage",
                              "name",     "line",      "column",      "endLine",
                              "endColumn", "consoleLine", "hints"};
  ExpectKeys(f, keys);
  EXPECT_TRUE(IsOneOf(f["severity"], {"error", "warning"})) << f;
  // This must stop the helper on failure, because the next line converts the value to a string and
  // would throw on another type.
  ASSERT_TRUE(f["code"].is_string()) << f;
  const std::string code = f["code"];
  // The whole code must match, not just a part of it. E0 to E8, W1, W2, L1, F1, F3, F4 and F5
  // pass; F2 or E9 does not.
  EXPECT_TRUE(std::regex_match(code, std::regex("E[0-8]|W[12]|L1|F[1345]"))) << code;
  // Compares two truth values, so it holds in both directions: a W code must be a warning, and a
  // warning must have a W code.
  EXPECT_EQ(f["severity"] == "warning", code[0] == 'W') << f;
  EXPECT_TRUE(f["message"].is_string()) << f;
  EXPECT_TRUE(f["consoleMessage"].is_string()) << f;
  // Only a failure and a number that does not fit (the console's failure)
  // are worded apart from the console.
  if (code[0] != 'F' && code[0] != 'L') {
    EXPECT_EQ(f["consoleMessage"], f["message"]) << f;
  }
  EXPECT_TRUE(f["name"].is_null() || f["name"].is_string()) << f;
  ExpectSpanOrNull(f);
  // A failure has no console line, nor has a number that does not fit (a
  // failure report in the console); everything else has one.
  if (code[0] == 'F' || code[0] == 'L') EXPECT_TRUE(f["consoleLine"].is_null()) << f;
  else EXPECT_TRUE(f["consoleLine"].is_number_integer()) << f;
  ASSERT_TRUE(f["hints"].is_array()) << f;
  // Each hint has all three keys, with null where there is no related place or no fix. A fix is a
  // place plus the text that goes with it, so it passes through the same place check first.
  for (const ordered_json& hint : f["hints"]) {
    const char* const hintKeys[] = {"text", "related", "fix"};
    ExpectKeys(hint, hintKeys);
    EXPECT_TRUE(hint["text"].is_string()) << hint;
    if (!hint["related"].is_null()) ExpectSpanOrNull(hint["related"]);
    if (!hint["fix"].is_null()) {
      ExpectSpanOrNull(hint["fix"]);
      EXPECT_TRUE(hint["fix"]["text"].is_string()) << hint;
    }
  }
}

// Parses one line of the JSON form and checks it against the schema of the
// manual page; returns the object.
ordered_json ParseChecked(const std::string& line) {
  // Text that is not valid JSON makes the parser throw, which ends the calling test as failed.
  const ordered_json j = ordered_json::parse(line);
  const char* const keys[] = {"version", "file", "outcome", "findings", "failure"};
  ExpectKeys(j, keys);
  EXPECT_EQ(j["version"], 2);
  EXPECT_TRUE(j["file"].is_string());
  EXPECT_TRUE(IsOneOf(j["outcome"], {"clean", "diagnostic", "failure"})) << j;
  EXPECT_TRUE(j["findings"].is_array());
  for (const ordered_json& f : j["findings"]) ExpectFindingSchema(f);
  // The last finding carries the outcome, since warnings may stand before an error or a failure
  // but nothing follows one. With no findings the code is empty, which suits only a clean file.
  const std::string lastCode =
      j["findings"].empty() ? "" : j["findings"].back()["code"].get<std::string>();
  // Clean does not mean empty: a file with only warnings is clean too, and its findings must then
  // all be warnings.
  if (j["outcome"] == "clean") {
    for (const ordered_json& f : j["findings"]) EXPECT_EQ(f["severity"], "warning") << j;
    EXPECT_TRUE(j["failure"].is_null()) << j;
  } else if (j["outcome"] == "diagnostic") {
    // L counts as a diagnostic here, so a number that does not fit gives no "failure" object,
    // although the console reports it as one. Taking substr(0, 1) of an empty code is allowed and
    // gives an empty string, which then fails the check.
    EXPECT_TRUE(lastCode.substr(0, 1) == "E" || lastCode.substr(0, 1) == "L") << j;
    EXPECT_TRUE(j["failure"].is_null()) << j;
  } else {
    EXPECT_EQ(lastCode.substr(0, 1), "F") << j;
    const char* const failureKeys[] = {"kind", "message"};
    ExpectKeys(j["failure"], failureKeys);
    EXPECT_TRUE(IsOneOf(j["failure"]["kind"], {"input-output", "conversion", "integer-overflow",
                                               "out-of-memory", "stack-overflow"}))
        << j;
    // The failure object repeats the console's wording, not the "message" of the finding, and the
    // two can differ for F codes.
    EXPECT_EQ(j["failure"]["message"], j["findings"].back()["consoleMessage"]) << j;
  }
  return j;
}

// The lines of `text`, each checked to end in a line feed.
std::vector<std::string> Lines(const std::string& text) {
  // Empty text gives no lines, and an empty line inside the text is kept as an empty string. Only
  // the line feed is cut off, so a carriage return before it would stay in the line.
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    EXPECT_NE(end, std::string::npos) << "the last line has no line feed";
    // The unfinished rest is not added to the result. Without this break, end + 1 would wrap to
    // zero and the loop would start over from the beginning.
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// ---- Positions of every message, warning and failure ----------------------

struct Place {
  // Lines and columns count from 1, and the end column is the one just after the token: a single
  // character at column 17 has the place 1:17 to 1:18.
  int line, column, endLine, endColumn;
};

// One source with exactly one finding, and what each form must say about it. The same row serves
// both the GNU run and the JSON run.
struct PositionCase {
  std::string name;
  std::string source;
  std::string code;
  std::string message;  // as the JSON form's message and name show it
  // Each row must set this, because the test reads it without asking whether it is there.
  std::optional<Place> place;
  int consoleLine;  // 0: none (a failure)
  int status;       // of the GNU and JSON forms
  // The default lets rows leave this out. An empty value means that the GNU form prints the same
  // text as "message".
  std::string gnu = "";  // the GNU form's message, where it differs
};

// The GNU form without the "note:" lines of hints, which other tests cover.
std::string WithoutNotes(const std::string& gnu) {
  // Only whole lines holding ": note: " are dropped, and each remaining line gets its line feed
  // back, so the result can be compared with the exact output.
  std::string out;
  for (const std::string& line : Lines(gnu))
    if (line.find(": note: ") == std::string::npos) out += line + "\n";
  return out;
}

std::string Many(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// The rows cover the three kinds of line end (CR LF, LF alone, CR alone) and tokens in the middle
// and at the end of the source. A tab counts as one column, so x after a tab is at column 2. In
// the long-name row the token starts at 17 and has 300 characters, so it ends at 317 although the
// message shows only 255 of them.
std::vector<PositionCase> PositionCases() {
  // The sources write x in lower case, but the message shows the name in upper case.
  const std::string e4 = "Error 4: Unknown Identifier 'X'";
  return {
      {"E0MidLine", "MODULE m; BEGIN ? END m;", "E0",
       "Error 0: Scanner: Unexpected Char Found in Stream: ?", Place{1, 17, 1, 18}, 1, 1},
      {"E1AtEndOfSource", "MODULE m; BEGIN END m", "E1",
       "Error 1: Parser: ; expected, !none! found instead", Place{1, 22, 1, 22}, 1, 1},
      {"E1AtEndOfSourceAfterLineEnd", "MODULE m; BEGIN END m\r\n", "E1",
       "Error 1: Parser: ; expected, !none! found instead", Place{2, 1, 2, 1}, 2, 1},
      {"E1MidLine", "MODULE m; VAR x; BEGIN x = 1 END m;", "E1",
       "Error 1: Parser: := expected, = found instead", Place{1, 26, 1, 27}, 1, 1},
      {"E3MidLine", "MODULE m; PROCEDURE p; BEGIN END q; BEGIN END m;", "E3",
       "Error 3: Procedureend P expected, but Q found", Place{1, 34, 1, 35}, 1, 1},
      // The console names the next line: its look-ahead is the line end.
      {"E4AtLastTokenOfCrLfLine", "MODULE m;\r\nBEGIN\r\n  x\r\nEND m;\r\n", "E4", e4,
       Place{3, 3, 3, 4}, 4, 1},
      {"E4AtLastTokenOfLfOnlyFile", "MODULE m;\nBEGIN\n  x\nEND m;\n", "E4", e4,
       Place{3, 3, 3, 4}, 4, 1},
      {"E4InCrOnlyFile", "MODULE m;\rVAR c;\rBEGIN\r  c := 1;\r  WRITE x\rEND m;\r", "E4", e4,
       Place{5, 9, 5, 10}, 6, 1},
      {"E4AfterTab", "MODULE m;\r\nBEGIN\r\n\tx := 1\r\nEND m;\r\n", "E4", e4,
       Place{3, 2, 3, 3}, 3, 1},
      // The name keeps its first 255 characters; the token is all 300.
      {"E4LongName", "MODULE m; BEGIN " + Many('a', 300) + " := 1 END m;", "E4",
       "Error 4: Unknown Identifier '" + Many('A', 255) + "'", Place{1, 17, 1, 317}, 1, 1},
      {"E5MidLine", "MODULE m; VAR x; PROCEDURE p; BEGIN END p; BEGIN x := p END m;", "E5",
       "Error 5: Variable or Constant expected 'P'", Place{1, 55, 1, 56}, 1, 1},
      {"E8MidLine", "MODULE m; CONST c = 1; BEGIN c := 2 END m;", "E8",
       "Error 8: No Constant allowed here 'C'", Place{1, 30, 1, 31}, 1, 1},
      {"W1ClosingName", "MODULE m; BEGIN END n;", "W1", "Warning: Module ID <> End ID",
       Place{1, 21, 1, 22}, 1, 0, "Module ID <> End ID"},
      {"W2AtEndOfSource", "MODULE m; BEGIN END m; x", "W2", "Code after Module END is ignored!",
       Place{1, 24, 1, 25}, 1, 0},
      {"L1Number", "MODULE m;\nCONST c = 2147483648; BEGIN END m;", "L1",
       "'2147483648' is not a valid integer", Place{2, 11, 2, 21}, 0, 1},
      {"L1DollarWithoutDigit", "MODULE m; CONST c = $; BEGIN END m;", "L1",
       "'$' is not a valid integer", Place{1, 21, 1, 22}, 0, 1},
  };
}

// GoogleTest finds this overload by the type of its argument and uses it to show the parameter, so
// a failure names the row instead of dumping the struct.
void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }

// Holds no state of its own. Each row runs as a separate test with its own temporary directory.
class Positions : public testing::TestWithParam<PositionCase> {};

TEST_P(Positions, GnuAndJsonForms) {
  const PositionCase& c = GetParam();
  cli::TempDir dir;
  const std::string src = dir / "src.mod";
  ASSERT_TRUE(cli::WriteFile(src, c.source));

  // The row does not state the severity. It follows from the first letter of the code, the same
  // rule that the schema check applies.
  const std::string severity = c.code[0] == 'W' ? "warning" : "error";
  const Place& p = *c.place;
  const Ran gnu = RunParser(dir, {"--format=gnu", src});
  // The expected output is the whole line, so a second finding would fail here too. For the first
  // row it is the path followed by ":1:17: error: " and the message.
  EXPECT_EQ(WithoutNotes(gnu.out), src + ":" + std::to_string(p.line) + ":" + std::to_string(p.column) + ": " +
                         severity + ": " + (c.gnu.empty() ? c.message : c.gnu) + "\n");
  EXPECT_EQ(gnu.status, c.status);
  EXPECT_EQ(gnu.err, "");

  const Ran json = RunParser(dir, {"--format=json", src});
  EXPECT_EQ(json.status, c.status);
  const std::vector<std::string> lines = Lines(json.out);
  // Must stop the test on failure, as the next step reads the first line.
  ASSERT_EQ(lines.size(), 1u) << json.out;
  const ordered_json j = ParseChecked(lines[0]);
  EXPECT_EQ(j["file"], src);
  // Ties the row to a single finding, and stops before the index below could reach past an empty
  // array.
  ASSERT_EQ(j["findings"].size(), 1u);
  const ordered_json& f = j["findings"][0];
  EXPECT_EQ(f["code"], c.code);
  EXPECT_EQ(f["severity"], severity);
  EXPECT_EQ(std::vector<int>({f["line"], f["column"], f["endLine"], f["endColumn"]}),
            std::vector<int>({p.line, p.column, p.endLine, p.endColumn}));
  // Zero needs no check here, since ParseChecked has already required null for L codes, the only
  // ones whose rows use zero.
  if (c.consoleLine > 0) {
    EXPECT_EQ(f["consoleLine"], c.consoleLine);
  }
  // The JSON message is the console's, without the name the GNU form adds.
  const std::string gnuMessage = f["name"].is_null()
                                     ? f["message"].get<std::string>()
                                     : f["message"].get<std::string>() + " '" +
                                           f["name"].get<std::string>() + "'";
  EXPECT_EQ(gnuMessage, c.message);
}

// The row's name becomes part of the test's name, so it must be unique within the table and made
// of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(cli, Positions, testing::ValuesIn(PositionCases()),
                         [](const testing::TestParamInfo<PositionCase>& info) {
                           return info.param.name;
                         });

// The nesting guard stops at a '(' deep in the line; where exactly follows
// from the run stack the machine gives, so only the form is fixed here.
TEST(cli, StackOverflowHasThePlaceOfItsToken) {
  cli::TempDir dir;
  const std::string src = dir / "deep.mod";
  // A million open parentheses, each closed again, make a correct but very deep expression, so
  // that the depth alone is at fault.
  ASSERT_TRUE(cli::WriteFile(src, "MODULE m; VAR x; BEGIN x := " + Many('(', 1000000) + "1" +
                                      Many(')', 1000000) + " END m;"));
  const Ran gnu = RunParser(dir, {"--format=gnu", src});
  std::smatch m;
  // The dot does not match a line feed, so this allows exactly two lines, the error and one note.
  // It has to stop the test on failure because the captured column is used next.
  ASSERT_TRUE(std::regex_match(gnu.out, m,
                               std::regex(".*:1:([0-9]+): error: Stack overflow\n"
                                          ".*:1:[0-9]+: note: the program puts blocks.*\n")))
      << gnu.out;
  const int column = std::stoi(m[1]);
  // The text before the parentheses, "MODULE m; VAR x; BEGIN x := ", is 28 characters long, so the
  // first '(' stands at column 29.
  EXPECT_GT(column, 28) << "the place of a '('";
  EXPECT_EQ(gnu.status, 2);
  const ordered_json j = ParseChecked(RunParser(dir, {"--format=json", src}).out);
  EXPECT_EQ(j["failure"]["kind"], "stack-overflow");
  EXPECT_EQ(j["findings"][0]["code"], "F5");
  // The second run is a new process, yet it must stop at the same parenthesis as the first: the
  // depth reached may not depend on the output form.
  EXPECT_EQ(j["findings"][0]["column"], column);
  EXPECT_EQ(j["findings"][0]["endColumn"], column + 1);
}

// Failures without a token have no place: "FILE: error: MESSAGE", and nulls.
TEST(cli, FailuresWithoutPlace) {
  cli::TempDir dir;
  ASSERT_EQ(mkdir((dir / "dir").c_str(), 0755), 0);
  ASSERT_TRUE(cli::WriteFile(dir / "file.mod", kClean));
  struct Case {
    std::string file, message, consoleMessage;
  };
  // The GNU text tells a missing directory from a path that goes through a plain file, while the
  // console gives both the same message. That is why each case carries two texts.
  const Case cases[] = {
      {dir / "missing.mod", "No such file", "Datei nicht gefunden"},
      {dir / "nodir/x.mod", "No such directory", "Ungültiger Dateiname"},
      {dir / "file.mod/x.mod", "Not a directory", "Ungültiger Dateiname"},
      {dir / "dir", "Is a directory", "E/A-Fehler 21"},
  };
  for (const Case& c : cases) {
    // Adds the path to any failure in this round, since the four cases share the same checks.
    SCOPED_TRACE(c.file);
    const Ran gnu = RunParser(dir, {"--format=gnu", c.file});
    EXPECT_EQ(gnu.out, c.file + ": error: " + c.message + "\n");
    EXPECT_EQ(gnu.status, 2);
    const ordered_json j = ParseChecked(RunParser(dir, {"--format=json", c.file}).out);
    // A list of pairs that each begin with a string is turned into a JSON object by the library,
    // not into an array.
    EXPECT_EQ(j["failure"], ordered_json({{"kind", "input-output"}, {"message", c.consoleMessage}}));
    EXPECT_EQ(j["findings"][0]["message"], c.message);
    EXPECT_TRUE(j["findings"][0]["line"].is_null());
    EXPECT_EQ(j["findings"][0]["code"], "F1");
  }
}

// Both warnings, then a clean end: two lines, exit status 0; a clean file
// without warnings gives nothing.
TEST(cli, WarningsThenCleanAndCleanAlone) {
  cli::TempDir dir;
  // The closing name n stands at 2:11 and the ignored code starts at 3:3. Two words follow the end
  // of the module, but only the first is reported. The file also ends without a line feed.
  ASSERT_TRUE(cli::WriteFile(dir / "w.mod", "MODULE m;\nBEGIN END n;\n  y z"));
  ASSERT_TRUE(cli::WriteFile(dir / "c.mod", kClean));
  // No form is named here: two files are enough to select the GNU form.
  const Ran gnu = RunParser(dir, {dir / "w.mod", dir / "c.mod"});
  EXPECT_EQ(gnu.out,
            dir / "w.mod" + ":2:11: warning: Module ID <> End ID\n" + dir / "w.mod" +
                ":2:11: note: the module is named 'm' on line 1, and its END repeats that name: "
                "END m;\n" +
                dir / "w.mod" + ":3:3: warning: Code after Module END is ignored!\n" +
                dir / "w.mod" +
                ":3:3: note: the module ends at the ';' after its closing name; what follows is "
                "not checked\n");
  EXPECT_EQ(gnu.status, 0);
  const Ran json = RunParser(dir, {"--format=json", dir / "w.mod", dir / "c.mod"});
  const std::vector<std::string> lines = Lines(json.out);
  // Unlike the GNU form, which is silent about a clean file, the JSON form writes a line for each
  // file.
  ASSERT_EQ(lines.size(), 2u);
  const ordered_json w = ParseChecked(lines[0]), c = ParseChecked(lines[1]);
  EXPECT_EQ(w["outcome"], "clean");
  ASSERT_EQ(w["findings"].size(), 2u);
  EXPECT_EQ(w["findings"][0]["code"], "W1");
  EXPECT_EQ(w["findings"][1]["code"], "W2");
  EXPECT_EQ(c["outcome"], "clean");
  EXPECT_TRUE(c["findings"].empty());
  EXPECT_EQ(json.status, 0);
}

// ---- Several files --------------------------------------------------------

struct FilesCase {
  std::string name;
  std::vector<std::string> files;  // in the test's directory
  std::vector<std::string> gnuLines;  // "NAME" stands for the file's path
  std::vector<std::string> outcomes;  // of the JSON lines, in order
  // The worst result among the files: 2 if one of them failed, else 1 if one has an error, else 0.
  int status;
};

// The same file may be named twice and is then reported twice, as the first row shows. The
// expected paths have no directory because the run takes place inside it.
std::vector<FilesCase> FilesCases() {
  const std::string faulty = "faulty.mod:1:17: error: Error 4: Unknown Identifier 'X'";
  const std::string missing = "missing.mod: error: No such file";
  const std::string unreadable = "unreadable: error: Is a directory";
  return {
      {"TwoClean", {"clean.mod", "clean.mod"}, {}, {"clean", "clean"}, 0},
      {"CleanAndFaulty", {"clean.mod", "faulty.mod"}, {faulty}, {"clean", "diagnostic"}, 1},
      {"AllFourInOrder",
       {"clean.mod", "faulty.mod", "missing.mod", "unreadable"},
       {faulty, missing, unreadable},
       {"clean", "diagnostic", "failure", "failure"},
       2},
      // Every file is checked after a failure, and the order is the caller's.
      {"FailureFirst",
       {"missing.mod", "faulty.mod", "clean.mod"},
       {missing, faulty},
       {"failure", "diagnostic", "clean"},
       2},
      {"UnreadableThenFaulty", {"unreadable", "faulty.mod"}, {unreadable, faulty},
       {"failure", "diagnostic"}, 2},
  };
}

void PrintTo(const FilesCase& c, std::ostream* os) { *os << c.name; }

class SeveralFiles : public testing::TestWithParam<FilesCase> {};

// Relative paths, so that the output names the files as given.
TEST_P(SeveralFiles, EachCheckedInOrder) {
  const FilesCase& c = GetParam();
  cli::TempDir dir;
  ASSERT_TRUE(cli::WriteFile(dir / "clean.mod", kClean));
  ASSERT_TRUE(cli::WriteFile(dir / "faulty.mod", kUnknown));
  ASSERT_EQ(mkdir((dir / "unreadable").c_str(), 0755), 0);  // reading it fails
  // The names are pasted into a shell command without quotes, so names in the table must hold no
  // blanks or other characters that the shell treats specially.
  std::string files;
  for (const std::string& f : c.files) files += " " + f;
  // The shell takes the program as $0 and the directory as $1, changes into the directory and then
  // replaces itself with the checker, so the exit status seen is the checker's own. As the change
  // of directory comes first, a program path with a slash must be absolute to be found.
  const auto run = [&](const std::string& format) {
    Launch launch = cli::Args({"/bin/sh", "-c", "cd \"$1\" && exec \"$0\" " + format + files,
                               PARSER_EXE, dir.path()});
    const RunResult r = cli::Run(launch);
    cli::ExpectExited(r);
    return r;
  };
  const RunResult gnu = run("");  // two or more files: the GNU form
  // Compares every line, notes included, so this also fixes that an unknown identifier in this
  // source comes without a hint.
  EXPECT_EQ(Lines(gnu.output), c.gnuLines);
  EXPECT_EQ(gnu.exitStatus, c.status);
  const RunResult json = run("--format=json");
  std::vector<std::string> outcomes, names;
  for (const std::string& line : Lines(json.output)) {
    const ordered_json j = ParseChecked(line);
    outcomes.push_back(j["outcome"]);
    names.push_back(j["file"]);
  }
  EXPECT_EQ(outcomes, c.outcomes);
  // The paths must come back exactly as they were given, in the same order and with repeats.
  EXPECT_EQ(names, c.files);
  EXPECT_EQ(json.exitStatus, c.status);
}

INSTANTIATE_TEST_SUITE_P(cli, SeveralFiles, testing::ValuesIn(FilesCases()),
                         [](const testing::TestParamInfo<FilesCase>& info) {
                           return info.param.name;
                         });

// A file that may not be read, as an unprivileged user (root reads every
// file): a failure like a missing one, and the files after it are checked.
TEST(cli, AccessDeniedAmongSeveralFiles) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to change to an unprivileged user";
  if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "/usr/bin/setpriv is not installed";
  cli::TempDir dir;
  // The other user has to be able to enter the directory, or every file in it would be refused and
  // not just the locked one.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string program = dir / "parser";
  // The program is copied here so that the run does not depend on whether the other user may reach
  // the place it was built in. The copy is then given its execute permission.
  ASSERT_TRUE(cli::WriteFile(program, cli::ReadFile(PARSER_EXE)));
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  ASSERT_TRUE(cli::WriteFile(dir / "locked.mod", kClean));
  // With no permission bits at all, opening the file fails for everyone but a privileged user,
  // hence the change of user below.
  ASSERT_EQ(chmod((dir / "locked.mod").c_str(), 0), 0);
  ASSERT_TRUE(cli::WriteFile(dir / "faulty.mod", kUnknown));
  const RunResult r = cli::Run(cli::Args({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                          "--clear-groups", program, dir / "locked.mod",
                                          dir / "faulty.mod"}));
  cli::ExpectExited(r);
  EXPECT_EQ(r.output, dir / "locked.mod" + ": error: Permission denied\n" +
                          dir / "faulty.mod" + ":1:17: error: Error 4: Unknown Identifier 'X'\n");
  // The failure of the first file outweighs the error in the second, which alone would give 1.
  EXPECT_EQ(r.exitStatus, 2);
}

// Output that cannot be written: the files could not be reported, which is
// exit status 2, and no signal ends the run.
TEST(cli, GnuAndJsonFormsWithBrokenOutput) {
  cli::TempDir dir;
  ASSERT_TRUE(cli::WriteFile(dir / "faulty.mod", kUnknown));
  for (const char* format : {"--format=gnu", "--format=json"}) {
    for (const cli::Out out : {cli::Out::Closed, cli::Out::ClosedPipe}) {
      SCOPED_TRACE(format);
      // The file has an error, so there is something to write in both forms. With working output
      // the same run would end with status 1, so a 2 can only come from the output.
      Launch launch = cli::Args({PARSER_EXE, format, dir / "faulty.mod"});
      launch.out = out;
      const RunResult r = cli::Run(launch);
      cli::ExpectExited(r);
      // The trace names only the form, so the kind of broken output is added to the message.
      EXPECT_EQ(r.exitStatus, 2) << testing::PrintToString(out);
    }
  }
}

// ---- Options and usage errors ---------------------------------------------

struct OptionCase {
  std::string name;
  std::vector<std::string> args;  // "@" at the start is replaced by the directory
  std::optional<std::string> stdinBytes;
  std::string out;  // "@" at the start of a line stands for the directory
  std::string err;
  int status;
};

// The one line that every usage error prints on standard error. Rows expecting it also expect
// empty standard output and status 2, so no file is checked after a bad option.
std::string Usage(const std::string& error) {
  return "parser: " + error + " (see 'parser --help')\n";
}

// The length counts the bytes of the body only, not the header or the blank line. The exit message
// in the table has 33 bytes and so starts with "Content-Length: 33".
std::string LspFrame(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::vector<OptionCase> OptionCases() {
  const std::string e4 = ":1:17: error: Error 4: Unknown Identifier 'X'\n";
  const std::string lspTakesNoOther = Usage("'--lsp' takes no other argument");
  // Empty braces in the third place mean that no standard input is supplied. The console rows
  // expect status 0 even though an error is printed, while the other forms give 1 for the same
  // file. In the GitHub row the end column is the last character of the token, 17 for x, where the
  // JSON form gives the column after it, 18.
  return {
      // The server answers on standard output: here a request that comes
      // before initialize, then exit without shutdown (status 1).
      {"LspAlone", {"--lsp"},
       LspFrame(R"({"jsonrpc":"2.0","id":1,"method":"shutdown"})") +
           LspFrame(R"({"jsonrpc":"2.0","method":"exit"})"),
       LspFrame(R"({"error":{"code":-32002,"message":"initialize comes first"},"id":1,"jsonrpc":"2.0"})"),
       "", 1},
      {"LspWithAFile", {"--lsp", "@/clean.mod"}, {}, "", lspTakesNoOther, 2},
      {"LspAfterAnOption", {"--format=gnu", "--lsp"}, {}, "", lspTakesNoOther, 2},
      {"LspWithStandardInput", {"--lsp", "-"}, {}, "", lspTakesNoOther, 2},
      {"LspTwice", {"--lsp", "--lsp"}, {}, "", lspTakesNoOther, 2},
      {"LspWithValue", {"--lsp=stdio"}, {}, "", Usage("option '--lsp' doesn't allow an argument"), 2},
      {"FormatValueAsNextArgument", {"--format", "gnu", "@/faulty.mod"}, {},
       "@/faulty.mod" + e4, "", 1},
      {"OptionAfterFile", {"@/faulty.mod", "--format=gnu"}, {}, "@/faulty.mod" + e4, "", 1},
      {"LastFormatCounts", {"--format=json", "--format=gnu", "@/faulty.mod"}, {},
       "@/faulty.mod" + e4, "", 1},
      {"ConsoleFormatForced", {"--format=console", "@/faulty.mod"}, {},
       "1: Error 4: Unknown Identifier\r\n", "", 0},
      {"ConsoleByDefaultForOneFile", {"@/faulty.mod"}, {}, "1: Error 4: Unknown Identifier\r\n",
       "", 0},
      {"DashIsStandardInputInConsoleForm", {"-"}, kUnknown, "1: Error 4: Unknown Identifier\r\n",
       "", 0},
      {"StandardInputInGnuForm", {"--format=gnu"}, kUnknown, "<stdin>" + e4, "", 1},
      {"StandardInputNamed", {"--format=gnu", "--stdin-name=buffer.mod", "-"}, kUnknown,
       "buffer.mod" + e4, "", 1},
      {"StandardInputAmongFiles", {"--stdin-name", "typed.mod", "@/clean.mod", "-"}, kUnknown,
       "typed.mod" + e4, "", 1},
      {"DoubleDashEndsOptions", {"--format=gnu", "--", "-faulty.mod"}, {}, "-faulty.mod" + e4, "",
       1},
      {"DashPathNeedsDotSlash", {"-faulty.mod"}, {}, "", Usage("invalid option -- 'f'"), 2},
      {"UnknownLongOption", {"--bogus", "@/clean.mod"}, {}, "",
       Usage("unrecognized option '--bogus'"), 2},
      {"UnknownFormat", {"--format=xml", "@/clean.mod"}, {}, "",
       Usage("invalid argument 'xml' for '--format' (valid: gnu, json, github, junit, console)"), 2},
      {"FormatWithoutValue", {"@/clean.mod", "--format"}, {}, "",
       Usage("option '--format' requires an argument"), 2},
      {"HelpWithValue", {"--help=all"}, {}, "", Usage("option '--help' doesn't allow an argument"),
       2},
      {"EmptyStdinName", {"--stdin-name=", "-"}, {}, "",
       Usage("'--stdin-name' needs a non-empty name"), 2},
      {"ConsoleFormForTwoFiles", {"--format=console", "@/clean.mod", "@/clean.mod"}, {}, "",
       Usage("'--format=console' checks one file, 2 were given"), 2},
      {"AllErrors", {"--format=gnu", "--all-errors"}, kTwoUnknown,
       "<stdin>" + e4 + "<stdin>:1:25: error: Error 4: Unknown Identifier 'Y'\n", "", 1},
      {"AllErrorsInTheGitHubForm", {"--format=github", "--all-errors"}, kTwoUnknown,
       "::error file=<stdin>,line=1,col=17,endLine=1,endColumn=17,title=parser E4::Error 4: "
       "Unknown Identifier 'X'\n"
       "::error file=<stdin>,line=1,col=25,endLine=1,endColumn=25,title=parser E4::Error 4: "
       "Unknown Identifier 'Y'\n",
       "", 1},
      {"FirstErrorWithoutAllErrors", {"--format=gnu", "@/twice.mod"}, {}, "@/twice.mod" + e4, "",
       1},
      {"MaxErrorsCaps", {"--format=gnu", "--max-errors", "1", "@/twice.mod"}, {},
       "@/twice.mod" + e4, "", 1},
      {"AllErrorsCleanFile", {"--format=gnu", "--all-errors", "@/clean.mod"}, {}, "", "", 0},
      {"AllErrorsInConsoleForm", {"--all-errors", "@/twice.mod"}, {}, "",
       Usage("'--all-errors' needs a --format other than console"), 2},
      {"MaxErrorsInConsoleForm", {"--format=console", "--max-errors=3", "@/twice.mod"}, {}, "",
       Usage("'--all-errors' needs a --format other than console"), 2},
      {"MaxErrorsZero", {"--format=gnu", "--max-errors=0", "@/twice.mod"}, {}, "",
       Usage("invalid argument '0' for '--max-errors' (a number from 1)"), 2},
      {"MaxErrorsNotANumber", {"--format=gnu", "--max-errors=2x", "@/twice.mod"}, {}, "",
       Usage("invalid argument '2x' for '--max-errors' (a number from 1)"), 2},
  };
}

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

// Only the very first character of the text is replaced, so "@/faulty.mod" becomes the directory
// followed by "/faulty.mod". An '@' further on, even at the start of a later line, stays as it is.
// The test for empty text has to come first.
std::string InDir(std::string text, const std::string& dir) {
  if (!text.empty() && text[0] == '@') text.replace(0, 1, dir);
  return text;
}

class Options : public testing::TestWithParam<OptionCase> {};

TEST_P(Options, OutputAndStatus) {
  const OptionCase& c = GetParam();
  cli::TempDir dir;
  ASSERT_TRUE(cli::WriteFile(dir / "clean.mod", kClean));
  ASSERT_TRUE(cli::WriteFile(dir / "faulty.mod", kUnknown));
  // This file exists, so the row that names it without "--" fails because the name is read as
  // options and not because the file is missing.
  ASSERT_TRUE(cli::WriteFile(dir / "-faulty.mod", kUnknown));
  ASSERT_TRUE(cli::WriteFile(dir / "twice.mod", kTwoUnknown));
  std::vector<std::string> args;
  for (const std::string& a : c.args) args.push_back(InDir(a, dir.path()));
  // Relative names start in the directory.
  std::vector<std::string> shell = {"/bin/sh", "-c", "cd \"$1\" && shift 1 && exec \"$0\" \"$@\"",
                                    PARSER_EXE, dir.path()};
  // The arguments follow the directory, which the script shifts away before it passes on the rest.
  // The quoted "$@" keeps each argument as one word, so empty values and names with blanks would
  // arrive unchanged.
  shell.insert(shell.end(), args.begin(), args.end());
  Launch launch = cli::Args(shell);
  if (c.stdinBytes) {
    launch.in = In::Pipe;
    launch.stdinBytes = *c.stdinBytes;
  }
  launch.stderrPath = dir / "stderr.txt";
  const RunResult r = cli::Run(launch);
  cli::ExpectExited(r);
  EXPECT_EQ(r.output, InDir(c.out, dir.path()));
  // Compared in full even where nothing is expected, so a stray message on standard error fails
  // the row.
  EXPECT_EQ(cli::ReadFile(launch.stderrPath), c.err);
  EXPECT_EQ(r.exitStatus, c.status);
}

INSTANTIATE_TEST_SUITE_P(cli, Options, testing::ValuesIn(OptionCases()),
                         [](const testing::TestParamInfo<OptionCase>& info) {
                           return info.param.name;
                         });

TEST(cli, HelpAndVersion) {
  cli::TempDir dir;
  const Ran help = RunParser(dir, {"--help", "--bogus-after-help-is-still-an-error"});
  EXPECT_EQ(help.status, 2) << "a usage error wins over --help";
  const Ran usage = RunParser(dir, {"--help"});
  EXPECT_EQ(usage.status, 0);
  EXPECT_EQ(usage.err, "");
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // help text begins with the usage line.
  EXPECT_EQ(usage.out.rfind("Usage: parser [OPTION]... [FILE]...\n", 0), 0u) << usage.out;
  for (const char* option : {"--format=FORMAT", "--stdin-name=NAME", "--list-clean", "--list-errors",
                             "--summary", "--all-errors", "--max-errors=N", "--lsp", "--help",
                             "--version", "--"})
    EXPECT_NE(usage.out.find(option), std::string::npos) << option;
  const Ran version = RunParser(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  // Three numbers with dots must follow the program's name and end the line. Their values are left
  // open, so a new version needs no change here.
  EXPECT_TRUE(std::regex_search(version.out, std::regex("^parser [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << version.out;
  EXPECT_NE(version.out.find("License"), std::string::npos) << version.out;
}

}  // namespace

// Hints come for a file given by path (read again, whole, after the check
// found something) and for standard input (read whole at once).
TEST(cli, HintsForPathsAndStandardInput) {
  cli::TempDir dir;
  const std::string faulty = "MODULE m;\nVAR a;\nBEGIN\n  a = 1\nEND m;\n";
  ASSERT_TRUE(cli::WriteFile(dir / "f.mod", faulty));
  const Ran byPath = RunParser(dir, {"--format=gnu", dir / "f.mod"});
  // The division binds tighter than the plus, so the path is built first and then joined to the
  // option. Giving standard input the file's own path lets the two outputs be compared as whole
  // texts.
  const Ran byStdin = RunParser(dir, {"--format=gnu", "--stdin-name=" + dir / "f.mod", "-"}, faulty);
  EXPECT_EQ(byStdin.out, byPath.out);
  EXPECT_EQ(byPath.status, 1);
  const std::string place = dir / "f.mod" + ":4:5: ";
  EXPECT_TRUE(byPath.out.starts_with(place + "error: Error 1: ")) << byPath.out;
  // The line feed before the place makes sure that the note begins a line of its own, at the same
  // position as the error.
  EXPECT_NE(byPath.out.find('\n' + place + "note: "), std::string::npos) << byPath.out;
}

// A pipe given by path cannot be read twice: it is read whole at once, and
// gets the diagnostic (and hints) that the console form would give it.
TEST(cli, PipeGivenByPath) {
  cli::TempDir dir;
  const std::string fifo = dir / "p.mod";
  Launch launch;
  // The writer runs in the background because opening a pipe for writing waits until someone opens
  // it for reading. In the foreground the shell would wait forever and never start the checker.
  // The doubled backslashes leave the line ends for printf to produce.
  launch.argv = {"/bin/sh", "-c",
                 "mkfifo \"$1\" && { printf 'MODULE m;\\nBEGIN\\n  x := 1\\nEND m;\\n' >\"$1\" & } "
                 "&& exec \"$0\" --format=gnu \"$1\"",
                 PARSER_EXE, fifo};
  const RunResult r = cli::Run(launch);
  cli::ExpectExited(r);
  EXPECT_EQ(r.output, fifo + ":3:3: error: Error 4: Unknown Identifier 'X'\n");
  EXPECT_EQ(r.exitStatus, 1);
}
