#pragma once

class QVPSAtom;
class QV_XMLWriter;
class QV_QuorinWriter;
class QV_QuorinParser;

// A typed attribute value (or element text). Every value renders itself as XML
// text and as one typed value of the binary stream, reads itself from both,
// says whether it counts as present and compares itself with another value of
// the same type. Values of different classes never compare equal.
class XMLPD_Base {
public:
    virtual const QVPSAtom* GetType() const = 0;
    virtual void WriteText(QV_XMLWriter& writer) const = 0;
    virtual void WriteBin(QV_QuorinWriter& writer) const = 0;
    virtual bool IsSet() const = 0;
    virtual bool IsEqual(const XMLPD_Base& other) const = 0;
    virtual ~XMLPD_Base() = default;

protected:
    XMLPD_Base() = default;
    XMLPD_Base(const XMLPD_Base&) = default;
    XMLPD_Base& operator=(const XMLPD_Base&) = default;
};

// Whether two values carry the same type name (compared by atom id).
bool XMLPD_SameType(const XMLPD_Base& a, const XMLPD_Base& b);
