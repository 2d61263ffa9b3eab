// A document's text as the editor and the checker each count places in it:
// the core's line index, by the names the language server uses.
#pragma once

#include "line_index.h"

namespace lsp {

using Encoding = ::TextEncoding;
using ::LineIndex;
using ::TextPosition;
using ::TextRange;

}  // namespace lsp
