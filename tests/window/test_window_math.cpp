// Device-free pieces of the game window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "KWindowMath.h"

TEST(WindowMath, Placeholder) { EXPECT_EQ(bytesToKilobytesRoundedUp(1), 1u); }
