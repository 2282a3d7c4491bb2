#include "ui/program.h"

int main(int argc, char* argv[]) { return varnok::runEditor(argc, argv); }
