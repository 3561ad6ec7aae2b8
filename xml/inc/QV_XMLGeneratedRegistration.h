#pragma once

#include <cstddef>
#include <cstdint>

#include "xml/inc/QV_XMLClassRegistry.h"

class XMLPD_NMTOKEN;

// One step of a schema unit's start-up, in a table that the unit runs once, in
// order: a class registration, a qualified-name global, or an enumeration
// constant. The order matters: atoms get their ids as they are interned.
struct QV_XMLGeneratedRegistration {
    enum Kind : uint8_t { Class, Name, Constant };
    Kind kind;
    const char* text;  // element or attribute qualified name, or token
    QV_XMLFactoryFn xmlFactory;
    QV_QuorinFactoryFn binaryFactory;
    int32_t* registrationID;
    QV_XMLQName* name;
    XMLPD_NMTOKEN* constant;
};

constexpr QV_XMLGeneratedRegistration QV_XMLGeneratedRegisterClass(const char* element, QV_XMLFactoryFn xmlFactory,
                                                                   QV_QuorinFactoryFn binaryFactory,
                                                                   int32_t* registrationID) {
    return {QV_XMLGeneratedRegistration::Class, element, xmlFactory, binaryFactory, registrationID, nullptr, nullptr};
}
constexpr QV_XMLGeneratedRegistration QV_XMLGeneratedRegisterName(const char* qualifiedName, QV_XMLQName* name) {
    return {QV_XMLGeneratedRegistration::Name, qualifiedName, nullptr, nullptr, nullptr, name, nullptr};
}
constexpr QV_XMLGeneratedRegistration QV_XMLGeneratedRegisterConstant(const char* token, XMLPD_NMTOKEN* constant) {
    return {QV_XMLGeneratedRegistration::Constant, token, nullptr, nullptr, nullptr, nullptr, constant};
}

// The namespace registration that opens a unit's start-up: the prefix atom
// with the namespace name parsed as a URI.
void QV_XMLGeneratedRegisterNameSpace(const char* prefix, const char16_t* nameSpaceName);
void QV_XMLGeneratedRegisterAll(const QV_XMLGeneratedRegistration* steps, size_t count);
