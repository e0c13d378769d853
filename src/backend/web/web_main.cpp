#include "backend/web/web_backend.h"

// The page's worker calls this with the query of the page's address.
extern "C" int vevRun(const char* query)
{
    return vev::runOnPage(query);
}
