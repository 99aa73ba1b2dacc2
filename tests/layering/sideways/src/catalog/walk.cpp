#include <vector>

#include "listing/page.hpp"
#include "text/digits.hpp"
#include "xxhash.h"
