/*
 * Tests construction, assignment and equality of QVPSMatrix, QVS::Rect and QVPSXYPair.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "psio/QVPSMatrix.h"
#include "psio/QVPSXYPair.h"
#include "psio/Rect.h"

namespace {

TEST(ValueTypesTest, MatrixRectAndPoint) {
    EXPECT_EQ(QVPSMatrix(1, 0, 0, 1, 0, 0), QVPSMatrix());
    // Equality compares the doubles, so a NaN field makes a matrix unequal to itself.
    QVPSMatrix withNaN(1, 0, 0, 1, std::nan(""), 0);
    EXPECT_FALSE(withNaN == withNaN);
    QVPSMatrix copy;
    copy = QVPSMatrix(2, 3, 4, 5, 6, 7);
    EXPECT_EQ(7.0, copy.ty);

    // A default Rect holds -1 in all four fields, and equality compares all four: changing y2
    // alone to 0 is enough to differ.
    QVS::Rect unset;
    EXPECT_EQ(-1.0, unset.x1);
    EXPECT_EQ(-1.0, unset.y1);
    EXPECT_EQ(-1.0, unset.x2);
    EXPECT_EQ(-1.0, unset.y2);
    EXPECT_EQ(QVS::Rect(), unset);
    EXPECT_NE(QVS::Rect(-1, -1, -1, 0), unset);

    QVPSXYPair p(3, 4);
    EXPECT_EQ(3.0, p.x);
    EXPECT_EQ(4.0, p.y);
}

}  // namespace
