// The handlers of the methods that the server serves, one function each.
// A request's handler returns the result; a notification's returns nothing.
// Both throw ProtocolError (or a JSON type error) for params they cannot use.
#pragma once

#include "lsp/session.h"

namespace lsp {

// The life cycle (session.cpp).
Json Initialize(Session& session, const Json& params);
Json Shutdown(Session& session, const Json& params);
void Exit(Session& session, const Json& params);

// Text sync and diagnostics (sync.cpp).
void DidOpen(Session& session, const Json& params);
void DidChange(Session& session, const Json& params);
void DidSave(Session& session, const Json& params);
void DidClose(Session& session, const Json& params);

// The diagnostic that shows `finding` of the document at `uri` (sync.cpp).
Json DiagnosticOf(const Finding& finding, const std::string& uri, Document& document,
                  Encoding encoding);

// The outline, the jump to a declaration and the hover (language.cpp).
Json DocumentSymbols(Session& session, const Json& params);
Json Definition(Session& session, const Json& params);
Json Hover(Session& session, const Json& params);

// A name's places and its rename (rename.cpp).
Json References(Session& session, const Json& params);
Json DocumentHighlight(Session& session, const Json& params);
Json PrepareRename(Session& session, const Json& params);
Json Rename(Session& session, const Json& params);

// The hints' fixes as quick fixes (actions.cpp).
Json CodeActions(Session& session, const Json& params);

// Completion (completion.cpp) and folding (folding.cpp).
Json Completion(Session& session, const Json& params);
Json FoldingRanges(Session& session, const Json& params);

}  // namespace lsp
