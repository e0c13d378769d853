#pragma once

#include "backend/web/page_query.h"
#include "screen/backend.h"

namespace vev {

class Console;

// Runs the program in the page's worker: the whole program, from the two
// counts to the credits, with the page's keys and the address's options.
// Returns the exit status the command line would give (2 for refused
// parameters, which the page shows instead of the program).
int runOnPage(const char* query);

} // namespace vev
