#!/usr/bin/env python3
"""Generates XML binding classes on the LtXmlLib20 runtime from a schema table.

The table format is described in README.md beside this script. Output: two
headers (<ns>/CEnumerations.h, <ns>/Binding.h) and two sources.
"""
import argparse
import os
import re
import shlex
import sys


class TableError(Exception):
    pass


# ---------------------------------------------------------------- table model

class Enum:
    def __init__(self, name, line):
        self.name = name
        self.texts = []
        self.line = line


class Member:
    """One property: attribute, child element, list or text content."""

    def __init__(self, kind, name, line):
        self.kind = kind          # attr, prim, enum, cls, primcol, enumcol, clscol, text
        self.name = name          # XML name ('' for text)
        self.type = None          # i4/boolean/string, enum name, class name or list class name
        self.mandatory = True
        self.default = None
        self.ws = None
        self.min = 0
        self.max = -1
        self.index = 0
        self.line = line

    @property
    def acc(self):
        return 'PrimitiveValue' if self.kind == 'text' else self.name[0].upper() + self.name[1:]

    @property
    def field(self):
        return 'm_' + self.acc


class Class:
    def __init__(self, cid, cname, form, xml_name, line):
        self.id = cid
        self.cname = cname        # C++ name, with the leading C
        self.form = form          # element or type
        self.xml_name = xml_name
        self.interface = None
        self.group = 'sequence'
        self.elementless = False  # an item of a repeated choice, with no element of its own
        self.members = []
        self.line = line


class Schema:
    def __init__(self):
        self.namespace = None
        self.library = None
        self.uri = ''
        self.qualified = True
        self.enums = {}
        self.enum_order = []
        self.classes = {}
        self.class_order = []
        self.abstract = {}        # id -> name
        self.abstract_classes = {}  # abstract class name -> interface it implements
        self.enumcols = {}        # class name -> (id, enum)
        self.classcols = {}       # class name -> (id, item class)
        self.interfaces = []
        self.interface_members = {}  # interface -> XML names of members it declares
        self.interface_create = {}   # interface -> class created for an element without xsi:type


def parse_table(path):
    schema = Schema()
    current = None
    block_enum = None
    with open(path, encoding='utf-8') as f:
        lines = f.readlines()
    for number, raw in enumerate(lines, 1):
        text = raw.split('#', 1)[0].strip() if not raw.lstrip().startswith('#') else ''
        if not text:
            continue
        try:
            tokens = shlex.split(text)
        except ValueError as e:
            raise TableError('%s:%d: %s' % (path, number, e))
        where = '%s:%d' % (path, number)
        if block_enum is not None:
            if tokens == ['}']:
                block_enum = None
                continue
            if len(tokens) == 2 and re.fullmatch(r'-?\d+', tokens[0]):
                if int(tokens[0]) != len(block_enum.texts):
                    raise TableError('%s: value %s out of order in %s' % (where, tokens[0], block_enum.name))
                block_enum.texts.append(tokens[1])
            else:
                block_enum.texts.extend(tokens)
            continue
        key = tokens[0]
        if current is not None:
            if key == 'end':
                current = None
                continue
            current.members.append(parse_member(tokens, where))
            continue
        if key in ('namespace', 'library', 'uri'):
            setattr(schema, key, tokens[1] if len(tokens) > 1 else '')
        elif key == 'qualified':
            schema.qualified = tokens[1] == 'yes'
        elif key == 'enum':
            e = Enum(tokens[1], where)
            if e.name in schema.enums:
                raise TableError('%s: enumeration %s twice' % (where, e.name))
            schema.enums[e.name] = e
            schema.enum_order.append(e.name)
            if len(tokens) > 2 and tokens[2] == '{':
                block_enum = e
            else:
                e.texts = tokens[2:]
        elif key == 'class':
            # class <id> <CName> element|type <xmlName> [interface=I] [choice|group]
            c = Class(int(tokens[1]), tokens[2], tokens[3], tokens[4], where)
            for option in tokens[5:]:
                if option.startswith('interface='):
                    c.interface = option.split('=', 1)[1]
                elif option == 'choice':
                    c.group = 'choice'
                elif option == 'group':
                    c.group = 'choice'
                    c.elementless = True
                else:
                    raise TableError('%s: unknown class option %s' % (where, option))
            schema.classes[c.cname] = c
            schema.class_order.append(c.cname)
            current = c
        elif key == 'abstract':
            # abstract <id> <Name> [interface=<IName>]: an id that creates nothing; with an
            # interface, an abstract class implementing it and a <Name>CreateObject that finds none.
            schema.abstract[int(tokens[1])] = tokens[2]
            for option in tokens[3:]:
                if option.startswith('interface='):
                    schema.abstract_classes[tokens[2]] = option.split('=', 1)[1]
                else:
                    raise TableError('%s: unknown option %s' % (where, option))
        elif key == 'enumcol':
            schema.enumcols['C%sCol' % tokens[2]] = (int(tokens[1]), tokens[2])
        elif key == 'classcol':
            schema.classcols[tokens[2]] = (int(tokens[1]), tokens[3])
        elif key == 'interface':
            # interface <IName> [members=<name>,...] [createobject=<CClass>]
            schema.interfaces.append(tokens[1])
            for option in tokens[2:]:
                if option.startswith('members='):
                    schema.interface_members[tokens[1]] = [n for n in option.split('=', 1)[1].split(',') if n]
                elif option.startswith('createobject='):
                    schema.interface_create[tokens[1]] = option.split('=', 1)[1]
                else:
                    raise TableError('%s: unknown interface option %s' % (where, option))
        else:
            raise TableError('%s: unknown keyword %s' % (where, key))
    if block_enum is not None or current is not None:
        raise TableError('%s: table ends inside a block' % path)
    check(schema)
    return schema


def parse_member(tokens, where):
    kind = tokens[0]
    if kind == 'text':
        m = Member('text', '', where)
        m.type = tokens[1]
        rest = tokens[2:]
    else:
        if kind not in ('attr', 'prim', 'enum', 'cls', 'primcol', 'enumcol', 'clscol'):
            raise TableError('%s: unknown member kind %s' % (where, kind))
        m = Member(kind, tokens[1], where)
        m.type = tokens[2]
        rest = tokens[3:]
        if kind in ('attr', 'prim', 'enum', 'cls'):
            if not rest or rest[0] not in ('mnd', 'opt', 'req'):
                raise TableError('%s: %s needs mnd, req or opt' % (where, m.name))
            m.mandatory = rest[0] in ('mnd', 'req')
            rest = rest[1:]
        else:
            if len(rest) < 2:
                raise TableError('%s: %s needs a minimum and a maximum' % (where, m.name))
            m.min, m.max = int(rest[0]), int(rest[1])
            rest = rest[2:]
    for option in rest:
        if option.startswith('default='):
            m.default = option.split('=', 1)[1]
        elif option.startswith('ws='):
            m.ws = option.split('=', 1)[1]
        else:
            raise TableError('%s: unknown option %s' % (where, option))
    if m.kind == 'attr' and m.type.startswith('enum:'):
        m.type = m.type[5:]
        m.is_enum_attr = True
    else:
        m.is_enum_attr = False
    if m.ws is None:
        m.ws = 'preserve' if m.type == 'string' else 'collapse'
    return m


def check(schema):
    ids = {}
    for name in schema.class_order:
        c = schema.classes[name]
        if c.id in ids:
            raise TableError('%s: class id %d used twice' % (c.line, c.id))
        ids[c.id] = name
        if c.interface and c.interface not in schema.interfaces:
            raise TableError('%s: unknown interface %s' % (c.line, c.interface))
        if c.elementless:
            if c.interface:
                raise TableError('%s: a group item has no interface' % c.line)
            for m in c.members:
                if m.kind != 'cls' or m.mandatory:
                    raise TableError('%s: a group item holds optional class children only' % m.line)
        index = 1
        names = set()
        for m in c.members:
            if m.kind == 'text':
                m.index = 0
                continue
            if m.acc in names:
                raise TableError('%s: member %s twice' % (m.line, m.name))
            names.add(m.acc)
            m.index = index
            index += 1
            if m.kind in ('enum', 'enumcol') or m.is_enum_attr:
                enum = m.type if m.kind != 'enumcol' else m.type
                if m.kind == 'enumcol':
                    col = 'C%sCol' % m.type
                    if col not in schema.enumcols:
                        raise TableError('%s: no enumeration list for %s' % (m.line, m.type))
                if enum not in schema.enums:
                    raise TableError('%s: unknown enumeration %s' % (m.line, enum))
                if m.default is not None and m.default not in schema.enums[enum].texts:
                    raise TableError('%s: default %s is no text of %s' % (m.line, m.default, enum))
            elif m.kind == 'cls':
                if m.type not in schema.classes:
                    raise TableError('%s: unknown class %s' % (m.line, m.type))
                if c.elementless and schema.classes[m.type].interface:
                    raise TableError('%s: a choice of a group item has no interface' % m.line)
            elif m.kind == 'clscol':
                if m.type not in schema.classcols:
                    raise TableError('%s: unknown class list %s' % (m.line, m.type))
            elif m.type not in ('i4', 'boolean', 'string', 'integer'):
                raise TableError('%s: unknown value type %s' % (m.line, m.type))
            elif m.type == 'integer' and m.kind == 'primcol':
                raise TableError('%s: no list of integers' % m.line)
            if m.ws not in ('preserve', 'replace', 'collapse'):
                raise TableError('%s: unknown whitespace rule %s' % (m.line, m.ws))
    for col, (cid, enum) in schema.enumcols.items():
        if enum not in schema.enums:
            raise TableError('enumeration list %s: unknown enumeration %s' % (col, enum))
        if cid in ids:
            raise TableError('list id %d used twice' % cid)
        ids[cid] = col
    for col, (cid, item) in schema.classcols.items():
        if item not in schema.classes:
            raise TableError('class list %s: unknown item class %s' % (col, item))
        if cid in ids:
            raise TableError('list id %d used twice' % cid)
        ids[cid] = col
    for cid in schema.abstract:
        if cid in ids:
            raise TableError('id %d used twice' % cid)
    for name, iface in schema.abstract_classes.items():
        if iface not in schema.interfaces:
            raise TableError('abstract class %s: unknown interface %s' % (name, iface))
    for iface, names in schema.interface_members.items():
        shape = None
        for cname in schema.class_order:
            c = schema.classes[cname]
            if c.interface != iface:
                continue
            found = {m.name: m for m in c.members}
            for n in names:
                if n not in found:
                    raise TableError('%s: %s lacks the member %s of %s' % (c.line, cname, n, iface))
            this = [(found[n].kind, found[n].type, found[n].mandatory) for n in names]
            if shape is not None and this != shape:
                raise TableError('%s: the members of %s differ from those of the other classes of %s'
                                 % (c.line, cname, iface))
            shape = this
        if shape is None:
            raise TableError('interface %s: no class implements it' % iface)
    for iface, cname in schema.interface_create.items():
        if cname not in schema.classes or schema.classes[cname].interface != iface:
            raise TableError('interface %s: %s is no class of it' % (iface, cname))
    for name in schema.enum_order:
        e = schema.enums[name]
        if not e.texts:
            raise TableError('%s: enumeration %s has no values' % (e.line, name))
        if len(set(e.texts)) != len(e.texts):
            dup = sorted({t for t in e.texts if e.texts.count(t) > 1})
            raise TableError('%s: enumeration %s repeats %s' % (e.line, name, ', '.join(dup)))


# ---------------------------------------------------------------- helpers

def wlit(text):
    """A wide string literal."""
    out = []
    for ch in text:
        if ch in '\\"':
            out.append('\\' + ch)
        elif ' ' <= ch <= '~':
            out.append(ch)
        else:
            out.append('\\x%04x""' % ord(ch) if False else '\\U%08x' % ord(ch))
    return 'L"%s"' % ''.join(out)


def ident(text):
    s = re.sub(r'[^A-Za-z0-9_]', '_', text)
    return s


WS = {'preserve': 'LtXmlLib20::WhitespaceRule_Preserve', 'replace': 'LtXmlLib20::WhitespaceRule_Replace',
      'collapse': 'LtXmlLib20::WhitespaceRule_Collapse'}
# An integer of any size crosses the runtime as its text; the binding parses it (CBigInteger).
ITEM = {'i4': 'LtXmlLib20::ItemType_i4', 'boolean': 'LtXmlLib20::ItemType_boolean',
        'string': 'LtXmlLib20::ItemType_string', 'integer': 'LtXmlLib20::ItemType_string'}
CTYPE = {'i4': 'std::int32_t', 'boolean': 'bool', 'string': 'std::wstring'}
PRIMCOL = {'i4': 'LtXmlLib20::Ci4Col', 'boolean': 'LtXmlLib20::CbooleanCol', 'string': 'LtXmlLib20::CstringCol'}
START = {'i4': '0', 'boolean': 'false', 'string': 'std::wstring()', 'integer': 'CBigInteger()'}
VGET = {'i4': 'GetI4', 'boolean': 'GetBoolean', 'string': 'GetString'}
VSET = {'i4': 'SetI4', 'boolean': 'SetBoolean', 'string': 'SetString'}


def default_value(m):
    """C++ expression for the parsed default text of a primitive."""
    if m.type == 'i4':
        return 'LtXmlLib20::CConversions::i4FromString(%s, %s)' % (wlit(m.default), WS[m.ws])
    if m.type == 'boolean':
        return 'LtXmlLib20::CConversions::booleanFromString(%s, %s)' % (wlit(m.default), WS[m.ws])
    if m.type == 'integer':
        return 'CBigInteger::Parse(LtXmlLib20::CWhitespaceUtils::ApplyRule(%s, %s))' % (wlit(m.default), WS[m.ws])
    return 'LtXmlLib20::CWhitespaceUtils::ApplyRule(%s, %s)' % (wlit(m.default), WS[m.ws])


class Gen:
    def __init__(self, schema):
        self.s = schema
        self.ns = schema.namespace
        self.lib = schema.library or schema.namespace
        self.merged = self.lib == self.ns
        self.enum_holder = '%s::CEnumerations' % self.ns
        self.child_ns = 'NamespaceUri()' if schema.qualified else 'std::wstring()'

    def is_enum(self, m):
        return m.kind == 'enum' or (m.kind == 'attr' and m.is_enum_attr) or \
            (m.kind == 'text' and m.type in self.s.enums)

    def value_type(self, m):
        if self.is_enum(m):
            return 'CEnumerations::%s' % m.type
        if m.type == 'integer':
            return '::%s::CBigInteger' % self.lib
        return CTYPE[m.type]

    def uses_integer(self):
        return any(m.type == 'integer' and not self.is_enum(m) and self.is_value(m)
                   for c in self.s.classes.values() for m in c.members)

    def create_object_name(self, iface):
        """The factory function of an interface: <IName>CreateObject, or that of its default class."""
        return self.s.interface_create.get(iface, iface)

    def interface_member(self, c, m):
        return c.interface is not None and m.name in self.s.interface_members.get(c.interface, [])

    def is_value(self, m):
        return m.kind in ('attr', 'prim', 'enum', 'text')

    def optional_value(self, m):
        return self.is_value(m) and not m.mandatory and m.kind != 'text'

    def col_class(self, m):
        if m.kind == 'enumcol':
            return 'C%sCol' % m.type
        if m.kind == 'clscol':
            return m.type
        return PRIMCOL[m.type]

    # ------------------------------------------------------------ enumerations

    def enumerations_header(self):
        o = ['#pragma once', '// Generated by tools/bindgen from the schema table; do not edit.',
             '#include <cstdint>', '', 'namespace %s {' % self.ns, '',
             'class CEnumerations {', 'public:']
        for name in self.s.enum_order:
            e = self.s.enums[name]
            used = set()
            items = []
            for i, text in enumerate(e.texts):
                ident_ = '%s_%s' % (name, ident(text))
                while ident_ in used:
                    ident_ += '_'
                used.add(ident_)
                items.append('        %s = %d,' % (ident_, i))
            o.append('    enum %s : std::int32_t {' % name)
            o.extend(items)
            o.append('    };')
            o.append('    static const wchar_t* %sToString(%s value);' % (name, name))
            o.append('    static %s %sFromString(const wchar_t* text);' % (name, name))
            o.append('    static constexpr std::int32_t %s_Count = %d;' % (name, len(e.texts)))
            o.append('')
        o += ['    CEnumerations& operator=(const CEnumerations&) { return *this; }',
              '    CEnumerations& operator=(CEnumerations&&) { return *this; }', '};', '',
              '} // namespace %s' % self.ns]
        if not self.merged:
            o += ['', 'namespace %s {' % self.lib, '', 'class CEnumerations {', 'public:',
                  '    CEnumerations& operator=(const CEnumerations&) { return *this; }',
                  '    CEnumerations& operator=(CEnumerations&&) { return *this; }', '};', '',
                  '} // namespace %s' % self.lib]
        return '\n'.join(o) + '\n'

    def enumerations_source(self):
        o = ['// Generated by tools/bindgen from the schema table; do not edit.',
             '#include "%s/CEnumerations.h"' % self.ns, '', '#include <cwchar>', '',
             '#include "LtXmlLib20/Base.h"', '', 'namespace %s {' % self.ns, '', 'namespace {']
        for name in self.s.enum_order:
            e = self.s.enums[name]
            o.append('const wchar_t* const k%s[] = {' % name)
            for text in e.texts:
                o.append('    %s,' % wlit(text))
            o.append('};')
        o += ['} // namespace', '']
        for name in self.s.enum_order:
            e = self.s.enums[name]
            msg = 'Unknown enumeration value for %s::%s' % (self.enum_holder, name)
            o += ['const wchar_t* CEnumerations::%sToString(%s value)' % (name, name), '{',
                  '    const std::int32_t v = static_cast<std::int32_t>(value);',
                  '    if (v < 0 || v >= %d)' % len(e.texts),
                  '        throw LtXmlLib20::CLtInvalidValueException(LtXmlLib20::FormatString(%s, v));'
                  % wlit(msg + ' [%d]'),
                  '    return k%s[v];' % name, '}', '',
                  'CEnumerations::%s CEnumerations::%sFromString(const wchar_t* text)' % (name, name), '{',
                  '    for (std::int32_t v = 0; v < %d; ++v) {' % len(e.texts),
                  '        if (std::wcscmp(text, k%s[v]) == 0)' % name,
                  '            return static_cast<%s>(v);' % name, '    }',
                  '    throw LtXmlLib20::CLtInvalidValueException(LtXmlLib20::FormatString(%s, text));'
                  % wlit(msg + ' [%s]'),
                  '}', '']
        o.append('} // namespace %s' % self.ns)
        return '\n'.join(o) + '\n'

    # ------------------------------------------------------------ binding header

    def binding_header(self):
        s = self.s
        o = ['#pragma once', '// Generated by tools/bindgen from the schema table; do not edit.',
             '#include <atomic>', '#include <cstdint>', '#include <string>', '',
             '#include "LtXmlLib20/LtXmlLib20.h"', '#include "%s/CEnumerations.h"' % self.ns, '']
        o += ['namespace %s {' % self.lib, '',
              'class CXmlCommonBase : public LtXmlLib20::CXmlGeneratedClass {', 'public:',
              '    CXmlCommonBase() = default;', '    CXmlCommonBase(const CXmlCommonBase& rhs) = default;',
              '    CXmlCommonBase& operator=(const CXmlCommonBase& rhs) = default;',
              '', 'protected:', '    ~CXmlCommonBase() override = default;', '};', '',
              'class CXmlCollectionCommonBase : public LtXmlLib20::CXmlCollection {', 'public:',
              '    CXmlCollectionCommonBase(const CXmlCollectionCommonBase& rhs) = default;',
              '    CXmlCollectionCommonBase& operator=(const CXmlCollectionCommonBase& rhs) = default;', '',
              'protected:',
              '    CXmlCollectionCommonBase(const std::wstring& elementName, const std::wstring& namespaceUri,'
              ' int minOccurs, int maxOccurs)',
              '        : LtXmlLib20::CXmlCollection(elementName, namespaceUri, minOccurs, maxOccurs)', '    {', '    }',
              '    ~CXmlCollectionCommonBase() override = default;', '};', '']
        if self.uses_integer():
            o += self.bigint_decl()
        if not self.merged:
            o += ['class CClassFactory : public LtXmlLib20::CClassfactoryBase {', 'public:']
            o += self.doc_factory_decl(self.lib)
            o += ['};', '']
        o += ['} // namespace %s' % self.lib, '', 'namespace %s {' % self.ns, '']
        if self.uses_integer() and not self.merged:
            o += ['using ::%s::CBigInteger;' % self.lib, '']
        o.append('std::wstring NamespaceUri();')
        o.append('')
        for name in s.class_order:
            o.append('class %s;' % name)
        for col in s.enumcols:
            o.append('class %s;' % col)
        for col in s.classcols:
            o.append('class %s;' % col)
        for iface in s.interfaces:
            o.append('class %s;' % iface)
        o.append('')
        # factory
        o += ['class CClassFactory : public LtXmlLib20::CClassfactoryBase {', 'public:',
              '    enum %s_Classes : int {' % self.ns, '        ClsName_NONE = 0,']
        for cid, name in self.all_ids():
            o.append('        ClsName_%s = %d,' % (name, cid))
        o.append('    };')
        o += ['    static LtXmlLib20::CSmartPtr<LtXmlLib20::CXmlObjectBase> CreateClass(%s_Classes id, '
              'const std::wstring& elementName);' % self.ns,
              '    static LtXmlLib20::CSmartPtr<LtXmlLib20::CXmlCollectionBase> CreateEnumCollection(%s_Classes id, '
              'const std::wstring& elementName, const std::wstring& namespaceUri, std::int32_t minOccurs, '
              'std::int32_t maxOccurs);' % self.ns,
              '    static LtXmlLib20::CSmartPtr<LtXmlLib20::CXmlCollectionBase> CreateClassCollection(%s_Classes id, '
              'const std::wstring& elementName, const std::wstring& namespaceUri, std::int32_t minOccurs, '
              'std::int32_t maxOccurs);' % self.ns]
        for name in [self.create_object_name(i) for i in s.interfaces] + list(s.abstract_classes):
            o.append('    static LtXmlLib20::CSmartPtr<LtXmlLib20::CXmlObjectBase> %sCreateObject('
                     'const LtXmlLib20::CXmlElement& element);' % name)
        o.append('    static void CleanMetaData();')
        if self.merged:
            o += self.doc_factory_decl(self.ns, with_clean=False)
        o += ['};', '']
        for iface in s.interfaces:
            o += ['class %s : public virtual %s::CXmlCommonBase {' % (iface, self.lib), 'public:',
                  '    virtual LtXmlLib20::CSmartPtr<%s> Clone() const = 0;' % iface]
            o += self.interface_member_decls(iface)
            o += ['',
                  'protected:', '    %s() = default;' % iface, '    %s(const %s&) = default;' % (iface, iface),
                  '    %s& operator=(const %s&) = default;' % (iface, iface),
                  '    ~%s() override = default;' % iface, '};', '']
        for name, iface in s.abstract_classes.items():
            o += ['class %s : public virtual %s::CXmlCommonBase, public virtual %s {' % (name, self.lib, iface),
                  'protected:', '    %s() = default;' % name, '    %s(const %s&) = default;' % (name, name),
                  '    %s& operator=(const %s&) = default;' % (name, name),
                  '    ~%s() override = default;' % name, '};', '']
        for col, (cid, enum) in s.enumcols.items():
            o += ['class %s : public LtXmlLib20::CXmlEnumCollection<CEnumerations::%s> {' % (col, enum),
                  'public:', '    %s(const %s& rhs) = default;' % (col, col),
                  '    %s(%s&& rhs) = default;' % (col, col),
                  '    %s& operator=(const %s& rhs) = default;' % (col, col),
                  '    %s& operator=(%s&& rhs) = default;' % (col, col), '',
                  'protected:', '    friend class CClassFactory;',
                  '    %s(const std::wstring& elementName, const std::wstring& namespaceUri, std::int32_t minOccurs, '
                  'std::int32_t maxOccurs);' % col,
                  '    ~%s() override;' % col, '};', '']
        for name in s.class_order:
            o += self.class_decl(s.classes[name])
            for col, (cid, item) in s.classcols.items():
                if item == name:
                    o += self.classcol_decl(col, item)
        o.append('} // namespace %s' % self.ns)
        return '\n'.join(o) + '\n'

    def doc_factory_decl(self, ns, with_clean=True):
        o = []
        if ns != self.ns:
            o += ['    enum %s_Classes : int { ClsName_NONE = 0 };' % ns,
                  '    static LtXmlLib20::CSmartPtr<LtXmlLib20::CXmlObjectBase> CreateClass(%s_Classes id, '
                  'const std::wstring& elementName);' % ns,
                  '    static LtXmlLib20::CSmartPtr<LtXmlLib20::CXmlCollectionBase> CreateEnumCollection('
                  '%s_Classes id, const std::wstring& elementName, const std::wstring& namespaceUri, '
                  'std::int32_t minOccurs, std::int32_t maxOccurs);' % ns,
                  '    static LtXmlLib20::CSmartPtr<LtXmlLib20::CXmlCollectionBase> CreateClassCollection('
                  '%s_Classes id, const std::wstring& elementName, const std::wstring& namespaceUri, '
                  'std::int32_t minOccurs, std::int32_t maxOccurs);' % ns]
        ctx = 'const LtXmlLib20::CSerializationContext& context = ' \
              'LtXmlLib20::CSerializationContext::GetDefaultContext()'
        o += ['    static LtXmlLib20::CSmartPtr<LtXmlLib20::CXmlObjectBase> FromXml(const std::wstring& xml, %s);' % ctx,
              '    static LtXmlLib20::CSmartPtr<LtXmlLib20::CXmlObjectBase> FromXmlFile(const std::wstring& path, %s);'
              % ctx,
              '    static LtXmlLib20::CSmartPtr<LtXmlLib20::CXmlObjectBase> FromXmlStream('
              'const LtXmlLib20::CBinaryData& data, %s);' % ctx,
              '    static LtXmlLib20::CSmartPtr<LtXmlLib20::CXmlObjectBase> FromXmlElement('
              'const LtXmlLib20::CXmlElement& element, %s);' % ctx]
        if with_clean:
            o.append('    static void CleanMetaData();')
        return o

    def all_ids(self):
        entries = [(c.id, c.cname) for c in self.s.classes.values()]
        entries += [(cid, name if name.startswith('I') else name) for cid, name in self.s.abstract.items()]
        entries += [(cid, col) for col, (cid, _) in self.s.enumcols.items()]
        entries += [(cid, col) for col, (cid, _) in self.s.classcols.items()]
        return sorted(entries)

    def clone_type(self, c):
        return c.interface if c.interface else c.cname

    def class_decl(self, c):
        bases = 'public LtXmlLib20::CInstanceMonitor, public virtual %s::CXmlCommonBase' % self.lib
        if c.interface:
            bases += ', public virtual %s' % c.interface
        n = c.cname
        o = ['class %s : %s {' % (n, bases), 'public:',
             '    static LtXmlLib20::CSmartPtr<%s> CreateInstance(const std::wstring& elementName = %s);'
             % (n, wlit(c.xml_name)),
             '    %s(const %s& rhs);' % (n, n), '    %s& operator=(const %s& rhs);' % (n, n),
             '    %sLtXmlLib20::CSmartPtr<%s> Clone() const%s;' % (
                 '' if c.interface else 'virtual ', self.clone_type(c), ' override' if c.interface else ''),
             '    LtXmlLib20::CXmlObjectBase* GetBase() override;',
             '    std::wstring GetNamespace() const override;',
             '    std::wstring GetTargetNamespace() const override;', '']
        for m in c.members:
            o += self.accessor_decls(m, 'override' if self.interface_member(c, m) else 'plain')
        if c.elementless:
            o += ['    // The name of the chosen element, empty when none is chosen.',
                  '    std::wstring GetChoiceSelectedElement() const;',
                  '    // Reads the element into the choice it names; false (nothing read) when it names none.',
                  '    bool FromXmlGroupElement(const LtXmlLib20::CXmlElement& element, '
                  'const LtXmlLib20::CSerializationContext& context);',
                  '    // Writes the chosen element alone: the item has no element of its own.',
                  '    void ToXmlGroup(LtXmlLib20::CXmlWriter& writer, const LtXmlLib20::CSerializationContext& context) '
                  'const;']
        o += ['', 'protected:', '    friend class CClassFactory;',
              '    explicit %s(const std::wstring& elementName = %s);' % (n, wlit(c.xml_name)),
              '    ~%s() override;' % n,
              '    void Init() override;', '    void Cleanup();',
              '    void AccessProperty(int propertyIndex, bool get, LtXmlLib20::LtVariant& value) override;',
              '    const LtXmlLib20Data::CParentElementInfo* GetClassInfoW() const override;',
              '    LtXmlLib20Data::CElementInfo** GetClassElementInfo() const override;',
              '    LtXmlLib20Data::CAttributeInfo** GetClassAttributeInfo() const override;',
              '    void OnEvent(LtXmlLib20::CXmlObjectBase* source, LtXmlLib20::IEventSink::MsgType type, '
              'void* data) override;',
              '    static void CleanMetaData();', '', 'private:', '    void ReleaseChildren();']
        for m in c.members:
            if m.kind == 'cls':
                o.append('    %s* %s { nullptr };' % (m.type, m.field))
            elif m.kind in ('enumcol', 'clscol', 'primcol'):
                o.append('    %s* %s { nullptr };' % (self.col_class(m), m.field))
            else:
                if self.optional_value(m):
                    o.append('    bool m_bValid%s { false };' % m.acc)
                init = '{}' if m.type in ('string', 'integer') else '{ %s }' % (
                    'static_cast<CEnumerations::%s>(0)' % m.type if self.is_enum(m) else START[m.type])
                o.append('    %s %s %s;' % (self.value_type(m), m.field, init))
        if c.elementless:
            o.append('    std::wstring m_ChoiceSelectedElement;')
        o += ['    static std::atomic<LtXmlLib20Data::CParentElementInfo*> ms_pParentElementInfo;',
              '    static std::atomic<LtXmlLib20Data::CElementInfo**> ms_ppElementInfo;',
              '    static std::atomic<LtXmlLib20Data::CAttributeInfo**> ms_ppAttributeInfo;', '};', '']
        return o

    def accessor_decls(self, m, mode='plain'):
        """Accessor declarations; mode 'override' for an interface's member, 'pure' in the interface."""
        a = m.acc
        if m.kind == 'cls':
            o = ['    LtXmlLib20::CSmartPtr<%s> Get%s() const;' % (m.type, a),
                 '    void Set%s(%s* value);' % (a, m.type)]
        elif m.kind in ('enumcol', 'clscol', 'primcol'):
            o = ['    LtXmlLib20::CSmartPtr<%s> Get%s() const;' % (self.col_class(m), a)]
        else:
            t = self.value_type(m)
            arg = 'const %s&' % t if t == 'std::wstring' or m.type == 'integer' else t
            o = ['    %s Get%s() const;' % (t, a), '    void Set%s(%s value);' % (a, arg)]
            if self.optional_value(m):
                o += ['    bool IsValid%s() const;' % a, '    void SetValid%s(bool valid);' % a]
        if mode == 'override':
            return [line[:-1] + ' override;' for line in o]
        if mode == 'pure':
            return ['    virtual ' + line.strip()[:-1] + ' = 0;' for line in o]
        return o

    def interface_member_decls(self, iface):
        names = self.s.interface_members.get(iface, [])
        if not names:
            return []
        first = next(self.s.classes[n] for n in self.s.class_order if self.s.classes[n].interface == iface)
        o = []
        for name in names:
            o += self.accessor_decls(next(m for m in first.members if m.name == name), 'pure')
        return o

    def classcol_decl(self, col, item):
        base = 'LtXmlLib20::CXmlClassCollectionT<%s, %s::CXmlCollectionCommonBase>' % (item, self.lib)
        return ['class %s : public %s, public LtXmlLib20::CInstanceMonitor {' % (col, base), 'public:',
                '    %s(const %s& rhs) = default;' % (col, col), '',
                'protected:', '    friend class CClassFactory;',
                '    %s(const std::wstring& elementName, const std::wstring& namespaceUri, std::int32_t minOccurs, '
                'std::int32_t maxOccurs);' % col,
                '    ~%s() override;' % col] + self.group_col_decls(item) + ['};', '']

    def group_col_decls(self, item):
        """Reading and writing of a list whose items have no element of their own."""
        if not self.s.classes[item].elementless:
            return []
        return ['', 'public:', '    // Whether an item takes the element (it names one of the choices).',
                '    bool TakesElement(const LtXmlLib20::CXmlElement& element) const override;', '', 'protected:',
                '    const LtXmlLib20::CXmlElement* FromXml_Int(const LtXmlLib20::CXmlElement* parent, '
                'const LtXmlLib20::CXmlElement* element, const LtXmlLib20::CSerializationContext& context, '
                'bool isOptional) override;',
                '    void ToXml_Int(LtXmlLib20::CXmlWriter& writer, bool declareNamespaces, '
                'const std::wstring& elementName, const std::wstring& elementNamespace, '
                'const LtXmlLib20::CSerializationContext& context, bool isOptional) const override;']

    # ------------------------------------------------------------ binding source

    def private_header(self):
        """Helpers that every source of the binding uses; each source keeps its own copy."""
        s = self.s
        o = ['#pragma once', '// Generated by tools/bindgen from the schema table; do not edit.',
             '#include "%s/Binding.h"' % self.ns, '', 'using namespace LtXmlLib20;',
             'using namespace LtXmlLib20Data;', '']
        o += ['namespace %s {' % self.ns, '', 'namespace {', '',
              '[[maybe_unused]] CSmartPtr<CXmlObjectBase> Factory(int id, const std::wstring& elementName)', '{',
              '    return CClassFactory::CreateClass(static_cast<CClassFactory::%s_Classes>(id), elementName);' % self.ns,
              '}', '']
        for name in s.enum_order:
            o += ['[[maybe_unused]] const wchar_t* %sToText(int v)' % name, '{',
                  '    return CEnumerations::%sToString(static_cast<CEnumerations::%s>(v));' % (name, name), '}',
                  '[[maybe_unused]] int %sFromText(const wchar_t* t)' % name, '{',
                  '    return static_cast<int>(CEnumerations::%sFromString(t));' % name, '}', '']
        for iface in s.interfaces:
            o += ['[[maybe_unused]] CSmartPtr<CXmlObjectBase> %sTypeFactory(const CXmlElement& element)' % iface, '{',
                  '    return CClassFactory::%sCreateObject(element);' % self.create_object_name(iface), '}', '']
        o += ['[[maybe_unused]] const wchar_t* const kNoText = nullptr;', '']
        # One out-of-line copy per child class and source keeps the classes' own code small.
        o += ['// Stores a new reference to a list made by the class factory.', 'template <class T>',
              '[[gnu::noinline]] void TakeList(T*& slot, const CSmartPtr<CXmlCollectionBase>& list)', '{',
              '    T* typed = dynamic_cast<T*>(list.Ptr());', '    if (!typed)',
              '        throw CLtException(L"The class factory created a list of the wrong class");',
              '    typed->AddRef();', '    if (slot)', '        slot->Release();', '    slot = typed;', '}', '',
              '// Replaces a child by a new one from the class factory.', 'template <class T>',
              '[[gnu::noinline]] void CreateChild(T*& slot, %s::CClassFactory::%s_Classes id, const wchar_t* name)'
              % (self.ns, self.ns), '{',
              '    CSmartPtr<CXmlObjectBase> child = %s::CClassFactory::CreateClass(id, name);' % self.ns,
              '    T* typed = dynamic_cast<T*>(child.Ptr());', '    if (!typed)',
              '        throw CLtException(L"The class factory created a child of the wrong class");',
              '    typed->AddRef();', '    if (slot)', '        slot->Release();', '    slot = typed;', '}', '',
              '// Replaces a child of a copy by a deep copy of the source\'s child (none when it has none).',
              'template <class T>', '[[gnu::noinline]] void CloneChild(T*& slot, const T* source)', '{',
              '    if (slot)', '        slot->Release();', '    slot = nullptr;', '    if (!source)', '        return;',
              '    auto clone = source->Clone();', '    T* typed = dynamic_cast<T*>(clone.Ptr());', '    if (!typed)',
              '        throw CLtException(L"A copy is of the wrong class");', '    typed->AddRef();', '    slot = typed;',
              '}', '',
              '// Stores a child under the element name of its position; a mandatory child may not be null.',
              'template <class T>', '[[gnu::noinline]] void SetChild(const CXmlObjectBase* owner, T*& slot, T* value, '
              'const wchar_t* name, bool mandatory)', '{', '    if (mandatory)',
              '        CXmlObjectBase::Throw_IfPropertyIsNull(owner, value, name);', '    if (value) {',
              '        value->SetElementName(name);', '        value->AddRef();', '    }', '    if (slot)',
              '        slot->Release();', '    slot = value;', '}', '']
        # Line ends of a preserved text as an XML parser gives them: CR LF and a lone CR become LF.
        o += ['[[maybe_unused]] std::wstring PreserveText(const std::wstring& text)', '{',
              '    std::wstring out = CWhitespaceUtils::ApplyRule(text, WhitespaceRule_Preserve);',
              '    for (std::size_t i = 0; i < out.size(); ++i) {', '        if (out[i] != L\'\\r\')',
              '            continue;', '        if (i + 1 < out.size() && out[i + 1] == L\'\\n\')',
              '            out.erase(i, 1);', '        else', '            out[i] = L\'\\n\';', '    }',
              '    return out;', '}', '']
        if any(s.classes[name].elementless for name in s.class_order):
            o += self.group_writer_impl()
        o += ['} // namespace', '', '} // namespace %s' % self.ns]
        return '\n'.join(o) + '\n'

    def partition(self, parts):
        """The classes in table order, cut into `parts` runs of about equal size."""
        weights = [(name, 6 + 2 * len(self.s.classes[name].members)) for name in self.s.class_order]
        total = sum(w for _, w in weights)
        runs = [[] for _ in range(parts)]
        done = 0
        for name, w in weights:
            k = min(parts - 1, done * parts // max(total, 1))
            runs[k].append(name)
            done += w
        return runs

    def list_owners(self, runs):
        """The run of the first class that holds each list (the first run when none does)."""
        owner = {}
        for k, names in enumerate(runs):
            for name in names:
                for m in self.s.classes[name].members:
                    if m.kind in ('enumcol', 'clscol'):
                        owner.setdefault(self.col_class(m), k)
        return {col: owner.get(col, 0) for col in list(self.s.enumcols) + list(self.s.classcols)}

    def classes_source(self, names, lists):
        """Classes and lists of one run; a list's template code is compiled where its vtable is."""
        s = self.s
        o = ['// Generated by tools/bindgen from the schema table; do not edit.',
             '#include "%s_BindingPrivate.h"' % self.ns, '', 'namespace %s {' % self.ns, '']
        for col in lists:
            if col in s.enumcols:
                enum = s.enumcols[col][1]
                o += ['%s::%s(const std::wstring& elementName, const std::wstring& namespaceUri, std::int32_t minOccurs, '
                      'std::int32_t maxOccurs)' % (col, col),
                      '    : CXmlEnumCollection<CEnumerations::%s>(elementName, namespaceUri, minOccurs, maxOccurs, '
                      '&CEnumerations::%sToString, &CEnumerations::%sFromString)' % (enum, enum, enum),
                      '{', '}', '', '%s::~%s() = default;' % (col, col), '']
            else:
                item = s.classcols[col][1]
                o += ['%s::%s(const std::wstring& elementName, const std::wstring& namespaceUri, std::int32_t minOccurs, '
                      'std::int32_t maxOccurs)' % (col, col),
                      '    : CXmlClassCollectionT<%s, %s::CXmlCollectionCommonBase>(elementName, namespaceUri, minOccurs, '
                      'maxOccurs, &Factory, CClassFactory::ClsName_%s),' % (item, self.lib, item),
                      '      CInstanceMonitor(%s)' % wlit(col), '{', '}', '', '%s::~%s() = default;' % (col, col), '']
                o += self.group_col_impl(col, item)
        for name in names:
            o += self.class_impl(s.classes[name])
        o.append('} // namespace %s' % self.ns)
        return '\n'.join(o) + '\n'

    def binding_source(self):
        s = self.s
        o = ['// Generated by tools/bindgen from the schema table; do not edit.',
             '#include "%s_BindingPrivate.h"' % self.ns, '']
        o += ['namespace %s {' % self.ns, '', 'std::wstring NamespaceUri()', '{',
              '    return %s;' % wlit(s.uri), '}', '']
        o += self.factory_impl()
        if self.merged and self.uses_integer():
            o += self.bigint_impl()
        o.append('} // namespace %s' % self.ns)
        if not self.merged:
            o += ['', 'namespace %s {' % self.lib, '']
            if self.uses_integer():
                o += self.bigint_impl()
            o += self.doc_factory_impl(self.lib, own_create=True)
            o += ['} // namespace %s' % self.lib]
        return '\n'.join(o) + '\n'

    # ------------------------------------------------------------ integers of any size

    def bigint_decl(self):
        return ['// An XML Schema integer of any size, held as its canonical decimal text (no leading zeros,',
                '// "-" for negative values, "0" for zero).',
                'class CBigInteger {', 'public:', '    CBigInteger() = default;',
                '    explicit CBigInteger(std::int64_t value);',
                '    // The lexical form: an optional sign and at least one digit, nothing else (apply the',
                '    // whitespace rule first). Throws LtXmlLib20::CLtInvalidValueException naming the text.',
                '    static CBigInteger Parse(const std::wstring& text);',
                '    const std::wstring& ToString() const { return m_text; }',
                '    // False (out untouched) when the value does not fit 64 bits.',
                '    bool ToInt64(std::int64_t& out) const;',
                '    bool operator==(const CBigInteger& rhs) const { return m_text == rhs.m_text; }',
                '    bool operator!=(const CBigInteger& rhs) const { return m_text != rhs.m_text; }', '',
                'private:', '    std::wstring m_text { L"0" };', '};', '']

    def bigint_impl(self):
        return ['CBigInteger::CBigInteger(std::int64_t value) : m_text(std::to_wstring(value))', '{', '}', '',
                'CBigInteger CBigInteger::Parse(const std::wstring& text)', '{',
                '    std::size_t i = 0;', '    bool negative = false;',
                '    if (i < text.size() && (text[i] == L\'+\' || text[i] == L\'-\')) {',
                '        negative = text[i] == L\'-\';', '        ++i;', '    }',
                '    if (i == text.size())',
                '        throw CLtInvalidValueException(FormatString(L"The value [%s] is not a valid integer", '
                'text.c_str()));',
                '    for (std::size_t k = i; k < text.size(); ++k) {',
                '        if (text[k] < L\'0\' || text[k] > L\'9\')',
                '            throw CLtInvalidValueException(FormatString(L"The value [%s] is not a valid integer", '
                'text.c_str()));', '    }',
                '    while (i + 1 < text.size() && text[i] == L\'0\')', '        ++i;',
                '    CBigInteger result;', '    result.m_text = text.substr(i);',
                '    if (negative && result.m_text != L"0")', '        result.m_text.insert(0, 1, L\'-\');',
                '    return result;', '}', '',
                'bool CBigInteger::ToInt64(std::int64_t& out) const', '{',
                '    const bool negative = m_text[0] == L\'-\';',
                '    // The magnitude of the smallest value, whose negation does not fit.',
                '    std::uint64_t limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;',
                '    std::uint64_t magnitude = 0;',
                '    for (std::size_t k = negative ? 1 : 0; k < m_text.size(); ++k) {',
                '        const std::uint64_t digit = static_cast<std::uint64_t>(m_text[k] - L\'0\');',
                '        if (magnitude > (limit - digit) / 10)', '            return false;',
                '        magnitude = magnitude * 10 + digit;', '    }',
                '    out = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);',
                '    return true;', '}', '']

    def class_impl(self, c):
        n = c.cname
        members = c.members
        o = ['std::atomic<CParentElementInfo*> %s::ms_pParentElementInfo { nullptr };' % n,
             'std::atomic<CElementInfo**> %s::ms_ppElementInfo { nullptr };' % n,
             'std::atomic<CAttributeInfo**> %s::ms_ppAttributeInfo { nullptr };' % n, '',
             '%s::%s(const std::wstring& elementName) : CInstanceMonitor(%s)' % (n, n, wlit(n)), '{',
             '    SetElementName(elementName);', '    try {', '        Init();', '    } catch (...) {',
             '        ReleaseChildren();', '        throw;', '    }', '}', '',
             '%s::%s(const %s& rhs)' % (n, n, n),
             '    : %s::CXmlCommonBase(rhs)%s, CInstanceMonitor(rhs)'
             % (self.lib, ', %s(rhs)' % c.interface if c.interface else '')]
        copies = []
        for m in members:
            if m.kind in ('cls', 'enumcol', 'clscol', 'primcol'):
                copies.append('    %s = rhs.%s;' % (m.field, m.field))
                copies.append('    if (%s)' % m.field)
                copies.append('        %s->AddRef();' % m.field)
            else:
                if self.optional_value(m):
                    copies.append('    m_bValid%s = rhs.m_bValid%s;' % (m.acc, m.acc))
                copies.append('    %s = rhs.%s;' % (m.field, m.field))
        if c.elementless:
            copies.append('    m_ChoiceSelectedElement = rhs.m_ChoiceSelectedElement;')
        o += ['{'] + copies + ['}', '']
        o += ['%s& %s::operator=(const %s& rhs)' % (n, n, n), '{', '    if (this == &rhs)', '        return *this;',
              '    CXmlCommonBase::operator=(rhs);', '    CInstanceMonitor::operator=(rhs);']
        for m in members:
            if m.kind in ('cls', 'enumcol', 'clscol', 'primcol'):
                o += ['    if (rhs.%s)' % m.field, '        rhs.%s->AddRef();' % m.field,
                      '    if (%s)' % m.field, '        %s->Release();' % m.field,
                      '    %s = rhs.%s;' % (m.field, m.field)]
            else:
                if self.optional_value(m):
                    o.append('    m_bValid%s = rhs.m_bValid%s;' % (m.acc, m.acc))
                o.append('    %s = rhs.%s;' % (m.field, m.field))
        if c.elementless:
            o.append('    m_ChoiceSelectedElement = rhs.m_ChoiceSelectedElement;')
        o += ['    return *this;', '}', '']
        o += ['%s::~%s()' % (n, n), '{', '    ReleaseChildren();', '}', '',
              'void %s::ReleaseChildren()' % n, '{', '    Cleanup();']
        for m in members:
            if m.kind == 'cls':
                o += ['    if (%s)' % m.field, '        %s->Release();' % m.field, '    %s = nullptr;' % m.field]
        o += ['}', '', 'void %s::Cleanup()' % n, '{']
        for m in members:
            if m.kind in ('enumcol', 'clscol', 'primcol'):
                o += ['    if (%s)' % m.field, '        %s->Release();' % m.field, '    %s = nullptr;' % m.field]
        o += ['}', '']
        o += ['CSmartPtr<%s> %s::CreateInstance(const std::wstring& elementName)' % (n, n), '{',
              '    return CSmartPtr<%s>(new %s(elementName));' % (n, n), '}', '']
        o += self.init_impl(c)
        o += self.clone_impl(c)
        o += ['CXmlObjectBase* %s::GetBase()' % n, '{', '    return this;', '}', '',
              'std::wstring %s::GetNamespace() const' % n, '{', '    return NamespaceUri();', '}', '',
              'std::wstring %s::GetTargetNamespace() const' % n, '{', '    return NamespaceUri();', '}', '',
              'void %s::OnEvent(CXmlObjectBase*, IEventSink::MsgType, void*)' % n, '{', '}', '',
              'void %s::CleanMetaData()' % n, '{',
              '    CXmlGeneratedClass::CleanMetaData(ms_pParentElementInfo, ms_ppElementInfo, ms_ppAttributeInfo);',
              '}', '']
        for m in members:
            o += self.accessor_impl(c, m)
        if c.elementless:
            o += self.group_impl(c)
        o += self.access_property_impl(c)
        o += self.descriptor_impl(c)
        return o

    def init_impl(self, c):
        n = c.cname
        o = ['void %s::Init()' % n, '{', '    Cleanup();']
        if c.elementless:
            o.append('    m_ChoiceSelectedElement.clear();')
        for m in c.members:
            if m.kind == 'enumcol':
                cid = self.s.enumcols['C%sCol' % m.type][0]
                o += ['    TakeList(%s, CClassFactory::CreateEnumCollection(CClassFactory::ClsName_C%sCol, %s, %s, %d, '
                      '%d));' % (m.field, m.type, wlit(m.name), self.child_ns, m.min, m.max)]
            elif m.kind == 'clscol':
                o += ['    TakeList(%s, CClassFactory::CreateClassCollection(CClassFactory::ClsName_%s, %s, %s, %d, '
                      '%d));' % (m.field, m.type, wlit(m.name), self.child_ns, m.min, m.max)]
            elif m.kind == 'primcol':
                o += ['    %s = new %s(%s, %s, %d, %d, CPrimitiveRestrictions(), %s, kNoText);'
                      % (m.field, PRIMCOL[m.type], wlit(m.name), self.child_ns, m.min, m.max, WS[m.ws]),
                      '    %s->AddRef();' % m.field]
        for m in c.members:
            if m.kind == 'cls' and m.mandatory:
                o += ['    CreateChild(%s, CClassFactory::ClsName_%s, %s);' % (m.field, m.type, wlit(m.name))]
        for m in c.members:
            if m.kind == 'cls' and not m.mandatory:
                o += ['    if (%s)' % m.field, '        %s->Release();' % m.field, '    %s = nullptr;' % m.field]
        for m in c.members:
            if not self.is_value(m):
                continue
            if self.is_enum(m):
                value = 'CEnumerations::%sFromString(%s)' % (m.type, wlit(m.default)) if m.default is not None \
                    else 'static_cast<CEnumerations::%s>(0)' % m.type
            else:
                value = default_value(m) if m.default is not None else START[m.type]
            o.append('    %s = %s;' % (m.field, value))
            if self.optional_value(m):
                present = m.kind == 'attr' and m.default is not None
                o.append('    m_bValid%s = %s;' % (m.acc, 'true' if present else 'false'))
        o += ['}', '']
        return o

    def clone_impl(self, c):
        n = c.cname
        o = ['CSmartPtr<%s> %s::Clone() const' % (self.clone_type(c), n), '{',
             '    CSmartPtr<%s> copy = CreateInstance(GetElementName());' % n]
        for m in c.members:
            if m.kind == 'cls':
                o.append('    CloneChild(copy->%s, static_cast<const %s*>(%s));' % (m.field, m.type, m.field))
            elif m.kind in ('enumcol', 'primcol'):
                o += ['    for (int i = 0; i < %s->GetCount(); ++i)' % m.field,
                      '        copy->%s->Add(%s->Item(i));' % (m.field, m.field)]
            elif m.kind == 'clscol':
                item = self.s.classes[self.s.classcols[m.type][1]]
                conv = '.DynamicCast<%s>()' % item.cname if item.interface else ''
                o += ['    for (int i = 0; i < %s->GetCount(); ++i) {' % m.field,
                      '        CSmartPtr<%s> item = %s->Item(i)->Clone()%s;' % (item.cname, m.field, conv),
                      '        copy->%s->Add(item.Ptr());' % m.field, '    }']
            else:
                if self.optional_value(m):
                    o.append('    copy->m_bValid%s = m_bValid%s;' % (m.acc, m.acc))
                o.append('    copy->%s = %s;' % (m.field, m.field))
        if c.elementless:
            o.append('    copy->m_ChoiceSelectedElement = m_ChoiceSelectedElement;')
        o += ['    return CSmartPtr<%s>(copy.Ptr());' % self.clone_type(c), '}', '']
        return o

    def accessor_impl(self, c, m):
        n, a = c.cname, m.acc
        if m.kind == 'cls':
            o = ['CSmartPtr<%s> %s::Get%s() const' % (m.type, n, a), '{',
                 '    return CSmartPtr<%s>(%s);' % (m.type, m.field), '}', '',
                 'void %s::Set%s(%s* value)' % (n, a, m.type), '{']
            if not c.elementless:
                return o + ['    SetChild(this, %s, value, %s, %s);' % (m.field, wlit(m.name),
                                                                        'true' if m.mandatory else 'false'), '}', '']
            if m.mandatory:
                o.append('    Throw_IfPropertyIsNull(this, value, %s);' % wlit(m.name))
            if c.elementless:
                # One choice at a time: setting one releases the others.
                o += ['    if (value) {', '        value->SetElementName(%s);' % wlit(m.name), '        value->AddRef();',
                      '    }']
                for alt in c.members:
                    o += ['    if (%s)' % alt.field, '        %s->Release();' % alt.field, '    %s = nullptr;' % alt.field]
                o += ['    %s = value;' % m.field,
                      '    m_ChoiceSelectedElement = value ? std::wstring(%s) : std::wstring();' % wlit(m.name), '}', '']
                return o
        if m.kind in ('enumcol', 'clscol', 'primcol'):
            col = self.col_class(m)
            return ['CSmartPtr<%s> %s::Get%s() const' % (col, n, a), '{',
                    '    return CSmartPtr<%s>(%s);' % (col, m.field), '}', '']
        t = self.value_type(m)
        arg = 'const %s&' % t if t == 'std::wstring' or m.type == 'integer' else t
        o = ['%s %s::Get%s() const' % (t, n, a), '{']
        if self.optional_value(m):
            if self.is_enum(m):
                msg = 'Get%s is not valid. Call SetValid%s(true), or Set%s(..) first' % (a, a, a)
            else:
                msg = 'The Property Get%s is not valid. Set%s must be called first' % (a, a)
            o += ['    if (!m_bValid%s)' % a, '        throw CLtInvalidStateException(%s);' % wlit(msg)]
        o += ['    return %s;' % m.field, '}', '', 'void %s::Set%s(%s value)' % (n, a, arg), '{']
        if m.type == 'string' and m.ws == 'preserve':
            o.append('    %s = PreserveText(value);' % m.field)
        elif m.type == 'string':
            o.append('    %s = CWhitespaceUtils::ApplyRule(value, %s);' % (m.field, WS[m.ws]))
        else:
            o.append('    %s = value;' % m.field)
        if self.optional_value(m):
            o.append('    m_bValid%s = true;' % a)
        o += ['}', '']
        if self.optional_value(m):
            if self.is_enum(m):
                reset = 'CEnumerations::%sFromString(%s)' % (m.type, wlit(m.default)) if m.default is not None \
                    else 'static_cast<CEnumerations::%s>(0)' % m.type
            else:
                reset = default_value(m) if m.default is not None else START[m.type]
            o += ['bool %s::IsValid%s() const' % (n, a), '{', '    return m_bValid%s;' % a, '}', '',
                  'void %s::SetValid%s(bool valid)' % (n, a), '{', '    if (valid == m_bValid%s)' % a,
                  '        return;', '    %s = %s;' % (m.field, reset), '    m_bValid%s = valid;' % a, '}', '']
        return o

    def group_impl(self, c):
        """Choice name, reading and writing of an item without an element of its own."""
        n = c.cname
        o = ['std::wstring %s::GetChoiceSelectedElement() const' % n, '{', '    return m_ChoiceSelectedElement;', '}', '',
             'bool %s::FromXmlGroupElement(const CXmlElement& element, const CSerializationContext& context)' % n, '{',
             '    if (element.GetNamespaceUri() != %s)' % self.child_ns, '        return false;',
             '    const std::wstring& name = element.GetLocalName();']
        for m in c.members:
            o += ['    if (name == %s) {' % wlit(m.name),
                  '        CSmartPtr<CXmlObjectBase> child = CClassFactory::CreateClass(CClassFactory::ClsName_%s, name);'
                  % m.type,
                  '        %s* typed = dynamic_cast<%s*>(child.Ptr());' % (m.type, m.type), '        if (!typed)',
                  '            throw CLtException(L"The class factory created a child of the wrong class");',
                  '        typed->FromXmlElement(element, context);', '        Set%s(typed);' % m.acc,
                  '        return true;', '    }']
        o += ['    return false;', '}', '',
              'void %s::ToXmlGroup(CXmlWriter& writer, const CSerializationContext& context) const' % n, '{']
        for m in c.members:
            o += ['    if (%s) {' % m.field,
                  '        CGroupChildWriter(%s, %s).Write(*%s, writer, context);' % (wlit(m.name), self.child_ns, m.field),
                  '        return;', '    }']
        o += ['    throw CLtValidationException(%s);' % wlit('No element of the item [%s] is chosen' % c.xml_name),
              '}', '']
        return o

    def group_col_impl(self, col, item):
        if not self.s.classes[item].elementless:
            return []
        names = ' || '.join('name == %s' % wlit(m.name) for m in self.s.classes[item].members)
        takes = ['    if (element.GetNamespaceUri() != %s)' % self.child_ns, '        return false;',
                 '    const std::wstring& name = element.GetLocalName();', '    return %s;' % names] if names \
            else ['    (void)element;', '    return false;']
        return ['bool %s::TakesElement(const CXmlElement& element) const' % col, '{'] + takes + ['}', '',
                '// Each item takes the next element when it names one of its choices; the run ends at the first',
                '// element that no item takes.',
                'const CXmlElement* %s::FromXml_Int(const CXmlElement*, const CXmlElement* element, '
                'const CSerializationContext& context, bool)' % col, '{', '    while (element) {',
                '        CSmartPtr<%s> item = CreateItem(GetElementName());' % item,
                '        if (!item->FromXmlGroupElement(*element, context))', '            break;',
                '        AppendNode(item.Ptr());', '        element = element->GetNextSiblingElement();', '    }',
                '    return element;', '}', '',
                'void %s::ToXml_Int(CXmlWriter& writer, bool, const std::wstring&, const std::wstring&, '
                'const CSerializationContext& context, bool) const' % col, '{', '    ValidateCount(context);',
                '    for (int i = 0; i < GetCount(); ++i)', '        Item(i)->ToXmlGroup(writer, context);', '}', '']

    def group_writer_impl(self):
        return ['// Writes one child under the element name of its choice, as the runtime writes a list item.',
                'class CGroupChildWriter final : public CXmlCollectionBase {', 'public:',
                '    CGroupChildWriter(const std::wstring& elementName, const std::wstring& namespaceUri)',
                '        : CXmlCollectionBase(elementName, namespaceUri, 1, 1)', '    {', '    }',
                '    ~CGroupChildWriter() override = default;', '',
                '    void Write(const CXmlObjectBase& child, CXmlWriter& writer, const CSerializationContext& context) '
                'const', '    {', '        WriteItem(child, writer, context);', '    }',
                '    int GetCount() const override { return 1; }', '    void Clear() override {}',
                '    void Remove(int) override {}', '', 'protected:',
                '    void ToXml_Int(CXmlWriter&, bool, const std::wstring&, const std::wstring&, '
                'const CSerializationContext&, bool) const override', '    {', '    }',
                '    const CXmlElement* FromXml_Int(const CXmlElement*, const CXmlElement* element, '
                'const CSerializationContext&, bool) override', '    {', '        return element;', '    }', '};', '']

    def access_property_impl(self, c):
        o = ['void %s::AccessProperty(int propertyIndex, bool get, LtVariant& value)' % c.cname, '{',
             '    switch (propertyIndex) {']
        for m in c.members:
            a = m.acc
            o.append('    case %d:' % m.index)
            if m.kind == 'cls':
                o += ['        if (get)', '            value.SetXmlObject(%s);' % m.field, '        else',
                      '            Set%s(dynamic_cast<%s*>(value.GetXmlObject()));' % (a, m.type), '        return;']
            elif m.kind in ('enumcol', 'clscol', 'primcol'):
                o += ['        if (!get)', '            throw CLtException(L"Collections can not be set");',
                      '        value.SetXmlCollection(%s);' % m.field, '        return;']
            else:
                if self.is_enum(m):
                    vset, vget = 'SetI4(static_cast<std::int32_t>(%s))' % m.field, \
                        'static_cast<CEnumerations::%s>(value.GetI4())' % m.type
                elif m.type == 'integer':
                    vset, vget = 'SetString(%s.ToString())' % m.field, 'CBigInteger::Parse(value.GetString())'
                else:
                    vset, vget = '%s(%s)' % (VSET[m.type], m.field), 'value.%s()' % VGET[m.type]
                if self.optional_value(m):
                    o += ['        if (get) {', '            if (m_bValid%s)' % a, '                value.%s;' % vset,
                          '            else', '                value.SetInvalid();', '        } else if (value.IsValid()) {',
                          '            Set%s(%s);' % (a, vget), '        } else {', '            SetValid%s(false);' % a,
                          '        }', '        return;']
                else:
                    o += ['        if (get)', '            value.%s;' % vset, '        else',
                          '            Set%s(%s);' % (a, vget), '        return;']
        o += ['    default:', '        break;', '    }', '    throw CLtException(L"Unknown Property Index");', '}', '']
        return o

    def descriptor_impl(self, c):
        n = c.cname
        s = self.s
        text = [m for m in c.members if m.kind == 'text']
        if text:
            t = text[0]
            text_args = '0, %s, %s, %s' % (ITEM.get(t.type, 'ItemType_string'), WS[t.ws],
                                           wlit(t.default) if t.default is not None else 'kNoText')
        else:
            text_args = '-1, ItemType_none, WhitespaceRule_None, kNoText'
        group = 1 if c.group == 'choice' else 0
        o = ['const CParentElementInfo* %s::GetClassInfoW() const' % n, '{',
             '    return BuildOnce(ms_pParentElementInfo, [] {',
             '        return new CParentElementInfo(%d, 0, %s, NamespaceUri().c_str(), true, %s, %s, %s);'
             % (group, wlit(c.xml_name), 'true' if c.form == 'type' else 'false', text_args,
                'true' if c.interface else 'false'),
             '    });', '}', '']
        elements = [m for m in c.members if m.kind not in ('attr', 'text')]
        attrs = [m for m in c.members if m.kind == 'attr']
        ns = 'cns.c_str()'
        o += ['CElementInfo** %s::GetClassElementInfo() const' % n, '{',
              '    return BuildOnce(ms_ppElementInfo, [] {', '        const std::wstring cns = %s;' % self.child_ns,
              '        CElementInfo** infos = new CElementInfo*[%d];' % (len(elements) + 1)]
        for i, m in enumerate(elements):
            o.append('        infos[%d] = %s;' % (i, self.element_info(m, ns)))
        o += ['        infos[%d] = nullptr;' % len(elements), '        return infos;', '    });', '}', '',
              'CAttributeInfo** %s::GetClassAttributeInfo() const' % n, '{',
              '    return BuildOnce(ms_ppAttributeInfo, [] {',
              '        CAttributeInfo** infos = new CAttributeInfo*[%d];' % (len(attrs) + 1)]
        for i, m in enumerate(attrs):
            opt = 'false' if m.mandatory else 'true'
            dflt = wlit(m.default) if m.default is not None else 'kNoText'
            if m.is_enum_attr:
                o.append('        infos[%d] = new CAttributeInfoEnum(%s, L"", %d, %s, &%sToText, &%sFromText, %s);'
                         % (i, wlit(m.name), m.index, opt, m.type, m.type, dflt))
            else:
                o.append('        infos[%d] = new CAttributeInfoPrimitive(%s, L"", %d, %s, %s, %s, '
                         'CPrimitiveRestrictions(), %s);' % (i, wlit(m.name), m.index, opt, ITEM[m.type], WS[m.ws], dflt))
        o += ['        infos[%d] = nullptr;' % len(attrs), '        return infos;', '    });', '}', '']
        return o

    def element_info(self, m, ns):
        name = wlit(m.name)
        dflt = wlit(m.default) if m.default is not None else 'kNoText'
        if m.kind == 'prim':
            kind = 'CElementInfoSeqPrimMnd' if m.mandatory else 'CElementInfoSeqPrimOpt'
            return 'new %s(%s, %s, %d, false, %s, kNoText, %s, CPrimitiveRestrictions(), %s)' % (
                kind, name, ns, m.index, ITEM[m.type], WS[m.ws], dflt)
        if m.kind == 'enum':
            kind = 'CElementInfoSeqEnumMnd' if m.mandatory else 'CElementInfoSeqEnumOpt'
            return 'new %s(%s, %s, %d, false, &%sToText, &%sFromText, %s)' % (
                kind, name, ns, m.index, m.type, m.type, dflt)
        if m.kind == 'cls':
            child = self.s.classes[m.type]
            tf = ', &%sTypeFactory' % child.interface if child.interface else ''
            if m.mandatory:
                return 'new CElementInfoSeqClsMnd(%s, %s, %d, 0, &Factory, CClassFactory::ClsName_%s, true%s)' % (
                    name, ns, m.index, m.type, tf)
            return 'new CElementInfoSeqClsOpt(%s, %s, %d, 0, &Factory, CClassFactory::ClsName_%s%s)' % (
                name, ns, m.index, m.type, tf)
        if m.kind == 'enumcol':
            return 'new CElementInfoSeqEnumCol(%s, %s, %d)' % (name, ns, m.index)
        if m.kind == 'primcol':
            return 'new CElementInfoSeqPrimCol(%s, %s, %d)' % (name, ns, m.index)
        return 'new CElementInfoSeqClsCol(%s, %s, %d, 0)' % (name, ns, m.index)

    # ------------------------------------------------------------ factories

    def factory_impl(self):
        s = self.s
        ns = self.ns
        o = ['CSmartPtr<CXmlObjectBase> CClassFactory::CreateClass(%s_Classes id, const std::wstring& elementName)' % ns,
             '{', '    switch (id) {', '    case ClsName_NONE:', '        throw CLtException(L"Invalid Class (NONE)");']
        for name in s.class_order:
            o += ['    case ClsName_%s:' % name, '        return CSmartPtr<CXmlObjectBase>(new %s(elementName));' % name]
        o += ['    default:', '        break;', '    }', '    throw CLtException(L"Unknown Class id");', '}', '']
        for fn, cols in (('CreateEnumCollection', s.enumcols), ('CreateClassCollection', s.classcols)):
            # A schema without lists of this kind uses no argument but the id.
            params = ('const std::wstring& elementName, const std::wstring& namespaceUri, std::int32_t minOccurs, '
                      'std::int32_t maxOccurs') if cols else \
                'const std::wstring&, const std::wstring&, std::int32_t, std::int32_t'
            o += ['CSmartPtr<CXmlCollectionBase> CClassFactory::%s(%s_Classes id, %s)' % (fn, ns, params), '{',
                  '    switch (id) {', '    case ClsName_NONE:', '        throw CLtException(L"Invalid Class (NONE)");']
            for col in cols:
                o += ['    case ClsName_%s:' % col,
                      '        return CSmartPtr<CXmlCollectionBase>(new %s(elementName, namespaceUri, minOccurs, '
                      'maxOccurs));' % col]
            o += ['    default:', '        break;', '    }', '    throw CLtException(L"Unknown Collection Class id");',
                  '}', '']
        for iface in s.interfaces:
            default = s.interface_create.get(iface)
            if default:
                # An element that names no type gives the interface's default class.
                none = 'CSmartPtr<CXmlObjectBase>(new %s(%s))' % (default, wlit(s.classes[default].xml_name))
            else:
                none = 'CSmartPtr<CXmlObjectBase>()'
            o += ['CSmartPtr<CXmlObjectBase> CClassFactory::%sCreateObject(const CXmlElement& element)'
                  % self.create_object_name(iface), '{',
                  '    const std::wstring type = GetElementType(element);',
                  '    if (type.empty())', '        return %s;' % none]
            for name, impl in s.abstract_classes.items():
                if impl == iface:
                    o += ['    if (CSmartPtr<CXmlObjectBase> object = %sCreateObject(element))' % name,
                          '        return object;']
            o += ['    if (GetElementTypeNamespaceUri(element) != NamespaceUri())',
                  '        return CSmartPtr<CXmlObjectBase>();']
            for name in s.class_order:
                c = s.classes[name]
                if c.interface == iface:
                    o += ['    if (type == %s)' % wlit(c.xml_name),
                          '        return CSmartPtr<CXmlObjectBase>(new %s(type));' % name]
            o += ['    return CSmartPtr<CXmlObjectBase>();', '}', '']
        for name in s.abstract_classes:
            o += ['// No class of the schema derives from %s.' % name,
                  'CSmartPtr<CXmlObjectBase> CClassFactory::%sCreateObject(const CXmlElement&)' % name, '{',
                  '    return CSmartPtr<CXmlObjectBase>();', '}', '']
        o += ['void CClassFactory::CleanMetaData()', '{']
        for cid, name in sorted((s.classes[n].id, n) for n in s.class_order):
            o.append('    %s::CleanMetaData();' % name)
        o += ['}', '']
        if self.merged:
            o += self.doc_factory_impl(ns, own_create=False)
        else:
            o += ['namespace {', 'struct CMetaDataCleaner {', '    ~CMetaDataCleaner()', '    {',
                  '        %s::CClassFactory::CleanMetaData();' % self.lib, '        CClassFactory::CleanMetaData();',
                  '    }', '} s_metaDataCleaner;', '} // namespace', '']
        return o

    def doc_factory_impl(self, ns, own_create):
        s = self.s
        cls = '%s::CClassFactory' % self.ns
        o = []
        if own_create:
            o += ['CSmartPtr<CXmlObjectBase> CClassFactory::CreateClass(%s_Classes id, const std::wstring&)' % ns, '{',
                  '    if (id == ClsName_NONE)', '        throw CLtException(L"Invalid Class (NONE)");',
                  '    throw CLtException(L"Unknown Class id");', '}', '']
            for fn in ('CreateEnumCollection', 'CreateClassCollection'):
                o += ['CSmartPtr<CXmlCollectionBase> CClassFactory::%s(%s_Classes id, const std::wstring&, '
                      'const std::wstring&, std::int32_t, std::int32_t)' % (fn, ns), '{',
                      '    if (id == ClsName_NONE)', '        throw CLtException(L"Invalid Class (NONE)");',
                      '    throw CLtException(L"Unknown Collection Class id");', '}', '']
            o += ['void CClassFactory::CleanMetaData()', '{', '}', '']
        else:
            o += ['namespace {', 'struct CMetaDataCleaner {', '    ~CMetaDataCleaner() { CClassFactory::CleanMetaData(); }',
                  '} s_metaDataCleaner;', '} // namespace', '']
        o += ['CSmartPtr<CXmlObjectBase> CClassFactory::FromXmlElement(const CXmlElement& element, '
              'const CSerializationContext& context)', '{',
              '    std::wstring name = GetElementType(element);', '    std::wstring uri;', '    if (name.empty()) {',
              '        name = element.GetLocalName();', '        uri = element.GetNamespaceUri();', '    } else {',
              '        uri = GetElementTypeNamespaceUri(element);', '    }', '    if (name.empty())',
              '        throw CLtInvalidStateException(L"The element to load has no name");',
              '    CSmartPtr<CXmlObjectBase> object;', '    if (uri == %s::NamespaceUri()) {' % self.ns]
        first = True
        for cid, name in sorted((s.classes[n].id, n) for n in s.class_order):
            c = s.classes[name]
            o += ['        %sif (name == %s)' % ('' if first else 'else ', wlit(c.xml_name)),
                  '            object = %s::CreateClass(%s::ClsName_%s, name);' % (cls, cls, name)]
            first = False
        o += ['    }', '    if (!object)',
              '        throw CLtException(FormatString(L"Failed load the element %s:%s. No appropriate class exists '
              'to load the data into. Ensure that the XML document complies with the schema.", '
              'element.GetLocalName().c_str(), element.GetNamespaceUri().c_str()));',
              '    object->FromXmlElement(element, context);', '    return object;', '}', '',
              'CSmartPtr<CXmlObjectBase> CClassFactory::FromXml(const std::wstring& xml, '
              'const CSerializationContext& context)', '{',
              '    std::unique_ptr<CXmlDocument> document = CXmlDocument::LoadXml(xml, context);',
              '    return FromXmlElement(*document->GetDocumentElement(), context);', '}', '',
              'CSmartPtr<CXmlObjectBase> CClassFactory::FromXmlFile(const std::wstring& path, '
              'const CSerializationContext& context)', '{',
              '    std::unique_ptr<CXmlDocument> document = CXmlDocument::LoadFile(path, context);',
              '    return FromXmlElement(*document->GetDocumentElement(), context);', '}', '',
              'CSmartPtr<CXmlObjectBase> CClassFactory::FromXmlStream(const CBinaryData& data, '
              'const CSerializationContext& context)', '{',
              '    std::unique_ptr<CXmlDocument> document = CXmlDocument::LoadBytes(data.GetData(), data.GetLength(), '
              'context);',
              '    return FromXmlElement(*document->GetDocumentElement(), context);', '}', '']
        return o


def write_if_changed(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                os.utime(path)
                return
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('--table', required=True)
    parser.add_argument('--namespace', required=True)
    parser.add_argument('--out', required=True)
    parser.add_argument('--parts', type=int, default=1, help='sources the classes are spread over')
    args = parser.parse_args()
    if args.parts < 1:
        print('bindgen: --parts must be at least 1', file=sys.stderr)
        return 1
    try:
        schema = parse_table(args.table)
    except TableError as e:
        print('bindgen: %s' % e, file=sys.stderr)
        return 1
    if schema.namespace != args.namespace:
        print('bindgen: the table is for namespace %s, not %s' % (schema.namespace, args.namespace), file=sys.stderr)
        return 1
    gen = Gen(schema)
    ns = schema.namespace
    write_if_changed(os.path.join(args.out, 'include', ns, 'CEnumerations.h'), gen.enumerations_header())
    write_if_changed(os.path.join(args.out, 'include', ns, 'Binding.h'), gen.binding_header())
    write_if_changed(os.path.join(args.out, 'src', ns + '_Enumerations.cpp'), gen.enumerations_source())
    write_if_changed(os.path.join(args.out, 'src', ns + '_BindingPrivate.h'), gen.private_header())
    write_if_changed(os.path.join(args.out, 'src', ns + '_Binding.cpp'), gen.binding_source())
    runs = gen.partition(args.parts)
    owners = gen.list_owners(runs)
    for k, names in enumerate(runs):
        lists = [col for col, owner in owners.items() if owner == k]
        write_if_changed(os.path.join(args.out, 'src', '%s_Classes%d.cpp' % (ns, k + 1)), gen.classes_source(names, lists))
    return 0


if __name__ == '__main__':
    sys.exit(main())
