#include "core/Util.h"

#include <gtest/gtest.h>

TEST(Util, formatarMilhar) {
    EXPECT_EQ(formatarMilhar(1234567), QStringLiteral("1.234.567"));
    EXPECT_EQ(formatarMilhar(0), QString());
}
