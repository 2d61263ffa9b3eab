#include <csignal>
#include <string>
#include <string_view>

#include "cli/console.h"

int main(int argc, char** argv) {
  // A reader that goes away must not kill the run: the write fails instead,
  // and the run ends with exit status 1.
  std::signal(SIGPIPE, SIG_IGN);
  std::string_view program = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  program.remove_prefix(program.find_last_of('/') + 1);
  if (program.empty()) program = "parser";
  const std::string path = argc > 1 && argv[1] != nullptr ? argv[1] : "";
  return RunConsole(path, program);
}
