// The run: one check of one source, from its bytes to its result. A check
// runs on a stack that fits the parser's deepest nesting; every way it can
// end (clean, a diagnostic, a failure) becomes the result, and nothing is
// thrown to the caller. Any number of checks may run in one process, one
// after another, on one run stack.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "result.h"

// Checks `source` held in memory. `block` hands it over that many bytes at a
// time, as a file is read in blocks (0: all at once); the result is the same.
CheckResult CheckText(std::string_view source, const CheckOptions& options = {},
                      std::size_t block = 0);

// Checks the file at `path`, or standard input for the empty path (which
// must then be a file or a pipe), streaming it as it is read. A file that
// cannot be opened or read is a failure of the result. Standard input, when
// it is a file, is left at the byte after the last one the scanner consumed.
//
// With hints asked for, the text is read whole only after a finding: a
// regular file (up to 64 MiB) again, any other stream on from a copy that
// is kept while the check reads it (up to 4 MiB), as far as the stream has
// arrived (a writer that holds it open is not waited for). Past these sizes,
// or where the rest has not arrived, the hints are left out, and the finding
// says so in a note of its own. A clean regular file costs what it costs
// without hints; a clean stream costs its copy besides, up to 4 MiB, which
// is dropped once the stream is longer.
CheckResult CheckFile(const std::string& path, const CheckOptions& options = {});

// The result of a check for which memory ran out before it could start.
CheckResult OutOfMemoryResult();

// Runs `body` on the run stack: at once when the caller is on it already,
// else on the one thread that owns it, made at the first call and kept for
// later ones. A front end that checks many sources runs its whole loop here,
// so that no check pays for a switch of stacks. Returns false if no run
// stack could be made.
bool OnRunStack(void (*body)(void*), void* context);

// The deepest nesting that a check on the run stack may reach.
std::int32_t RunStackNesting();
