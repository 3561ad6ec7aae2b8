#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "module/TranslatedString.h"

class QVPSBinDataReader;
class Translator;
class SubstitutionObserver;
class StoredMessageReader;

// A language-neutral stored message: a text id with a default text, named
// parameters, optional sub-messages and an optional plural form.
class TranslatedMessage {
public:
    class Param {
    public:
        enum Type : int32_t { None = 0, Signed = 1, Unsigned = 2, Real = 3, String = 4, Message = 5 };

        Param();
        Param(const Param& other);
        Param(Param&& other) noexcept;
        Param& operator=(const Param& other);
        ~Param();

        static Param makeSigned(int32_t value);
        static Param makeUnsigned(uint32_t value);
        static Param makeReal(double value);
        static Param makeString(const TranslatedString& value);
        static Param makeMessage(const TranslatedMessage& value);

        // Frees the current value, then reads one stored parameter.
        void fromData(QVPSBinDataReader& reader);
        void DestroyValue();

        std::u16string& translate(const std::string& unitList, std::u16string& out, Translator* translator,
                                  SubstitutionObserver* observer) const;

        // Row of the unit table whose key equals the text exactly, or -1.
        static int32_t findUnit(const std::string& key);
        static std::u16string& unitName(int32_t row, std::u16string& out, Translator* translator);

        int32_t type = None;
        union {
            int32_t signedValue;
            uint32_t unsignedValue;
            double realValue;
            TranslatedString* stringValue;    // owned
            TranslatedMessage* messageValue;  // owned
        };

        // out = the value converted as the unit list says; false when the
        // list names no known source unit.
        static bool convertUnits(double value, const std::string& unitList, std::u16string& out,
                                 Translator* translator);

    private:
        friend class TranslatedMessage;
        // Copies the value other holds; a nested message whole when deep,
        // else as an empty message for the caller to fill.
        void copyValue(const Param& other, bool deep);
        // Takes the value other holds; other is left holding none.
        void takeValue(Param& other) noexcept;
        void copyNumber(const Param& other) noexcept;
    };

    class SubMessages;

    TranslatedMessage();
    TranslatedMessage(const TranslatedMessage& other);
    TranslatedMessage(TranslatedMessage&& other) noexcept;
    TranslatedMessage& operator=(const TranslatedMessage& other);
    ~TranslatedMessage();

    // Clears the parameters and sub-messages, then reads one stored message.
    // Nesting deeper than maxNesting fails.
    void fromData(QVPSBinDataReader& reader);
    // Reads the message from the bytes in place; bytes after it are ignored.
    void fromBuffer(const std::string& bytes);

    std::u16string& substitute(std::u16string& out, Translator* translator) const;
    std::u16string& substitute(std::u16string& out, Translator* translator, SubstitutionObserver* observer) const;
    bool substituteParam(const std::string& placeholder, std::u16string& out, Translator* translator,
                         SubstitutionObserver* observer) const;

    // Stored messages nest at most this deep. Reading, rendering and copying
    // keep the levels they are in on the heap, and destroying in the messages
    // themselves, so that any nesting takes the same thread stack.
    static constexpr int maxNesting = 1000;
    // One rendering may write and consume at most
    // max(renderFloor, renderFactor x the units the message holds) units, so
    // that placeholders repeating a parameter or a nested message cannot blow
    // a short input up; past that it fails with "Output too large". The
    // factor leaves room for numbers, the one thing that legitimately grows:
    // a real and its placeholder hold 16 units and print at most ~315.
    static constexpr size_t renderFloor = size_t(1) << 24;
    static constexpr size_t renderFactor = 64;

    bool plural = false;
    int32_t id = 0;
    std::u16string text;
    std::vector<std::pair<std::string, Param>> parameters;
    SubMessages* subMessages = nullptr;  // owned, or none

private:
    friend class StoredMessageReader;
    void clear();
    bool holdsNested() const;
    // Whether the parameter is a nested message that holds nested messages.
    static bool holdsNestedHolder(const Param& param);

    // While a message is destroyed, a parameter of this type holds, in place
    // of its nested message while that is emptied, the message above the one
    // the parameter is in.
    static constexpr int32_t holdsMessageAbove = -1;
};

// The sub-messages in order, with the one link a teardown needs: while the
// last of them is emptied, the message above the one that holds the list.
class TranslatedMessage::SubMessages : public std::vector<TranslatedMessage> {
public:
    using std::vector<TranslatedMessage>::vector;

private:
    friend class TranslatedMessage;
    TranslatedMessage* above = nullptr;
};
