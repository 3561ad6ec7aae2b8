/*
 * Runs tables of registration steps against the namespace manager and the class registry, storing
 * each result through the pointer the step carries. Namespace prefixes are registered by prefix
 * and URI. A step's text is read as a prefixed name; an unknown prefix gets a URI-less namespace
 * entry that a later registration of the same prefix fills in.
 */
#include "xml/inc/QV_XMLGeneratedRegistration.h"

#include "xml/inc/QV_XMLNameSpaceMgr.h"
#include "xml/inc/QV_XMLQNameUtil.h"
#include "xml/inc/XMLPD_NMTOKEN.h"
#include "xml/inc/XMLPD_URI.h"

void QV_XMLGeneratedRegisterNameSpace(const char* prefix, const char16_t* nameSpaceName) {
    const XMLPD_URI uri(nameSpaceName);
    QV_XMLNameSpaceMgr::instance().registerNameSpace(AtomFromString(prefix), uri);
}

void QV_XMLGeneratedRegisterAll(const QV_XMLGeneratedRegistration* steps, size_t count) {
    QV_XMLNameSpaceMgr& names = QV_XMLNameSpaceMgr::instance();
    // Steps run in array order, and each kind writes only its own out-pointer; a count of 0 does
    // nothing.
    for (size_t i = 0; i < count; ++i) {
        const QV_XMLGeneratedRegistration& s = steps[i];
        switch (s.kind) {
            case QV_XMLGeneratedRegistration::Class:
                *s.registrationID = QV_XMLClassRegistry::instance().registerClass(
                    names.getNameFromText(s.text), s.xmlFactory, s.binaryFactory, false);
                break;
            case QV_XMLGeneratedRegistration::Name:
                *s.name = names.getNameFromText(s.text);
                break;
            case QV_XMLGeneratedRegistration::Constant:
                *s.constant = XMLPD_NMTOKEN(AtomFromString(s.text));
                break;
        }
    }
}
