#include "listing/page.hpp"
#include "text/digits.hpp"
