/*
 * Sets up the process before the editor can write any file.
 */
#include "process_setup.h"
#include "ui/program.h"

int main(int argc, char* argv[]) {
  varnok::setUpProcess();
  return varnok::runEditor(argc, argv);
}
