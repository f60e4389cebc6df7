/* The control of the planting test: loads each library named on its command line by bare name,
   as a program without the stub's protection would. The copies planted beside it must be found. */
#include <windows.h>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) LoadLibraryA(argv[i]);
  return 0;
}
