/*
 * Produces source text of a small block-structured language from a seeded random sequence. Program
 * writes the module's declarations and then its procedures, setting for each the absolute output
 * size at which its body may stop. The statement writers call one another recursively and draw
 * names from a Scope, which gains each name as it is declared. Inside a Generator every choice
 * comes from one Random, so adding, dropping or moving a draw shifts the choices after it. The
 * text collects in Writer, whose size steers the filling. The functions at the end build or alter
 * a program as a string.
 */
#include "generator.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// splitmix64: small, fast and the same on every machine.
struct Random {
  std::uint64_t state;
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // n is the divisor and must not be 0; results run from 0 to n - 1.
  std::size_t Below(std::size_t n) { return Next() % n; }
  bool Percent(unsigned p) { return Below(100) < p; }
  // v must not be empty, since its size goes to Below.
  template <typename T>
  const T& Pick(const std::vector<T>& v) { return v[Below(v.size())]; }
};

// Buffered output that knows how many bytes it has produced.
struct Writer {
  std::FILE* file;
  std::string buffer;
  std::uint64_t flushed = 0;
  // A flush moves bytes from one term to the other and leaves the sum as it was.
  std::uint64_t Size() const { return flushed + buffer.size(); }
  Writer& operator<<(std::string_view s) {
    buffer += s;
    if (buffer.size() >= (1u << 20)) Flush();
    return *this;
  }
  // No destructor calls this: the last part of the text reaches the file because Program flushes
  // at its end.
  void Flush() {
    std::fwrite(buffer.data(), 1, buffer.size(), file);
    flushed += buffer.size();
    buffer.clear();
  }
};

constexpr std::string_view kEol = "\r\n";

// Word stems of each kind of name; no stem of one kind equals one of another
// in any letter case, and none is a keyword, so that no name hides another of
// a different kind.
const std::vector<std::string> kVarStems = {
    "count", "total", "sum", "index", "width", "height", "x", "y", "z",
    "n", "tmp", "value", "acc", "lo", "hi", "mid", "step", "k", "row", "col"};
const std::vector<std::string> kConstStems = {"MAX", "MIN", "LIMIT", "SIZE",
                                              "MASK", "BASE", "TEN", "ONE"};
const std::vector<std::string> kProcStems = {"Compute", "Update", "Show",
                                             "Reset", "Check", "Scan", "Swap"};

// No word may hold "*)", which would end the comment early. The blank written after each word
// keeps a "*" and a ")" of neighbours apart.
const std::vector<std::string> kWords = {
    "the", "sum", "of", "all", "rows", "is", "kept", "here", "loop", "until",
    "limit", "reached", "then", "print", "it", "note:", "uses", "value",
    "x*2", "(see", "above)", "a+b", "<=", "check", "first", "step"};

// The names a statement may use at one point. A nested procedure works on a copy, so its locals
// are gone from the list once it returns.
struct Scope {
  std::vector<std::string> vars, consts, procs;
};

// One object makes one program: the serial, the random state and the byte count run on and are not
// reset. The file is borrowed and stays open.
class Generator {
 public:
  Generator(Profile profile, std::uint64_t seed, std::FILE* f)
      : profile_(profile), rnd_{seed}, out_{f, {}} {}

  void Program(std::uint64_t bytes);

 private:
  Profile profile_;
  Random rnd_;
  Writer out_;
  std::uint64_t bodyEnd_ = 0;  // fill statement sequences up to this size
  // Shared by all kinds of names. No stem holds a digit, so the number keeps any two results of
  // Name apart.
  int serial_ = 0;

  std::string Name(const std::vector<std::string>& stems);
  void Indent(int depth) { out_ << std::string(2 * depth, ' '); }
  void Comment(int depth);
  void LongComment();
  void Number();
  void Factor(const Scope& s, int depth);
  void Expression(const Scope& s, int depth);
  void Condition(const Scope& s);
  void Guarded(const Scope& s, int depth, std::string_view keyword,
               std::string_view then, int most, std::string_view end);
  void Statement(const Scope& s, int depth);
  void Sequence(const Scope& s, int depth, int count);
  void Body(const Scope& s, int depth, int count, std::string_view end);
  void FillSequence(const Scope& s, int depth);
  void Declarations(Scope& s, int depth, int vars, int consts);
  std::string Procedure(Scope outer, int depth, int nested);
  void DeepStatement(const Scope& s);
  void ProcedureChain(int levels);
  std::string ManyNamesProcedure(const Scope& outer);
};

std::string Generator::Name(const std::vector<std::string>& stems) {
  std::string name = rnd_.Pick(stems);
  if (profile_ == Profile::LongNames) {
    // Long, and different from the others within their first characters.
    name += '_';
    name += std::to_string(serial_++);
    name += '_';
    // A target of 64 to 400 characters; the last stem added may run a little past it.
    const std::size_t length = 64 + rnd_.Below(337);
    while (name.size() < length) name += rnd_.Pick(kVarStems);
    return name;
  }
  return name + std::to_string(serial_++);
}

void Generator::Comment(int depth) {
  Indent(depth);
  out_ << "(* ";
  const std::size_t words = 3 + rnd_.Below(10);
  for (std::size_t i = 0; i < words; ++i) out_ << rnd_.Pick(kWords) << " ";
  out_ << "*)" << kEol;
}

// Several kilobytes of text in lines, with "*" and "(" that close nothing.
void Generator::LongComment() {
  // 64 to 1023 lines of at least 60 characters, so about 4 KB at the least.
  const std::size_t lines = 64 + rnd_.Below(960);
  out_ << "(*" << kEol;
  std::string line;
  for (std::size_t i = 0; i < lines; ++i) {
    line.clear();
    while (line.size() < 60) line += rnd_.Pick(kWords) + " ";
    // The blanks after "**" and "(*" keep both from joining a ")" into a closing mark.
    if (rnd_.Percent(20)) line += "** (* ";
    out_ << line << kEol;
  }
  out_ << " *)" << kEol;
}

void Generator::Number() {
  if (rnd_.Percent(15)) {
    static constexpr char kHex[] = "0123456789ABCDEFabcdef";
    std::string n = "$";
    const std::size_t digits = 1 + rnd_.Below(8);
    // 22 leaves out the terminating zero of kHex.
    for (std::size_t i = 0; i < digits; ++i) n += kHex[rnd_.Below(22)];
    out_ << n;
  } else {
    // The inner draw picks the range first: four in five numbers have one or two digits, the
    // others go up to 1999999999.
    out_ << std::to_string(rnd_.Below(rnd_.Percent(80) ? 100 : 2000000000));
  }
}

// Here depth counts parentheses, not statements, and its limit ends the recursion with Expression.
// A case that is not possible falls to a later one: at depth 3 the draws 6 and 7 give a number
// instead of parentheses.
void Generator::Factor(const Scope& s, int depth) {
  const std::size_t r = rnd_.Below(10);
  if (r < 5 && !s.vars.empty()) {
    out_ << rnd_.Pick(s.vars);
  } else if (r < 6 && !s.consts.empty()) {
    out_ << rnd_.Pick(s.consts);
  } else if (r < 8 && depth < 3) {
    out_ << "(";
    Expression(s, depth + 1);
    out_ << ")";
  } else {
    Number();
  }
}

void Generator::Expression(const Scope& s, int depth) {
  static constexpr std::string_view kOps[] = {" + ", " - ", " * ", " / "};
  // A sign may stand only before the first factor, never straight after an operator.
  if (rnd_.Percent(10)) out_ << (rnd_.Percent(50) ? "-" : "+");
  Factor(s, depth);
  // One to four factors at the outermost level, one or two inside parentheses or a condition,
  // which keeps the nested text short.
  const std::size_t terms = rnd_.Below(depth == 0 ? 4 : 2);
  for (std::size_t i = 0; i < terms; ++i) {
    out_ << kOps[rnd_.Below(4)];
    Factor(s, depth);
  }
}

void Generator::Condition(const Scope& s) {
  static constexpr std::string_view kRelations[] = {" = ",  " < ",  " > ",
                                                    " >= ", " <= ", " # "};
  Expression(s, 1);
  out_ << kRelations[rnd_.Below(6)];
  Expression(s, 1);
}

// `keyword` Condition `then` StatementSequence `end`, of 1 to `most`
// statements.
void Generator::Guarded(const Scope& s, int depth, std::string_view keyword,
                        std::string_view then, int most, std::string_view end) {
  out_ << keyword;
  Condition(s);
  out_ << then;
  // `most` must be at least 1: with 3, the draw gives 0 to 2 and the body 1 to 3 statements.
  Body(s, depth, 1 + static_cast<int>(rnd_.Below(static_cast<std::size_t>(most))), end);
}

// Leaves its last line open, so that the caller can add ";" or a line end. Cases that are ruled
// out fall through: from depth 5 on, the draws 55 to 96 all become WRITE, which bounds the
// nesting.
void Generator::Statement(const Scope& s, int depth) {
  const std::size_t r = rnd_.Below(100);
  const bool nest = depth < 5;
  Indent(depth);
  if (r < 45 && !s.vars.empty()) {
    out_ << rnd_.Pick(s.vars) << " := ";
    Expression(s, 0);
  } else if (r < 55 && !s.procs.empty()) {
    out_ << rnd_.Pick(s.procs);
  } else if (r < 67 && nest) {
    Guarded(s, depth, rnd_.Percent(90) ? "IF " : "if ", " THEN", 3, "END");
    // Each branch has closed with its own END before the next one starts, which is why Guarded
    // serves for both IF and ELSEIF.
    while (rnd_.Percent(30)) {
      out_ << kEol;
      Indent(depth);
      Guarded(s, depth, "ELSEIF ", " THEN", 2, "END");
    }
    if (rnd_.Percent(40)) {
      out_ << kEol;
      Indent(depth);
      out_ << "ELSE";
      Body(s, depth, 1 + static_cast<int>(rnd_.Below(2)), "END");
    }
  } else if (r < 77 && nest) {
    Guarded(s, depth, "WHILE ", " DO", 4, "End");
  } else if (r < 82 && nest) {
    out_ << "BEGIN";
    Body(s, depth, 1 + static_cast<int>(rnd_.Below(3)), "END");
  } else if (r < 97) {
    out_ << (rnd_.Percent(90) ? "WRITE " : "write ");
    Expression(s, 0);
  }
  // else: the empty statement
}

// The rest of a compound statement's line, its `count` statements one level
// deeper, and its closing word at its own depth.
void Generator::Body(const Scope& s, int depth, int count, std::string_view end) {
  out_ << kEol;
  Sequence(s, depth + 1, count);
  Indent(depth);
  out_ << end;
}

// `count` statements separated by ";", with a comment now and then.
void Generator::Sequence(const Scope& s, int depth, int count) {
  for (int i = 0; i < count; ++i) {
    if (i > 0) out_ << ";" << kEol;
    // A long comment averages over 500 lines, so even 3 in 100 statements give roughly 1000 bytes
    // of comment per statement.
    if (rnd_.Percent(profile_ == Profile::LongComments ? 3 : 8)) {
      if (profile_ == Profile::LongComments)
        LongComment();
      else
        Comment(depth);
    }
    Statement(s, depth);
  }
  out_ << kEol;
}

// Statements until the output reaches bodyEnd_.
void Generator::FillSequence(const Scope& s, int depth) {
  bool first = true;
  do {
    // The part before has already ended its line, so this ";" stands on a line of its own. Writing
    // it before each later part leaves none after the last.
    if (!first) out_ << ";" << kEol;
    first = false;
    // The profile is tested first, so the other profiles spend no draw here.
    if (profile_ == Profile::DeepNesting && rnd_.Percent(50))
      DeepStatement(s);
    else
      Sequence(s, depth, 8);
  } while (out_.Size() < bodyEnd_);
}

// Adds the new names to the caller's scope. A count of 0 leaves out the section with its keyword.
void Generator::Declarations(Scope& s, int depth, int vars, int consts) {
  if (consts > 0) {
    Indent(depth);
    out_ << "CONST" << kEol;
    for (int i = 0; i < consts; ++i) {
      s.consts.push_back(Name(kConstStems));
      Indent(depth + 1);
      out_ << s.consts.back() << " = ";
      Number();
      out_ << ";" << kEol;
    }
  }
  if (vars > 0) {
    Indent(depth);
    out_ << "VAR ";
    for (int i = 0; i < vars; ++i) {
      s.vars.push_back(Name(kVarStems));
      out_ << (i > 0 ? ", " : "") << s.vars.back();
    }
    out_ << ";" << kEol;
  }
}

// A procedure with its locals and `nested` procedures of its own; at the top
// level (depth 0) its body fills the output up to bodyEnd_. Returns its name.
std::string Generator::Procedure(Scope outer, int depth, int nested) {
  const std::string name = Name(kProcStems);
  // `outer` is this call's own copy: the name added here lets the body and the nested procedures
  // call this one. The caller adds the returned name for the procedures that follow.
  outer.procs.push_back(name);
  Comment(depth);
  Indent(depth);
  out_ << "PROCEDURE " << name << ";" << kEol;
  Scope inner = outer;
  const int vars = 1 + static_cast<int>(rnd_.Below(5));  // drawn in this
  const int consts = static_cast<int>(rnd_.Below(3));    // order everywhere
  Declarations(inner, depth + 1, vars, consts);
  // Each nested procedure joins the scope after it is written, so later siblings and the body can
  // call it. With `nested` 2 at depth 0, each of the two holds one more: five procedures in all.
  for (int i = 0; i < nested; ++i)
    inner.procs.push_back(Procedure(inner, depth + 1, depth < 1 ? 1 : 0));
  if (depth == 0 && profile_ == Profile::DeepNesting)
    ProcedureChain(10000);
  Indent(depth);
  out_ << "BEGIN" << kEol;
  if (depth == 0)
    FillSequence(inner, depth + 1);
  else
    Sequence(inner, depth + 1, 2 + rnd_.Below(6));
  Indent(depth);
  out_ << "END " << name << ";" << kEol;
  return name;
}

// One statement nested 10000 levels deep: blocks, branches and loops, or an
// assignment whose right side is nested in parentheses.
void Generator::DeepStatement(const Scope& s) {
  // `open` is written `levels` times, then `middle` once, then `close` `levels` times. Three
  // levels of the last nest would give (((1 + 1) + 1) + 1).
  struct Nest {
    std::string_view open, middle, close;
    int levels;  // each level of the branch and loop nest counts twice
  };
  static constexpr Nest kNests[] = {
      {"BEGIN ", "WRITE 1", " END", 10000},
      {"IF 1 < 2 THEN WHILE x0 # 0 DO ", "WRITE 1", " END END", 5000},
      {"(", "1", " + 1)", 10000},
  };
  const Nest& n = kNests[rnd_.Below(3)];
  // Only the parentheses form an expression and need an assignment in front. The list is not
  // empty: each procedure declares at least one variable, and the module has x0.
  if (n.open == "(") out_ << rnd_.Pick(s.vars) << " := ";
  for (int i = 0; i < n.levels; ++i) {
    out_ << n.open;
    if (i % 16 == 15) out_ << kEol;
  }
  out_ << n.middle;
  for (int i = 0; i < n.levels; ++i) {
    out_ << n.close;
    if (i % 16 == 15) out_ << kEol;
  }
  // Ends the line as Sequence does, so that FillSequence can join the two in any order.
  out_ << kEol;
}

// `levels` procedures, each declared inside the one before.
void Generator::ProcedureChain(int levels) {
  for (int i = 0; i < levels; ++i) out_ << "PROCEDURE Deep; VAR d;" << kEol;
  // The innermost body comes first, as its procedure is the last one opened; `levels` must be at
  // least 1.
  out_ << "BEGIN d := 1; Deep END Deep;" << kEol;
  // Starts at 1 because the innermost body is already written: 3 levels need two more here.
  for (int i = 1; i < levels; ++i) out_ << "BEGIN Deep; d := d + 1 END Deep;" << kEol;
}

// 500 declarations, then uses of them, until the output reaches bodyEnd_.
std::string Generator::ManyNamesProcedure(const Scope& outer) {
  const std::string name = Name(kProcStems);
  out_ << "PROCEDURE " << name << ";" << kEol;
  // The module's variables are left out, so that every operand is one of this procedure's own 500.
  Scope inner;
  inner.procs = outer.procs;
  Declarations(inner, 1, 500, 0);
  out_ << "BEGIN" << kEol;
  int n = 0;
  do {
    out_ << (n++ > 0 ? ";" : "") << kEol << "  " << rnd_.Pick(inner.vars) << " := "
         << rnd_.Pick(inner.vars) << " + " << rnd_.Pick(inner.vars);
  } while (out_.Size() < bodyEnd_);
  out_ << kEol << "END " << name << ";" << kEol;
  return name;
}

void Generator::Program(std::uint64_t bytes) {
  // A fixed number of top-level procedures whatever the size, so that the
  // table of names, and with it the memory, does not grow with the file;
  // a small program (a student's, of a few kilobytes) has fewer.
  const int kTopLevel = static_cast<int>(std::clamp<std::uint64_t>(bytes / 4096, 0, 48));
  out_ << "(* Generated benchmark program *)" << kEol << "MODULE Bench;" << kEol;
  Scope module;
  module.vars = {"x0"};
  out_ << "VAR x0;" << kEol;
  // The three constants use up the serials 0 to 2 before the first variable is named, so the stem
  // "x" cannot produce a second x0.
  Declarations(module, 0, 6, 3);
  const std::uint64_t start = out_.Size();
  for (int p = 1; p <= kTopLevel; ++p) {
    // Goals are absolute, so what one procedure writes too much comes off the next. With 8192
    // bytes, a start of 192 and two procedures they are 4192 and 8192. The min keeps the unsigned
    // difference from wrapping.
    bodyEnd_ = start + (bytes - std::min(bytes, start)) * p / kTopLevel;
    module.procs.push_back(
        profile_ == Profile::ManyNames
            ? ManyNamesProcedure(module)
            : Procedure(module, 0, 1 + static_cast<int>(rnd_.Below(2))));
  }
  out_ << "BEGIN" << kEol;
  if (kTopLevel == 0) {
    // Without procedures the module's own statements make up the size.
    bodyEnd_ = bytes;
    FillSequence(module, 1);
  } else {
    Sequence(module, 1, 4);
  }
  out_ << "END Bench;" << kEol;
  out_.Flush();
}

}  // namespace

// Needs an exact match, letter case included; `profile` is left untouched when there is none.
bool ProfileByName(std::string_view name, Profile& profile) {
  for (const ProfileInfo& p : kProfiles)
    if (p.name == name) {
      profile = p.profile;
      return true;
    }
  return false;
}

void GenerateProgram(Profile profile, std::uint64_t bytes, std::uint64_t seed,
                     std::FILE* out) {
  Generator(profile, seed, out).Program(bytes);
}

std::string LookupProgram(int declarations, int uses, std::uint64_t seed,
                          bool names, std::uint64_t& comparisons) {
  Random rnd{seed};
  std::string s = "MODULE Lookup;\r\nVAR ";
  for (int i = 1; i <= declarations; ++i) {
    if (i > 1) s += ", ";
    s += 'V';
    // Keeps every name at seven characters, V100001 onwards, up to 899999 declarations.
    s += std::to_string(100000 + i);
  }
  s += ";\r\nBEGIN\r\n";
  comparisons = 0;
  for (int u = 0; u < uses; ++u) {
    // `declarations` must be above 0. The draw is made whatever `names` is, so both variants
    // report the same comparisons.
    const int index = 1 + static_cast<int>(rnd.Below(declarations));
    // Counts from the last declaration back: of 500, the last costs 1 comparison and the first
    // 500.
    comparisons += static_cast<std::uint64_t>(declarations - index + 1);
    s += names ? "WRITE V" + std::to_string(100000 + index)
               : std::string("WRITE 1000000");
    s += ";\r\n";
  }
  s += "END Lookup;\r\n";
  return s;
}

std::string WithUnknownNameNearItsEnd(std::string text) {
  const std::size_t write = text.rfind("WRITE ");
  if (write == std::string::npos) {
    std::fprintf(stderr, "the generated program has no WRITE\n");
    std::exit(2);
  }
  // "WRITE x3" becomes "WRITE undeclared0 + x3". No stem can form the inserted name, so it matches
  // no declaration. The search is for capitals and passes over "write".
  text.insert(write + std::strlen("WRITE "), "undeclared0 + ");
  return text;
}

std::string WithSemicolonMissingNearItsEnd(std::string text) {
  const std::size_t write = text.rfind("WRITE ");
  // Without a WRITE, npos is handed on, so that the one test below covers both failures.
  const std::size_t semicolon = write == std::string::npos ? write : text.find(';', write);
  if (semicolon == std::string::npos) {
    std::fprintf(stderr, "the generated program has no WRITE followed by ';'\n");
    std::exit(2);
  }
  text.erase(semicolon, 1);
  return text;
}
