#include <csignal>

#include "ui/program.h"

int main(int argc, char* argv[]) {
#ifdef SIGXFSZ
  // A save that meets a file-size limit must fail with EFBIG, so the editor can put back what
  // landed and say so; the signal's default would end the program in the middle of the write.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  return varnok::runEditor(argc, argv);
}
