#include <cstdio>

int main(int argc, char** argv) {
  (void)argv;
  if (argc < 2) {
    std::fprintf(stderr, "usage: zipread list [--json] ARCHIVE\n");
    return 64;
  }
  return 64;
}
