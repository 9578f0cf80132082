/*
 * Passes the command line to hr::runMain and returns its status.
 */
#include "app/run.hpp"

int main(int argc, char** argv) { return hr::runMain(argc, argv); }
