/*
 * Builds a stored string from its encoded bytes and picks its display text, using the translator's
 * text only when both an id and a translator are present.
 */
#include "module/TranslatedString.h"

#include "module/Translator.h"
#include "psio/QVPSBinDataReader.h"
#include "psio/QVPS_StringInputStream.h"

TranslatedString TranslatedString::fromBuffer(const std::string& bytes) {
    // The byte count is narrowed to 32 bits for the stream, and the stream reads only the caller's
    // buffer.
    QVPS_StringInputStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    QVPSBinDataReader reader(stream);
    TranslatedString result;
    // The id is read before the text because the encoding stores them in that order.
    reader.GetSignedLong(result.id);
    reader.GetUnicodeString(result.text);
    return result;
}

std::u16string& TranslatedString::translate(std::u16string& out, Translator* translator) const {
    if (id != 0 && translator != nullptr)
        translator->translate(id, text, out);
    else
        out = text;
    return out;
}
