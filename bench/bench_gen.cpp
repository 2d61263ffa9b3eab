// Writes one generated benchmark program: bench_gen PROFILE BYTES SEED FILE
#include <cstdio>
#include <cstdlib>
#include <string>

#include "generator.h"

// Writes in binary mode, so that the generator's own line ends reach the file unchanged. Bad
// arguments exit with 2 before any file is opened; a file that cannot be opened or closed gives 1.
int main(int argc, char** argv) {
  Profile profile;
  if (argc != 5 || !ProfileByName(argv[1], profile)) {
    std::fprintf(stderr, "usage: bench_gen PROFILE BYTES SEED FILE\nprofiles:");
    for (const ProfileInfo& p : kProfiles)
      std::fprintf(stderr, " %.*s", static_cast<int>(p.name.size()), p.name.data());
    std::fprintf(stderr, "\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[4], "wb");
  if (out == nullptr) {
    std::perror(argv[4]);
    return 1;
  }
  GenerateProgram(profile, std::strtoull(argv[2], nullptr, 10),
                  std::strtoull(argv[3], nullptr, 10), out);
  return std::fclose(out) == 0 ? 0 : 1;
}
