// Writes the patch entry data that the builder makes for two files, for bench/patch_bench.sh.
// usage: patch_encode OLD NEW PATCH   (prints the patch's size and the seconds it took)
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "builder/patch_encoder.h"

static std::string Read(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot read ") + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: patch_encode OLD NEW PATCH\n");
    return 2;
  }
  std::string oldContent = Read(argv[1]), newContent = Read(argv[2]);
  auto start = std::chrono::steady_clock::now();
  std::string patch = builder::EncodePatch(oldContent, newContent);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::ofstream(argv[3], std::ios::binary).write(patch.data(), static_cast<std::streamsize>(patch.size()));
  printf("%zu %.3f\n", patch.size(), seconds);
  return 0;
}
