/*
 * Entry point: runs the whole program on the real platform and exits with its status.
 */
#include "main.hpp"

int main(int argc, char** argv) { return vantorctl::run_main(argc, argv, vantorctl::default_platform()); }
