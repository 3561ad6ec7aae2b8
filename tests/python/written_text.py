"""Readers of the XML text this module writes, for names no other reader here takes.

Python's own XML parser knows only the names of an older edition of XML,
without the characters past U+FFFF; the module writes one tag per line with
quotes and angle brackets escaped in values, which a pattern reads.
"""
import re

XML_NAMESPACE = "http://www.w3.org/XML/1998/namespace"
TAG = re.compile(r'<(/?)([^\s/>?]+)((?: [^ =]+="[^"]*")*)(/?)>|[^<]+|<')
ATTRIBUTE = re.compile(r' ([^ =]+)="([^"]*)"')


def resolved(text):
    """The XML text as this module writes it (one tag per line, quotes and
    angle brackets escaped in values), as text pieces, "</>" for an end tag
    and (namespace, local name, [(namespace, local name, value)]) for a start
    tag, declarations left out. Prefixes are in scope as in XML; an unprefixed
    attribute is in its element's namespace, as the module reads it."""
    scopes = [{"": None, "xml": XML_NAMESPACE}]
    for tag in TAG.finditer(text.decode("utf-8")):
        if tag.group(2) is None:   # text, or the "<" of the XML declaration
            yield tag.group(0)
            continue
        if tag.group(1):
            yield "</>"
            scopes.pop()
            continue
        attributes = ATTRIBUTE.findall(tag.group(3))
        scope = dict(scopes[-1])
        for name, value in attributes:
            if name == "xmlns" or name.startswith("xmlns:"):
                scope[name[6:]] = value or None
        prefix, _, local = tag.group(2).rpartition(":")
        namespace = scope.get(prefix)
        yield namespace, local, [(scope.get(a_prefix) if a_prefix else namespace, a_local, value)
                                 for name, value in attributes if not (name == "xmlns" or name.startswith("xmlns:"))
                                 for a_prefix, _, a_local in [name.rpartition(":")]]
        if not tag.group(4):
            scopes.append(scope)
        else:
            yield "</>"


ENTITIES = {"quot": '"', "apos": "'", "lt": "<", "gt": ">", "amp": "&"}


def unescape(value):
    def character(reference):
        name = reference.group(1)
        if name.startswith("#x"):
            return chr(int(name[2:], 16))
        return chr(int(name[1:])) if name.startswith("#") else ENTITIES[name]
    return re.sub(r"&(#x[0-9a-fA-F]+|#[0-9]+|quot|apos|lt|gt|amp);", character, value)


def repeated_attribute_names(text):
    """The written attribute names (declarations too) that a start tag holds
    more than once: text that no XML reader takes."""
    repeated = []
    for tag in TAG.finditer(text.decode("utf-8")):
        names = [name for name, _ in ATTRIBUTE.findall(tag.group(3) or "")]
        repeated += sorted({name for name in names if names.count(name) > 1})
    return repeated


def element_tree(text):
    """The root element of the text as (namespace, local name, sorted
    ((namespace, local name), value) of its attributes, children), with
    values unescaped."""
    children = [[]]   # those of each open element, the document's first
    opened = []
    for item in resolved(text):
        if item == "</>":
            namespace, local, pairs = opened.pop()
            done = tuple(children.pop())
            children[-1].append((namespace, local, pairs, done))
        elif not isinstance(item, str):
            namespace, local, attributes = item
            opened.append((namespace, local, tuple(sorted((((n, l), unescape(v)) for n, l, v in attributes), key=repr))))
            children.append([])
    (root,) = children[0]
    return root
