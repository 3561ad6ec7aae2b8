/*
 * A name token held as an atom interned by the key manager. The atom is never null here, because
 * null is replaced by the empty atom, so WriteText and IsSet can dereference it freely. Equality
 * compares atom ids; text output decodes the atom's modified UTF-8 name, and the binary form
 * writes the atom itself.
 */
#include "xml/inc/XMLPD_NMTOKEN.h"

#include <string>

#include "psutil/QVPSAtom.h"
#include "psutil/QVPSKeyMgr.h"
#include "xml/XMLPD_Support.h"
#include "xml/inc/QV_QuorinParser.h"
#include "xml/inc/QV_QuorinWriter.h"
#include "xml/inc/QV_XMLQNameUtil.h"

// A default token holds the empty atom rather than null.
XMLPD_NMTOKEN::XMLPD_NMTOKEN() : atom(EmptyAtom()) {}

// Null maps to the empty atom, keeping the non-null rule.
XMLPD_NMTOKEN::XMLPD_NMTOKEN(const QVPSAtom* a) : atom(a != nullptr ? a : EmptyAtom()) {}

XMLPD_NMTOKEN::XMLPD_NMTOKEN(const char* text) : atom(AtomFromString(text)) {}

void XMLPD_NMTOKEN::SetValue(const QVPSAtom* a)
{
    atom = a != nullptr ? a : EmptyAtom();
}

const QVPSAtom* XMLPD_NMTOKEN::TypeAtom()
{
    static const QVPSAtom* type = XMLPD_Support::InternType("NMTOKEN");
    return type;
}

const QVPSAtom* XMLPD_NMTOKEN::GetType() const { return TypeAtom(); }

void XMLPD_NMTOKEN::WriteText(QV_XMLWriter& writer) const
{
    // The atom holds the modified UTF-8 of the token's text: decode it back,
    // so that the writer's own encoding applies to the characters.
    XMLPD_Support::WriteEscaped(writer, XMLPD_Support::DecodeModifiedUTF8(atom->name));
}

void XMLPD_NMTOKEN::WriteBin(QV_QuorinWriter& writer) const
{
    writer.PutAtom(QVPSAtomRef(atom));
}

// An id of 0 counts as unset.
bool XMLPD_NMTOKEN::IsSet() const { return atom->id != 0; }

bool XMLPD_NMTOKEN::IsEqual(const XMLPD_Base& other) const
{
    // Two tokens are equal when their atoms share an id; names are not compared.
    return XMLPD_SameType(*this, other) && static_cast<const XMLPD_NMTOKEN&>(other).atom->id == atom->id;
}

bool XMLPD_NMTOKEN::operator==(const XMLPD_NMTOKEN& other) const { return IsEqual(other); }

XMLPD_NMTOKEN& XMLPD_NMTOKEN::operator=(const char16_t* text)
{
    // Null text is interned as an empty string, so the atom comes from the key manager in every
    // case.
    atom = QVPSKeyMgr::Instance().FromWideString(text != nullptr ? std::u16string(text) : std::u16string()).Get();
    return *this;
}

XMLPD_NMTOKEN& XMLPD_NMTOKEN::operator=(QV_QuorinParser& parser)
{
    QVPSAtomRef read;
    // The atom is resolved through the same key manager instance the text assignment uses.
    parser.GetAtom(read, QVPSKeyMgr::Instance());
    atom = read.Get();
    return *this;
}
