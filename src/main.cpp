#include "app/run.h"

int main(int argc, char* argv[])
{
    return vev::runVev(argc, argv);
}
