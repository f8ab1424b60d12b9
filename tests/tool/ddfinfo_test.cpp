#include <gtest/gtest.h>

#include "ddfinfo.h"
#include "ddfinfo_fixture.h"
