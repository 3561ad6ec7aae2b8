#pragma once

// A 2-D affine matrix; the default is the identity.
class QVPSMatrix {
public:
    QVPSMatrix() : a(1), b(0), c(0), d(1), tx(0), ty(0) {}
    QVPSMatrix(double a, double b, double c, double d, double tx, double ty)
        : a(a), b(b), c(c), d(d), tx(tx), ty(ty) {}

    // All six compare equal (so a NaN never does).
    bool operator==(const QVPSMatrix& o) const {
        return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
    }
    bool operator!=(const QVPSMatrix& o) const { return !(*this == o); }

    double a, b, c, d, tx, ty;
};
