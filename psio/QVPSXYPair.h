/*
 * A pair of public double coordinates with a virtual destructor.
 */
#pragma once

// A point.
class QVPSXYPair {
public:
    QVPSXYPair(double x, double y) : x(x), y(y) {}
    virtual ~QVPSXYPair() = default;

    double x;
    double y;
};
