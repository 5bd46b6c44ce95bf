/* The host headers compiled as C, as a C host includes them. */
#include "host/c_header_check.h"

#define VEXIO_FACT_VALUE(e) (size_t)(e),

static const size_t kFacts[] = {VEXIO_HEADER_FACTS(VEXIO_FACT_VALUE)};

const size_t* VexioHeaderFactsFromC(size_t* count) {
    *count = sizeof(kFacts) / sizeof(kFacts[0]);
    return kFacts;
}
