#include <cstdio>
#include <new>

#include "app/run.h"
#include "base/exit_status.h"

int main(int argc, char* argv[])
{
    try {
        return vev::runVev(argc, argv);
    } catch (const std::bad_alloc&) {
        // Out of memory before or after the run (a huge key file under a
        // memory limit): one line and the status of a failed run, not an abort.
        std::fputs("vev: out of memory\n", stderr);
        return vev::exitRunFailed;
    }
}
