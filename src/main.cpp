#include <string_view>

#include "driver.h"
#include "lsp/server.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--lsp") return RunLanguageServer(0, 1);
  return RunCommandLine(argc, argv);
}
