// The constructs open where a check stopped, for the fault's record.
#pragma once

#include <string_view>

#include "result.h"

// Fills in `fault.open` and `fault.closedBefore` for the token at fault,
// which starts at `at` in `text`, the checked source. Runs the scanner
// again over the text before that token, which the check read without an
// error: its keywords alone show which constructs are open there. Runs only
// after a check has ended (it uses the scanner's state), and only for a
// fault the parser recorded.
void NoteOpenConstructs(FaultFacts& fault, std::string_view text, Position at);
