#pragma once

namespace QVS {

// A rectangle of four values in their text and binary order; -1.0 in all four
// marks a rectangle that is not set (the default).
class Rect {
public:
    Rect() : x1(-1.0), y1(-1.0), x2(-1.0), y2(-1.0) {}
    Rect(double x1, double y1, double x2, double y2) : x1(x1), y1(y1), x2(x2), y2(y2) {}

    bool operator==(const Rect& o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
    bool operator!=(const Rect& o) const { return !(*this == o); }

    double x1, y1, x2, y2;
};

}  // namespace QVS
