#include "DocGenMessages.h"

#include <gtest/gtest.h>

TEST(DocGenMessages, FirstIsAboveUserRange) { EXPECT_GE(platdoc::WPM_FIRST, 0x7EA); }
