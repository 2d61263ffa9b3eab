// The parser: checks by recursive descent that the token stream is one
// well-formed module, and that every name used is declared, visible and of a
// kind that may stand where it is used.
#pragma once

#include <cstdint>

// The deepest nesting of procedures, statements and expressions that is
// checked; deeper nesting ends the run with a stack-overflow failure.
inline constexpr std::int32_t kMaxNesting = 250000;

void InitParser();

// Module: the whole source. Entered with the first token current; returns only
// for a source without errors, with the token after the module current.
void ParseModule();
