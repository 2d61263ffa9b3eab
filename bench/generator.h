// Generator of large, valid programs for the benchmark, deterministic by seed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

enum class Profile {
  Typical,       // declarations, nested procedures, every statement form, comments
  LongComments,  // most bytes inside comments of many kilobytes
  LongNames,     // identifiers of 64 to 400 characters
  DeepNesting,   // blocks, branches, loops, parentheses and procedures 10000 deep
  ManyNames,     // procedures of 500 declarations followed by many uses of them
};

struct ProfileInfo {
  Profile profile;
  std::string_view name;
};

inline constexpr ProfileInfo kProfiles[] = {
    {Profile::Typical, "typical"},       {Profile::LongComments, "comments"},
    {Profile::LongNames, "long-names"},  {Profile::DeepNesting, "deep"},
    {Profile::ManyNames, "many-names"},
};

// The profile called `name`; false if there is none.
bool ProfileByName(std::string_view name, Profile& profile);

// Writes a program of about `bytes` bytes (at least that many, at most a few
// kilobytes more) to `out`. Every line ends in a carriage return and a line
// feed, and the checker finds no error in it. The same arguments give the
// same bytes.
void GenerateProgram(Profile profile, std::uint64_t bytes, std::uint64_t seed,
                     std::FILE* out);

// The lookup test: `declarations` variables declared in one VAR section,
// then `uses` statements "WRITE <name>" of names drawn at random. With
// `names` false every use is "WRITE" and a number of the same length, so the
// two files differ only in the lookups. `comparisons` receives the number of
// table entries that the uses compare, from the top of the visible part down
// to each name's own entry.
std::string LookupProgram(int declarations, int uses, std::uint64_t seed,
                          bool names, std::uint64_t& comparisons);

// The program `text` with one unknown name in its last WRITE, which a
// generated program of some size has near its end: a check reads nearly
// all of it and then fails. Exits if the program has no WRITE.
std::string WithUnknownNameNearItsEnd(std::string text);

// The program `text` with the ';' after its last WRITE taken out, so that
// the statement after it follows with none between: a grammar error near
// its end. Exits if the program has no WRITE followed by ';'.
std::string WithSemicolonMissingNearItsEnd(std::string text);
