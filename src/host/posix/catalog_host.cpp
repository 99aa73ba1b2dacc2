/*
 * Drops the program's name from the arguments; argc 0 gives an empty list.
 */
#include "host/catalog_host.hpp"

std::vector<std::string> catalog_host::arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}
