// tansyapk: builds a saved Tansy APK project from the command line.
#include "cli.h"

int main(int argc, char** argv) {
    return tansyapk::runTansyapk(argc, argv);
}
