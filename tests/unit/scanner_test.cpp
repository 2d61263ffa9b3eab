// The scanner on its own: token streams, number values, conversion failures
// and rejected characters, read from memory and from a file whose block
// boundary falls at every position of the text.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli/console.h"
#include "cli/console_run.h"
#include "diagnostics.h"
#include "failure.h"
#include "scanner.h"
#include "source.h"
#include "symbols.h"

namespace {

// ---- Harness ------------------------------------------------------------------

// The block in which the reader takes a source file, so that tests can place
// the first block boundary anywhere in a token.
constexpr std::size_t kBlock = 64 * 1024;

// A scanner run over bytes in memory; a diagnostic goes into its result.
class MemoryScan {
 public:
  explicit MemoryScan(std::string_view source, std::int32_t firstLine = 1)
      : source_(source) {
    InitDiagnostics(result_, TokenSpan);
    OpenMemorySource(source_, 0);
    StartScan(firstLine);
  }
  ~MemoryScan() { ReleaseSource(); }
  MemoryScan(const MemoryScan&) = delete;
  MemoryScan& operator=(const MemoryScan&) = delete;

  // The diagnostic line, as the console writes it, if there was one.
  std::string Output() const {
    return result_.outcome == Outcome::Diagnostic ? ConsoleText(result_) : "";
  }

 private:
  std::string source_;
  CheckResult result_;
};

// A scanner run over a temporary file holding `bytes`, read in blocks.
// Only for sources without a diagnostic.
class FileScan {
 public:
  explicit FileScan(const std::string& bytes)
      : path_(std::filesystem::temp_directory_path() /
              ("scanner_test_" + std::to_string(getpid()))) {
    std::ofstream(path_, std::ios::binary) << bytes;
    InitDiagnostics(result_, TokenSpan);
    OpenFileSource(path_.string(), false);
    StartScan(1);
  }
  ~FileScan() {
    ReleaseSource();
    std::filesystem::remove(path_);
  }
  FileScan(const FileScan&) = delete;
  FileScan& operator=(const FileScan&) = delete;

 private:
  std::filesystem::path path_;
  CheckResult result_;
};

// The current token: identifiers and numbers with their value, every other
// kind by its display name.
std::string Render() {
  switch (Sym) {
    case symIdent:
      return "id:" + std::string(Id);
    case symNumber:
      return "num:" + std::to_string(Num);
    default:
      return std::string(SymbolName(Sym));
  }
}

struct ScanResult {
  std::string tokens;  // rendered tokens, joined by blanks
  std::string trace;   // the same, each with "[Id,Num]" as they stood after it
  std::string output;  // what a diagnostic wrote
  std::optional<Failure> failure;
  std::int32_t lineNr = 0;  // LineNr when the scan stopped
};

// Scans until end of input, a diagnostic or a failure.
ScanResult ScanToEnd() {
  ScanResult r;
  try {
    for (int i = 0; i < 100000; ++i) {
      GetSymbol();
      if (Sym == symNone) break;
      const std::string sep = r.tokens.empty() ? "" : " ";
      r.tokens += sep + Render();
      r.trace += sep + Render() + "[" + std::string(Id) + "," + std::to_string(Num) + "]";
    }
  } catch (const Failure& f) {
    r.failure = f;
  } catch (const RunEnded&) {
  }
  r.lineNr = LineNr;
  return r;
}

ScanResult ScanMemory(std::string_view source, std::int32_t firstLine = 1) {
  MemoryScan scan(source, firstLine);
  ScanResult r = ScanToEnd();
  r.output = scan.Output();
  return r;
}

ScanResult ScanFile(const std::string& bytes) {
  FileScan scan(bytes);
  return ScanToEnd();
}

// The file reader gives what the memory reader gave, wherever the first
// block boundary falls in `source` (which blanks in front of it place).
void ExpectSameAcrossBlocks(const std::string& source, const ScanResult& mem) {
  ASSERT_EQ(mem.output, "") << "sources with a diagnostic need memory";
  for (std::size_t k = 0; k <= source.size(); ++k) {
    SCOPED_TRACE("bytes before the boundary: " + std::to_string(k));
    const ScanResult f = ScanFile(std::string(kBlock - k, ' ') + source);
    EXPECT_EQ(f.trace, mem.trace);
    EXPECT_EQ(f.lineNr, mem.lineNr);
    EXPECT_EQ(f.failure.has_value(), mem.failure.has_value());
    if (f.failure && mem.failure) {
      EXPECT_EQ(f.failure->kind, mem.failure->kind);
      EXPECT_EQ(f.failure->message, mem.failure->message);
    }
  }
}

struct TokenCase {
  std::string source;
  std::string tokens;  // as Render writes them, joined by blanks
};

// Each case is checked from memory and from a file, with the file's first
// block boundary at every position of the case's text.
void ExpectTokens(const std::vector<TokenCase>& cases) {
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.source));
    const ScanResult mem = ScanMemory(c.source);
    EXPECT_FALSE(mem.failure.has_value());
    EXPECT_EQ(mem.output, "");
    EXPECT_EQ(mem.tokens, c.tokens);
    ExpectSameAcrossBlocks(c.source, mem);
  }
}

TEST(ScannerTokens, KeywordsAndIdentifiers) {
  ExpectTokens({
      {"begin Begin BEGIN bEgIn", "BEGIN BEGIN BEGIN BEGIN"},
      {"var const procedure begin end if then elseif else while do module "
       "write",
       "VAR CONST PROCEDURE BEGIN END IF THEN ELSEIF ELSE WHILE DO MODULE "
       "WRITE"},
      {"Foo FOO foo", "id:FOO id:FOO id:FOO"},
      {"BEGINX VARS ENDX ELSEIFS BEGI", "id:BEGINX id:VARS id:ENDX "
                                        "id:ELSEIFS id:BEGI"},
      {"ELSEIF", "ELSEIF"},
      {"procedure procedurex procedur procedure_ proceduREPROCEDURE",
       "PROCEDURE id:PROCEDUREX id:PROCEDUR id:PROCEDURE_ "
       "id:PROCEDUREPROCEDURE"},
      {"ELSE IF", "ELSE IF"},
      {"_ _1 a_b z9", "id:_ id:_1 id:A_B id:Z9"},
      {"end;", "END ;"},
  });
}

TEST(ScannerTokens, Operators) {
  ExpectTokens({
      {"#*+,-./;=", "# * + , - . / ; ="},
      {"x:=1", "id:X := num:1"},
      {"a<b", "id:A < id:B"},
      {"a<=b", "id:A <= id:B"},
      {"a>=b", "id:A >= id:B"},
      {"a>b", "id:A > id:B"},
      {"a<>b", "id:A < > id:B"},
      {"a: =b", "id:A Unknown = id:B"},
      {"a:b", "id:A Unknown id:B"},
      {"::=", "Unknown :="},
      {"<== >==", "<= = >= ="},
      {":", "Unknown"},
      {"<", "<"},
  });
}

TEST(ScannerTokens, NumbersEndWhereTheirDigitsEnd) {
  ExpectTokens({
      {"12AB", "num:12 id:AB"},
      {"$1G", "num:1 id:G"},
      {"1.5", "num:1 . num:5"},
      {"-5", "- num:5"},
      {"1_", "num:1 id:_"},
      {"$ff", "num:255"},
      {"$ABCDEFG", "num:11259375 id:G"},
      {"$1f_", "num:31 id:_"},
      {"0x1F", "num:0 id:X1F"},
      {"12$5", "num:12 num:5"},
      {"$FF$FF", "num:255 num:255"},
  });
}

TEST(ScannerTokens, Comments) {
  ExpectTokens({
      {"(**)x", "id:X"},
      {"(***)x", "id:X"},
      {"(*)x*)y", "id:Y"},
      {"(*)x", ""},
      {"(* a **)x", "id:X"},
      {"(* a (* b *) c *)", "id:C * )"},
      {"( *x", "( * id:X"},
      {"(* * ) *)x", "id:X"},
      {"a(*c*)b", "id:A id:B"},
      {"(*x*)(*y*)z", "id:Z"},
      {"((*c*))", "( )"},
      {"*)", "* )"},
      {"(", "("},
      {"(*", ""},
      {"(* *", ""},
      {"x (* unclosed\r\n ; y", "id:X"},
  });
}

TEST(ScannerTokens, ControlBytesAreBlanks) {
  for (int b = 0; b < 32; ++b) {
    SCOPED_TRACE(b);
    std::string src = "a";
    src += static_cast<char>(b);
    src += "b";
    src += static_cast<char>(b);
    EXPECT_EQ(ScanMemory(src).tokens, "id:A id:B");
  }
  // 26 does not end the input; 0 is no terminator.
  ExpectTokens({{std::string("a\0b\tc\x1A" "d\x1A", 9),
                 "id:A id:B id:C id:D"}});
}

// Identifiers and runs of spaces are taken several bytes at a time where
// enough of them follow; each byte must still end or continue the run as
// its class says.
TEST(ScannerTokens, EveryByteEndsOrContinuesAnIdentifier) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char c = static_cast<char>(b);
    const ScanResult r = ScanMemory(std::string("ab") + c + "cdefghijk;");
    const bool identByte = std::isalnum(b) || b == '_';
    if (identByte) {
      const char up = static_cast<char>(std::toupper(b));
      EXPECT_EQ(r.tokens, std::string("id:AB") + up + "CDEFGHIJK ;");
    } else {  // the identifier ends before the byte
      EXPECT_EQ(r.trace.substr(0, 11), "id:AB[AB,0]");
      EXPECT_TRUE(r.trace.size() == 11 || r.trace[11] == ' ') << r.trace;
    }
  }
}

TEST(ScannerTokens, EveryByteEndsARunOfSpaces) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char c = static_cast<char>(b);
    // Tabs take the one-byte path; the spaces, the word-wide one.
    const ScanResult spaces = ScanMemory(std::string("x    ") + c + "          y");
    const ScanResult tabs = ScanMemory(std::string("x\t") + c + "\ty");
    EXPECT_EQ(spaces.tokens, tabs.tokens);
    EXPECT_EQ(spaces.output, tabs.output);
    EXPECT_EQ(spaces.lineNr, tabs.lineNr);
  }
}

TEST(ScannerTokens, LongIdentifiersKeepTheirFirst255Characters) {
  const std::string x300 = std::string(255, 'q') + std::string(45, 'r');
  for (const std::size_t n : {254u, 255u, 256u, 300u, 100000u}) {
    SCOPED_TRACE(n);
    std::string name;
    for (std::size_t i = 0; i < n; ++i) name += "abcdefghij"[i % 10];
    std::string up = name.substr(0, 255);
    for (char& c : up) c = static_cast<char>(c - 'a' + 'A');
    // The next short identifier replaces the whole name.
    const ScanResult r = ScanMemory(name + " ;x");
    EXPECT_EQ(r.tokens, "id:" + up + " ; id:X");
    if (n <= 300) ExpectSameAcrossBlocks(name + " ;x", r);
  }
  // Equal in the first 255 characters: the same name.
  EXPECT_EQ(ScanMemory(x300).tokens,
            ScanMemory(std::string(255, 'Q') + "zzz").tokens);
  EXPECT_EQ(ScanMemory(x300).tokens, "id:" + std::string(255, 'Q'));
}

TEST(ScannerTokens, IdAndNumPersistAcrossOtherTokens) {
  // After each token: the kind, then Id and Num as they stand.
  const ScanResult r = ScanMemory("abc 7 BEGIN + ( : ) ; xyz (**) end 9 := z");
  EXPECT_EQ(r.trace,
            "id:ABC[ABC,0] num:7[ABC,7] BEGIN[ABC,7] +[ABC,7] ([ABC,7] "
            "Unknown[ABC,7] )[ABC,7] ;[ABC,7] id:XYZ[XYZ,7] END[XYZ,7] "
            "num:9[XYZ,9] :=[XYZ,9] id:Z[Z,9]");
}

TEST(ScannerTokens, LookAheadIsTheCharacterAfterTheToken) {
  struct Case {
    std::string source;
    unsigned char ch;  // Ch after the first token
  } const cases[] = {
      {"x:=1", ':'}, {"<b", 'B'}, {"12ab", 'A'}, {"ab\tc", ' '},
      {"x", ' '},    {"$1g", 'G'}, {"(**)y;", ';'}, {":=z", 'Z'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    MemoryScan scan(c.source);
    GetSymbol();
    EXPECT_EQ(Ch, c.ch);
  }
}

TEST(ScannerTokens, EndOfInputIsStable) {
  for (const std::string src : {"", "   \t\r\n", "(* c *)", "(* open", "x;"}) {
    SCOPED_TRACE(testing::PrintToString(src));
    MemoryScan scan(src);
    for (int i = 0; i < 5 && Sym != symNone; ++i) GetSymbol();
    for (int i = 0; i < 4; ++i) {
      GetSymbol();
      EXPECT_EQ(Sym, symNone);
      EXPECT_EQ(Ch, ' ');
    }
  }
}

// ---- Numbers ----------------------------------------------------------------

TEST(ScannerNumbers, Values) {
  struct Case {
    std::string text;
    std::int32_t value;
  } const cases[] = {
      {"0", 0},
      {"007", 7},
      {"2147483647", 2147483647},
      {"0002147483647", 2147483647},
      {"$FF", 255},
      {"$ff", 255},
      {"$0", 0},
      {"$7FFFFFFF", 2147483647},
      {"$80000000", INT32_MIN},
      {"$FFFFFFFF", -1},
      {"$000000000001", 1},
      {"$0000000FFFFFFFF", -1},
      {std::string(1000, '0') + "5", 5},
      {"$" + std::string(1000, '0') + "1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    const ScanResult r = ScanMemory(c.text + ";");
    EXPECT_EQ(r.tokens, "num:" + std::to_string(c.value) + " ;");
    if (c.text.size() < 100) ExpectSameAcrossBlocks(c.text + ";", r);
  }
}

TEST(ScannerNumbers, ConversionFailures) {
  struct Case {
    std::string source;
    std::string literal;  // the text the failure names
  } const cases[] = {
      {"2147483648", "2147483648"},
      {"0002147483648", "0002147483648"},
      {"99999999999", "99999999999"},
      {"$100000000", "$100000000"},
      {"$fffffffff", "$FFFFFFFFF"},
      {"$", "$"},
      {"$ ", "$"},
      {"$G", "$"},
      {"x $;", "$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const ScanResult r = ScanMemory(c.source);
    ASSERT_TRUE(r.failure.has_value());
    EXPECT_EQ(r.failure->kind, FailureKind::Conversion);
    EXPECT_EQ(r.failure->message,
              "'" + c.literal + "' ist kein gültiger Integerwert");
    EXPECT_EQ(r.failure->english, "'" + c.literal + "' is not a valid integer");
    EXPECT_EQ(r.output, "");
    ExpectSameAcrossBlocks(c.source, r);
  }
}

TEST(ScannerNumbers, ThousandDigitLiteralReportIsCutAt1024Characters) {
  const CheckOutcome r =
      CheckSource("MODULE m; CONST c = " + std::string(1000, '1') +
                  "; BEGIN END m;");
  EXPECT_EQ(r.exitStatus, 1);
  const std::size_t lf = r.output.find('\n');
  ASSERT_NE(lf, std::string::npos);
  const std::string head = r.output.substr(0, lf);
  EXPECT_TRUE(std::regex_match(
      head, std::regex("Exception ConversionFailure in Modul parser bei "
                       "[0-9A-F]{8}\\.")))
      << head;
  // 1024 characters in all: the head, its line feed, the quote and digits.
  EXPECT_EQ(r.output.substr(lf),
            "\n'" + std::string(1024 - head.size() - 2, '1') + "\r\n");
}

TEST(ScannerNumbers, LiteralOfLeadingZerosIsValidInAWholeRun) {
  const CheckOutcome r = CheckSource("MODULE m; CONST c = " +
                                     std::string(1000, '0') +
                                     "5; BEGIN END m;");
  EXPECT_EQ(r.output, "Done, no syntax errors detected...\r\n");
  EXPECT_EQ(r.exitStatus, 0);
}

// ---- Rejected characters ------------------------------------------------------

// The bytes that can begin no token, as the first-character table lists them.
std::set<int> RejectedBytes() {
  std::set<int> s = {33, 34, 37, 38, 39, 63, 64, 91, 92, 93, 94, 96};
  for (int b = 123; b < 256; ++b) s.insert(b);
  return s;
}

TEST(ScannerRejects, EveryByteThatBeginsNoToken) {
  const std::set<int> rejected = RejectedBytes();
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const std::string src = std::string("x\r\n") + static_cast<char>(b) + " ";
    const ScanResult r = ScanMemory(src);
    if (rejected.count(b) != 0) {
      EXPECT_EQ(r.output,
                std::string("2: Error 0: Scanner: Unexpected Char Found in "
                            "Stream: ") +
                    static_cast<char>(b) + "\r\n");
      EXPECT_EQ(r.tokens, "id:X");
    } else {
      EXPECT_EQ(r.output, "");
    }
  }
}

TEST(ScannerRejects, NamedCharactersInAWholeRun) {
  for (const std::string c : {"?", "!", "@", "{", "[", "\"", "'", "%",
                              "\x80", "\xFF", "\xC3\xA4"}) {
    SCOPED_TRACE(testing::PrintToString(c));
    const CheckOutcome r = CheckSource("MODULE m;\r\nBEGIN " + c + " END m;");
    EXPECT_EQ(r.output,
              "2: Error 0: Scanner: Unexpected Char Found in Stream: " +
                  c.substr(0, 1) + "\r\n");
    EXPECT_EQ(r.exitStatus, 0);
  }
}

// ---- Line numbers -------------------------------------------------------------

std::string ErrorLine(std::int32_t line, char c) {
  return std::to_string(line) +
         ": Error 0: Scanner: Unexpected Char Found in Stream: " + c + "\r\n";
}

TEST(ScannerLines, EveryKindOfLineEndCountsOnce) {
  struct Case {
    std::string source;
    std::int32_t line;  // LineNr once the source is read
  } const cases[] = {
      {"", 1},
      {"a\r\nb\r\n", 3},
      {"a\nb\n", 3},
      {"a\rb\r", 3},
      {"a\r\nb\nc\rd\n\re", 6},
      {"\n\r", 3},
      {"\r\r\n", 3},
      {"\r\n\r\n", 3},
      {"a\n\r\nb", 3},
      {"\t\n\t\r\n \x1A\n", 4},
      {"abc\ndef", 2},
      {"x := 1\n", 2},
      {"(* a\r\n b\n c\r *)", 4},
      {"(*\n\n*)x", 3},
      {"(**\r\n*)", 2},
      {"(* *\n *)", 2},
      {"(* *\r\n*)", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.source));
    const ScanResult mem = ScanMemory(c.source);
    EXPECT_EQ(mem.lineNr, c.line);
    ExpectSameAcrossBlocks(c.source, mem);
    // A rejected character after the source names the same line.
    EXPECT_EQ(ScanMemory(c.source + "?").output, ErrorLine(c.line, '?'));
  }
  // An open comment counts the line ends it runs over.
  EXPECT_EQ(ScanMemory("(* open\r\n\n").lineNr, 3);
}

TEST(ScannerLines, TokenDirectlyBeforeItsLineEndNamesTheNextLine) {
  struct Case {
    std::string source;
    std::int32_t line;  // LineNr when the first token is delivered
  } const cases[] = {
      {"x\r\ny", 2}, {"x \r\ny", 1}, {"x\ny", 2},   {"x \ny", 1},
      {"x\ry", 2},   {"x\t\ny", 1},  {"12\r\n", 2}, {";\n", 2},
      {":\n", 2},    {"<\r\n", 2},   {"(*c*)x\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.source));
    MemoryScan scan(c.source);
    GetSymbol();
    EXPECT_EQ(LineNr, c.line);
  }
}

TEST(ScannerLines, DiagnosticsInAWholeRun) {
  struct Case {
    std::string source;
    std::string output;
  } const cases[] = {
      {"MODULE m;\r\nBEGIN END END\r\nm;",
       "3: Error 1: Parser: Identifier expected, END found instead\r\n"},
      {"MODULE m;\r\nBEGIN END END \r\nm;",
       "2: Error 1: Parser: Identifier expected, END found instead\r\n"},
      {"MODULE m;\nVAR x;\nBEGIN\n  y := 1\nEND m;\n",
       "4: Error 4: Unknown Identifier\r\n"},
      {"MODULE m;\rVAR x;\r(* \r\n *)BEGIN\n  y := 1\nEND m;\n",
       "5: Error 4: Unknown Identifier\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.source));
    const CheckOutcome r = CheckSource(c.source);
    EXPECT_EQ(r.output, c.output);
    EXPECT_EQ(r.exitStatus, 0);
  }
}

TEST(ScannerLines, CrLfSplitAcrossTheBlockBoundaryCountsOnce) {
  // Each filler fills the first block but its last byte, the carriage
  // return, so that the line feed is the second block's first byte.
  struct Case {
    std::string filler;
    std::string rest;
    std::string tokens;
  } const cases[] = {
      {std::string(kBlock - 1, ' '), "\r\nx", "id:X"},
      {"(*" + std::string(kBlock - 3, 'c'), "\r\n*)x", "id:X"},
      {std::string(kBlock - 1, 'a'), "\r\nx",
       "id:" + std::string(255, 'A') + " id:X"},
      {std::string(kBlock - 1, '0'), "\r\nx", "num:0 id:X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rest);
    const ScanResult r = ScanFile(c.filler + c.rest);
    EXPECT_EQ(r.tokens, c.tokens);
    EXPECT_EQ(r.lineNr, 2);
  }
  // A line feed at the start of a block after anything but a carriage return
  // is a line end of its own.
  EXPECT_EQ(ScanFile(std::string(kBlock, ' ') + "\nx").lineNr, 2);
  EXPECT_EQ(ScanFile(std::string(kBlock - 1, ' ') + "x\n\r\n").lineNr, 3);
}

TEST(ScannerLines, LineCounterOverflowIsAFailure) {
  struct Case {
    std::string source;
    bool overflows;
  } const cases[] = {
      {"\r\r", true},    {"\n\n", true}, {"\r\n\r", true},
      {"(*\n\n*)", true}, {"\r\n", false}, {"x\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.source));
    const ScanResult r = ScanMemory(c.source, INT32_MAX - 1);
    ASSERT_EQ(r.failure.has_value(), c.overflows);
    if (c.overflows) {
      EXPECT_EQ(r.failure->kind, FailureKind::IntegerOverflow);
      EXPECT_EQ(r.failure->message, "Integerüberlauf");
    } else {
      EXPECT_EQ(r.lineNr, INT32_MAX);
    }
  }
}

}  // namespace
