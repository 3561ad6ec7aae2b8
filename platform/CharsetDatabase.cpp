/*
 * A fixed table of character sets stands in for the system's character set database.
 * systemCharsetDatabase hands out one shared instance, and its enumerate walks the table by index.
 * Each entry yields either a code page with its internet encoding, or an alias naming another
 * entry. A caller steps the index up from 0 until enumerate returns false, and open always
 * succeeds because nothing is read from outside the program.
 */
#include "platform/CharsetDatabase.h"

#include <iterator>

namespace QVPlatform {

namespace {

// A character set with its code page and internet encoding, or an alias
// (codePage 0) naming another subkey.
struct BuiltInCharset {
    // Lowercase key; every alias's aliasFor is the name of another entry in the table, for example
    // "ascii" points at "us-ascii".
    const char* name;
    uint32_t codePage;
    // Can differ from codePage: "euc-jp" reports code page 932 but internet encoding 51932, and
    // "us-ascii" reports 1252 and 20127.
    uint32_t internetEncoding;
    // A non-null value is what makes an entry an alias in enumerate; the zero codePage of an alias
    // is never reported.
    const char* aliasFor;
};

// The common internet character sets and their aliases, in enumeration
// order. Pages the host cannot convert drop out when the database is read.
const BuiltInCharset CHARSETS[] = {
    {"_autodetect", 50932, 50932, nullptr},
    {"_autodetect_all", 50001, 50001, nullptr},
    {"_autodetect_kr", 50949, 50949, nullptr},
    {"ansi_x3.4-1968", 0, 0, "us-ascii"},
    {"ansi_x3.4-1986", 0, 0, "us-ascii"},
    {"ascii", 0, 0, "us-ascii"},
    {"big5", 950, 950, nullptr},
    {"chinese", 0, 0, "gb2312"},
    {"cn-big5", 0, 0, "big5"},
    {"cp1250", 0, 0, "windows-1250"},
    {"cp1251", 0, 0, "windows-1251"},
    {"cp1252", 0, 0, "windows-1252"},
    {"cp367", 0, 0, "us-ascii"},
    {"cp819", 0, 0, "iso-8859-1"},
    {"cp866", 866, 866, nullptr},
    {"csascii", 0, 0, "us-ascii"},
    {"csbig5", 0, 0, "big5"},
    {"cseuckr", 0, 0, "euc-kr"},
    {"csgb2312", 0, 0, "gb2312"},
    {"csisolatin1", 0, 0, "iso-8859-1"},
    {"csisolatin2", 0, 0, "iso-8859-2"},
    {"csshiftjis", 0, 0, "shift_jis"},
    {"cyrillic", 0, 0, "iso-8859-5"},
    {"euc-jp", 932, 51932, nullptr},
    {"euc-kr", 949, 51949, nullptr},
    {"gb2312", 936, 936, nullptr},
    {"gbk", 0, 0, "gb2312"},
    {"greek", 0, 0, "iso-8859-7"},
    {"hz-gb-2312", 936, 52936, nullptr},
    {"ibm819", 0, 0, "iso-8859-1"},
    {"ibm850", 850, 850, nullptr},
    {"ibm852", 852, 852, nullptr},
    {"ibm866", 0, 0, "cp866"},
    {"iso-2022-jp", 932, 50220, nullptr},
    {"iso-2022-kr", 949, 50225, nullptr},
    {"iso-8859-1", 1252, 28591, nullptr},
    {"iso-8859-15", 28605, 28605, nullptr},
    {"iso-8859-2", 1250, 28592, nullptr},
    {"iso-8859-5", 1251, 28595, nullptr},
    {"iso-8859-7", 1253, 28597, nullptr},
    {"iso-8859-9", 1254, 28599, nullptr},
    {"iso-ir-100", 0, 0, "iso-8859-1"},
    {"iso8859-1", 0, 0, "iso-8859-1"},
    {"iso_8859-1", 0, 0, "iso-8859-1"},
    {"iso_8859-1:1987", 0, 0, "iso-8859-1"},
    {"iso_8859-2", 0, 0, "iso-8859-2"},
    {"johab", 1361, 1361, nullptr},
    {"koi8-r", 1251, 20866, nullptr},
    {"korean", 0, 0, "ks_c_5601-1987"},
    {"ks_c_5601", 0, 0, "ks_c_5601-1987"},
    {"ks_c_5601-1987", 949, 949, nullptr},
    {"l1", 0, 0, "iso-8859-1"},
    {"l2", 0, 0, "iso-8859-2"},
    {"latin1", 0, 0, "iso-8859-1"},
    {"latin2", 0, 0, "iso-8859-2"},
    {"ms_kanji", 0, 0, "shift_jis"},
    {"shift-jis", 0, 0, "shift_jis"},
    {"shift_jis", 932, 932, nullptr},
    {"ucs-2", 0, 0, "unicode"},
    {"unicode", 1200, 1200, nullptr},
    {"unicode-1-1-utf-8", 0, 0, "utf-8"},
    {"unicode-2-0-utf-8", 0, 0, "utf-8"},
    {"unicodefffe", 1200, 1201, nullptr},
    {"us-ascii", 1252, 20127, nullptr},
    {"utf-7", 65000, 65000, nullptr},
    {"utf-8", 65001, 65001, nullptr},
    {"windows-1250", 1250, 1250, nullptr},
    {"windows-1251", 1251, 1251, nullptr},
    {"windows-1252", 1252, 1252, nullptr},
    {"windows-1253", 1253, 1253, nullptr},
    {"windows-1254", 1254, 1254, nullptr},
    {"windows-1255", 1255, 1255, nullptr},
    {"windows-1256", 1256, 1256, nullptr},
    {"windows-1257", 1257, 1257, nullptr},
    {"windows-1258", 1258, 1258, nullptr},
    {"windows-874", 874, 874, nullptr},
    {"x-ansi", 0, 0, "windows-1252"},
    {"x-cp1250", 0, 0, "windows-1250"},
    {"x-cp1251", 0, 0, "windows-1251"},
    {"x-euc", 0, 0, "euc-jp"},
    {"x-euc-jp", 0, 0, "euc-jp"},
    {"x-sjis", 0, 0, "shift_jis"},
    {"x-unicode20utf8", 0, 0, "utf-8"},
    {"x-x-big5", 0, 0, "big5"},
};

class BuiltInCharsetDatabase : public CharsetDatabase {
public:
    // The table is compiled in, so there is nothing to open or to fail.
    bool open() const override { return true; }

    bool enumerate(uint32_t index, CharsetRecord& record) const override
    {
        // The first index equal to the table's size returns false and leaves the record unchanged;
        // a caller's loop ends here.
        if (index >= std::size(CHARSETS))
            return false;
        const BuiltInCharset& c = CHARSETS[index];
        // Resetting the record first keeps flags and values from an earlier call out of this one
        // when the caller reuses a single record across indices.
        record = CharsetRecord();
        record.name = c.name;
        // An alias sets only hasAlias and aliasForCharset, so hasCodePage and hasInternetEncoding
        // stay false from the reset above.
        if (c.aliasFor != nullptr) {
            record.hasAlias = true;
            record.aliasForCharset = c.aliasFor;
        } else {
            record.hasCodePage = true;
            record.codePage = c.codePage;
            record.hasInternetEncoding = true;
            record.internetEncoding = c.internetEncoding;
        }
        return true;
    }
};

}  // namespace

const CharsetDatabase& systemCharsetDatabase()
{
    // A function-local static is built once on first call, with initialization that C++ makes
    // thread-safe, and the returned reference stays valid for the rest of the program.
    static const BuiltInCharsetDatabase database;
    return database;
}

}  // namespace QVPlatform
