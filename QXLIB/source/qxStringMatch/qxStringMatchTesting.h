/* Test hook of the wildcard matcher: how many regular expressions were compiled. */
#pragma once
#include <cstddef>

size_t qxStringMatch_testCompileCount();
