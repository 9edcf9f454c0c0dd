// The main of every benchmark that needs no widgets; those that do call RunBenchmarks
// with widgets from a main of their own.

#include "benchmain.h"

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, false);
}
