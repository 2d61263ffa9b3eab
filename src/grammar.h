// The grammar (the parser): checks by recursive descent that the token stream is one
// well-formed module, and that every name used is declared, visible and of a
// kind that may stand where it is used.
#pragma once

#include <cstdint>

#include "result.h"

// The deepest nesting of procedures, statements and expressions that is
// checked on the run's full stack, counted together; deeper nesting ends the
// run with a stack-overflow failure, long before the run's stack is used up
// (a level takes at most about 300 bytes of it). AddressSanitizer cleans the stack on
// a throw only while less than 64 MiB of it is in use, and its frames take
// up to 480 bytes a level, so its builds stop earlier.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PARSER_ASAN_BUILD 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(PARSER_ASAN_BUILD)
inline constexpr std::int32_t kMaxNesting = 120000;
#else
inline constexpr std::int32_t kMaxNesting = 320000;
#endif

// Resets the parser for a new check that may nest `maxNesting` levels deep
// and, with `names`, records there the declarations and uses it resolves;
// with `fault`, notes there at an error what it knew of the token at fault
// (the constructs open there are added after the check, by
// NoteOpenConstructs).
void InitParser(std::int32_t maxNesting = kMaxNesting, NameIndex* names = nullptr,
                FaultFacts* fault = nullptr);

// Ends the recording of names, however the check ended.
void FinishNames();

// Module: the whole source. Entered with the first token current; returns only
// for a source without errors, with the token after the module current.
void ParseModule();
