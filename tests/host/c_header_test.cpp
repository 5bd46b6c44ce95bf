// A C host and a C++ host read the same records and numbers from the headers.
#include <gtest/gtest.h>

#include <cstddef>

#include "host/c_header_check.h"

namespace hosttest {
namespace {

#define VEXIO_FACT_ROW(e) {#e, static_cast<size_t>(e)},

struct Fact {
    const char* name;
    size_t value;
};

TEST(HostHeaders, CAndCppSeeTheSameLayoutsAndNumbers) {
    const Fact cpp[] = {VEXIO_HEADER_FACTS(VEXIO_FACT_ROW)};
    size_t count = 0;
    const size_t* c = VexioHeaderFactsFromC(&count);
    ASSERT_EQ(count, sizeof(cpp) / sizeof(cpp[0]));
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(c[i], cpp[i].value) << cpp[i].name;
}

}  // namespace
}  // namespace hosttest
