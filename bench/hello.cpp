// The smallest C++ program that writes a line: the floor for process
// start-up against which rizizazi's run on an empty library is compared.
#include <cstdio>

int main() {
    std::puts("hello");
    return 0;
}
