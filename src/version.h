// The program's version, as --version and the language server's
// serverInfo give it. The build defines PARSER_VERSION from the project's
// version; a build without it says so.
#pragma once

#ifndef PARSER_VERSION
#define PARSER_VERSION "unknown"
#endif
