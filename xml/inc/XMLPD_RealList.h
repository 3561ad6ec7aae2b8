#pragma once

#include <cstddef>
#include <vector>

#include "xml/inc/XMLPD_Base.h"

// A growable list of doubles (no rounding). Text in appends to what the list
// holds; a binary double list replaces it.
class XMLPD_RealList : public XMLPD_Base {
public:
    XMLPD_RealList() = default;

    static const QVPSAtom* TypeAtom();
    const QVPSAtom* GetType() const override;
    void WriteText(QV_XMLWriter& writer) const override;
    void WriteBin(QV_QuorinWriter& writer) const override;
    bool IsSet() const override;
    bool IsEqual(const XMLPD_Base& other) const override;

    XMLPD_RealList& operator=(const char16_t* text);
    XMLPD_RealList& operator=(QV_QuorinParser& parser);

    const std::vector<double>& GetValue() const { return values; }
    std::vector<double>& GetValue() { return values; }

    // Appends the numbers of a narrow text: spaces are skipped, reading stops
    // at the end or at the first place where no number can be read.
    void AppendText(const char* text, size_t length);

private:
    std::vector<double> values;
};
