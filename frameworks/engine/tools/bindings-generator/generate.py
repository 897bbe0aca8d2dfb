#!/usr/bin/env python3
"""Writes the Lua class bindings of one module from its binding tables.

Each data file describes a group of classes, one row per bound method (see
README.md). For every group the generator writes a header and a source with
one named C++ function per binding and one registration function per class;
for the module it writes the registration that opens the module and
registers every class (bases first), and a manifest that the conformance
tests walk.

    generate.py --module fw --out DIR data/*.txt
    generate.py --module fwexp --name fw_audioengine --out DIR audio/*.txt

Python 3 standard library only.
"""

import argparse
import os
import re
import sys


class DataError(Exception):
    pass


# ---- Vocabulary ------------------------------------------------------------
# Argument words: C++ local type, converter, the converter's out argument and
# the expression handed to the native call ({v} is the local).
ARGUMENTS = {
    "int": ("fw::luabind::Int", "luaval_to_int32", "&{v}.value", "{v}"),
    "unsigned int": ("unsigned int", "luaval_to_uint32", "&{v}", "{v}"),
    "unsigned short": ("unsigned short", "luaval_to_ushort", "&{v}", "{v}"),
    "unsigned char": ("uint16_t", "luaval_to_uint16", "&{v}", "fw::luabind::lowByte({v})"),
    "float": ("double", "luaval_to_number", "&{v}", "static_cast<float>({v})"),
    "double": ("double", "luaval_to_number", "&{v}", "{v}"),
    "long": ("long", "luaval_to_long", "&{v}", "{v}"),
    "ssize_t": ("ssize_t", "luaval_to_ssize", "&{v}", "{v}"),
    "bool": ("bool", "luaval_to_boolean", "&{v}", "{v}"),
    "string": ("fw::luabind::Str", "luaval_to_std_string", "&{v}", "{v}"),
    "Vec2": ("fw::Vec2", "luaval_to_vec2", "&{v}", "{v}"),
    "Vec3": ("fw::Vec3", "luaval_to_vec3", "&{v}", "{v}"),
    "Vec4": ("fw::Vec4", "luaval_to_vec4", "&{v}", "{v}"),
    "Size": ("fw::Size", "luaval_to_size", "&{v}", "{v}"),
    "Rect": ("fw::Rect", "luaval_to_rect", "&{v}", "{v}"),
    "Color3B": ("fw::Color3B", "luaval_to_color3b", "&{v}", "{v}"),
    "Color4B": ("fw::Color4B", "luaval_to_color4b", "&{v}", "{v}"),
    "Color4F": ("fw::Color4F", "luaval_to_color4f", "&{v}", "{v}"),
    "Mat4": ("fw::Mat4", "luaval_to_mat4", "&{v}", "{v}"),
    "AffineTransform": ("fw::AffineTransform", "luaval_to_affinetransform", "&{v}", "{v}"),
    "Quaternion": ("fw::Quaternion", "luaval_to_quaternion", "&{v}", "{v}"),
    "BlendFunc": ("fw::BlendFunc", "luaval_to_blendfunc", "&{v}", "{v}"),
    "FontDefinition": ("fw::FontDefinition", "luaval_to_fontdefinition", "&{v}", "{v}"),
    "TTFConfig": ("fw::TTFConfig", "luaval_to_ttfconfig", "&{v}", "{v}"),
    "Texture2D::TexParams": ("fw::Texture2D::TexParams", "luaval_to_texparams", "&{v}", "{v}"),
    "Value": ("fw::Value", "luaval_to_fwvalue", "&{v}", "{v}"),
    "ValueMap": ("fw::ValueMap", "luaval_to_fwvaluemap", "&{v}", "{v}"),
    "ValueVector": ("fw::ValueVector", "luaval_to_fwvaluevector", "&{v}", "{v}"),
    "ValueMapIntKey": ("fw::ValueMapIntKey", "luaval_to_fwvaluemapintkey", "&{v}", "{v}"),
    # {density, restitution, friction}; a table using it includes physics/PhysicsMaterial.h.
    "PhysicsMaterial": ("fw::PhysicsMaterial", "luaval_to_physics_material", "&{v}", "{v}"),
    # A navigation agent's parameter table, each absent key at its default; a
    # table using it includes navmesh/NavMeshAgentParameters.h.
    "NavMeshAgentParameters": ("fw::NavMeshAgentParameters", "luaval_to_navmeshagentparam", "&{v}", "{v}"),
    # A timeline animation's named range {name, startIndex, endIndex}; a table
    # using it includes editor-support/atelier/ActionTimeline/AnimationInfo.h.
    "AnimationInfo": ("atelier::timeline::AnimationInfo", "luaval_to_animationInfo", "&{v}", "{v}"),
    "string list": ("std::vector<std::string>", "luaval_to_std_vector_string", "&{v}", "{v}"),
    "int list": ("std::vector<int>", "luaval_to_std_vector_int", "&{v}", "{v}"),
    "float list": ("std::vector<float>", "luaval_to_std_vector_float", "&{v}", "{v}"),
    # A table of string keys to string values, handed on as an ordered map.
    "string map": (
        "std::unordered_map<std::string, std::string>",
        "luaval_to_std_map_string_string",
        "&{v}",
        "std::map<std::string, std::string>({v}.begin(), {v}.end())",
    ),
}

# Result words: the statement that pushes {e}, the native call's value.
NUMBER = "tolua_pushnumber(L, fw::luabind::number({e}));"
RESULTS = {
    "int": NUMBER,
    "unsigned int": NUMBER,
    "unsigned short": NUMBER,
    "unsigned char": NUMBER,
    "float": NUMBER,
    "double": NUMBER,
    "long": NUMBER,
    "ssize_t": NUMBER,
    "bool": "tolua_pushboolean(L, {e});",
    "string": "fw::luabind::pushString(L, {e});",
    "Vec2": "vec2_to_luaval(L, {e});",
    "Vec3": "vec3_to_luaval(L, {e});",
    "Vec4": "vec4_to_luaval(L, {e});",
    "Size": "size_to_luaval(L, {e});",
    "Rect": "rect_to_luaval(L, {e});",
    "Color3B": "color3b_to_luaval(L, {e});",
    "Color4B": "color4b_to_luaval(L, {e});",
    "Color4F": "color4f_to_luaval(L, {e});",
    "Mat4": "mat4_to_luaval(L, {e});",
    "AffineTransform": "affinetransform_to_luaval(L, {e});",
    "Quaternion": "quaternion_to_luaval(L, {e});",
    "BlendFunc": "blendfunc_to_luaval(L, {e});",
    "FontDefinition": "fontdefinition_to_luaval(L, {e});",
    "TTFConfig": "ttfconfig_to_luaval(L, {e});",
    "Value": "fwvalue_to_luaval(L, {e});",
    "ValueMap": "fwvaluemap_to_luaval(L, {e});",
    "ValueVector": "fwvaluevector_to_luaval(L, {e});",
    "ValueMapIntKey": "fwvaluemapintkey_to_luaval(L, {e});",
    "PhysicsMaterial": "physics_material_to_luaval(L, {e});",
    "AnimationInfo": "animationInfo_to_luaval(L, {e});",
    # A mesh's vertex attribute as {size, type, vertexAttrib, attribSizeBytes}.
    # Results only.
    "MeshVertexAttrib": "vertexattrib_to_luaval(L, {e});",
    # A contact's points record as {points=, normal=, POINT_MAX=}, from a
    # pointer to it: nil when the contact holds none. Results only.
    "PhysicsContactData": "physics_contactdata_to_luaval(L, {e});",
    # {startPosition = {x, y, z}, endPosition = {x, y, z}}; a table using it
    # includes navmesh/OffMeshLinkData.h.
    "OffMeshLinkData": "offmeshlinkdata_to_luaval(L, {e});",
    "string list": "std_vector_string_to_luaval(L, {e});",
    "float list": "std_vector_float_to_luaval(L, {e});",
    # Points as an array of {x, y}: a vector of them, or an object holding
    # them (nil when there is none). Results only.
    "Vec2 list": "fw::luabind::pushPointList(L, {e});",
    # A widget's image record as {type=, file=, plist=}; a table using it
    # includes scripting/lua-bindings/manual/ui/LuaUiConversions.h. Results only.
    "TextureResource": "textureresource_to_luaval(L, {e});",
    # The native method returns nothing: the value at index 1 is the result.
    "void": "{e};\n{i}lua_settop(L, 1);",
    # A result without a push: the top of the stack (the last argument) is.
    "nopush": "(void){e};",
    # A native value that has no Lua type (a handle of a library): nil.
    "nil": "(void){e};\n{i}lua_pushnil(L);",
}

OBJECT_WORD = re.compile(r"^([a-z][a-z0-9]*)\.([A-Za-z_]\w*)$")
VECTOR_WORD = re.compile(r"^Vector<\s*([a-z][a-z0-9]*\.[A-Za-z_]\w*)\s*>$")
# A map from names to objects (results only).
MAP_WORD = re.compile(r"^Map<\s*string\s*,\s*([a-z][a-z0-9]*\.[A-Za-z_]\w*)\s*>$")
IDENT = re.compile(r"^[A-Za-z_]\w*$")

# Endings of the wrong-count text, as the kit names them.
MEMBER_END = "fw::luabind::kMemberEnd"
STATIC_END = "fw::luabind::kStaticEnd"
STATIC_OVERLOAD_END = "fw::luabind::kStaticOverloadEnd"
ENDING_TEXT = {MEMBER_END: " \\n", STATIC_END: "\\n ", STATIC_OVERLOAD_END: ""}


# ---- Model -----------------------------------------------------------------


class Form:
    """One native signature: its words, how many are required, an optional
    native-call expression and an optional result word of its own."""

    def __init__(self, words, required, call, result=None):
        self.words = words
        self.required = required
        self.call = call
        self.result = result

    def counts(self):
        return range(self.required, len(self.words) + 1)


class Method:
    def __init__(self, where, lua_name, native, static, forms, result, options):
        self.where = where
        self.lua_name = lua_name
        self.native = native
        self.static = static
        self.forms = forms
        self.result = result
        self.call = options.get("call")
        self.fn = options.get("fn")
        self.pending = options.get("pending")
        self.guard = options.get("guard")
        self.keepalive = options.get("keepalive")
        self.nilwhen = options.get("nilwhen")
        # In a class of style=older, a failed conversion still raises.
        self.raise_ = "raise" in options
        self.constructor = lua_name == "new"
        # A constructor whose forms share argument counts: they are tried in
        # order as an overloaded member's are.
        self.overload = "overload" in options


class Klass:
    def __init__(self, where, name, base, ctype, group):
        self.where = where
        self.name = name
        self.base = base  # Lua type of the base, "" for none
        self.ctype = ctype
        self.group = group
        self.methods = []
        # Why the native class is not in this build (a table option); such a
        # class, like one listed only in the registration order, is
        # registered bare: no native type is named, every row is pending.
        self.absent = None
        self.bare = False
        # A C++ condition on $self that a member call must meet before it
        # reaches the native object (a singleton still being the current one).
        self.live = None
        # Why the class is registered outside the module's order (by a
        # hand-written registration that calls its lua_register_ function).
        self.outside = None
        # "older": the shape of the older hand-made bindings (README).
        self.style = ""

    @property
    def runtime_name(self):
        """The run-time type name as a C++ expression: typeid of the native
        class, or, for a bare class, the name the compiler will give it (the
        Itanium ABI's mangling of a class in a namespace)."""
        if not self.bare:
            return f"typeid({self.ctype}).name()"
        parts = self.ctype.split("::")
        return '"N' + "".join(f"{len(p)}{p}" for p in parts) + 'E"'

    @property
    def constructor(self):
        for m in self.methods:
            if m.constructor:
                return m
        return None


class Group:
    def __init__(self, path, module, prefix):
        self.path = path
        self.stem = os.path.splitext(os.path.basename(path))[0]
        self.module = module
        # The C++ names' part (lua_<prefix>_Class_method, register_all_<prefix>):
        # the Lua module's name unless one module is registered in parts.
        self.prefix = prefix
        self.namespace = module
        # A global module's classes are registered as globals: their Lua
        # type is the bare class name and no module table is opened.
        self.global_ = False
        self.includes = []
        self.opaque = set()
        self.types = {}
        self.classes = []
        # (name, base Lua type, where) of the module's registration order.
        self.order = []
        # The order's classes that no table binds, registered bare here.
        self.bare = []

    def lua_type(self, name):
        """The Lua type of a class of this module."""
        return name if self.global_ else f"{self.module}.{name}"

    def own_base(self, base):
        """The class name of a base that belongs to this module, else None."""
        if self.global_:
            return base if base and "." not in base else None
        prefix = self.module + "."
        return base[len(prefix) :] if base.startswith(prefix) else None


# ---- Parsing ---------------------------------------------------------------


def split_words(text, where):
    return [w.strip() for w in text.split(",") if w.strip()]


def parse_forms(text, where):
    """'(a, b [, c]) | (d)@expr' -> [Form]. Returns (forms, rest of text)."""
    forms = []
    pos = 0
    while True:
        while pos < len(text) and text[pos].isspace():
            pos += 1
        if pos >= len(text) or text[pos] != "(":
            raise DataError(f"{where}: expected '(' to open a form")
        close = text.find(")", pos)
        if close < 0:
            raise DataError(f"{where}: a form is not closed with ')'")
        inner = text[pos + 1 : close]
        if inner.count("[") > 1 or inner.count("]") > 1 or inner.count("[") != inner.count("]"):
            raise DataError(f"{where}: a form has at most one '[...]' tail of defaults")
        if "[" in inner:
            head, tail = inner.split("[", 1)
            if not tail.rstrip().endswith("]"):
                raise DataError(f"{where}: the '[...]' tail of defaults must end the form")
            required = split_words(head, where)
            optional = split_words(tail.rstrip()[:-1], where)
            if not optional:
                raise DataError(f"{where}: an empty '[...]' tail")
        else:
            required = split_words(inner, where)
            optional = []
        pos = close + 1
        call = None
        if pos < len(text) and text[pos] == "@":
            end = pos + 1
            depth = 0
            while end < len(text) and (depth > 0 or not text[end].isspace()):
                depth += {"(": 1, ")": -1}.get(text[end], 0)
                end += 1
            call = text[pos + 1 : end]
            if not call:
                raise DataError(f"{where}: '@' without a native call")
            pos = end
        while pos < len(text) and text[pos].isspace():
            pos += 1
        # '-> word' before a '|' is this form's own result; after the last
        # form it is the row's.
        result = None
        if text.startswith("->", pos):
            bar = text.find("|", pos)
            if bar >= 0 and FORM_RESULT.match(text[pos + 2 : bar].strip()):
                result = text[pos + 2 : bar].strip()
                pos = bar
        forms.append(Form(required + optional, len(required), call, result))
        if pos < len(text) and text[pos] == "|":
            pos += 1
            continue
        return forms, text[pos:]


FORM_RESULT = re.compile(r"^[A-Za-z_][\w.<> ]*$")
ROW_HEAD = re.compile(r"^([A-Za-z_]\w*)(?:=([A-Za-z_]\w*))?\s+(static\s+)?")
OPTIONS = ("call", "fn", "pending", "guard", "keepalive", "nilwhen", "raise", "overload")
# Options written without a value.
FLAGS = ("pending", "raise", "overload")


def parse_row(line, where):
    m = ROW_HEAD.match(line)
    if not m or "(" not in line:
        raise DataError(f"{where}: a method row is 'name[=native] [static] (words) -> result'")
    lua_name, native, static = m.group(1), m.group(2) or m.group(1), bool(m.group(3))
    forms, rest = parse_forms(line[m.end() :], where)
    # Whitespace separates tokens except inside quotes; the quotes stay (a
    # call expression may hold a string), only a pending note sheds them.
    if rest.count('"') % 2:
        raise DataError(f"{where}: a quote is not closed")
    tokens = re.findall(r'(?:[^\s"]+|"[^"]*")+', rest)
    result = None
    if tokens and tokens[0] == "->":
        words = []
        tokens = tokens[1:]
        while tokens and "=" not in tokens[0] and tokens[0] not in FLAGS:
            words.append(tokens.pop(0))
        result = " ".join(words)
        if not result:
            raise DataError(f"{where}: '->' without a result word")
    options = {}
    for token in tokens:
        key, _, value = token.partition("=")
        if key not in OPTIONS:
            raise DataError(f"{where}: unknown option '{token}' (known: {', '.join(OPTIONS)})")
        if key in ("raise", "overload"):
            if value:
                raise DataError(f"{where}: '{key}' takes no value")
            value = "yes"
        elif key == "pending":
            if len(value) >= 2 and value[0] == value[-1] == '"':
                value = value[1:-1]
            value = value or "not bound yet"
        elif key in ("guard", "nilwhen") and len(value) >= 2 and value[0] == value[-1] == '"':
            value = value[1:-1]
        if not value:
            raise DataError(f"{where}: option '{key}' needs a value")
        options[key] = value
    if lua_name == "new":
        if static or result is not None or native != "new":
            raise DataError(f"{where}: 'new' takes only its forms")
        counts = [c for f in forms for c in f.counts()]
        if len(counts) != len(set(counts)) and "overload" not in options:
            raise DataError(f"{where}: the constructor's forms must differ in their argument counts")
    elif result is None:
        raise DataError(f"{where}: '{lua_name}' has no '-> result'")
    if options.get("fn") and not IDENT.match(options["fn"]):
        raise DataError(f"{where}: fn= must be a C++ identifier")
    if "overload" in options and lua_name != "new":
        raise DataError(f"{where}: 'overload' is for constructors only")
    if options.get("guard") and lua_name == "new" and "overload" not in options:
        raise DataError(f"{where}: a constructor takes no guard= unless its forms are tried in order (overload)")
    if options.get("guard") and lua_name == "new" and "$self" in options["guard"]:
        raise DataError(f"{where}: a constructor's guard has no $self")
    if "keepalive" in options and (options["keepalive"] != "self" or static or lua_name == "new"):
        raise DataError(f"{where}: keepalive=self is for member rows only")
    if "nilwhen" in options and (lua_name == "new" or result in ("void", "nopush")):
        raise DataError(f"{where}: nilwhen= is for rows that push a result")
    if lua_name == "new" and any(f.result for f in forms):
        raise DataError(f"{where}: a constructor form has no result of its own")
    return Method(where, lua_name, native, static, forms, result, options)


def parse_class(rest, where, group):
    m = re.match(r'^([A-Za-z_]\w*)(?:\s*:\s*([\w.]+))?((?:\s+\w+=(?:"[^"]*"|[^\s"]+))*)\s*$', rest)
    if not m:
        raise DataError(
            f"{where}: a class line is 'class Name [: Base] [type=C++Type] [absent=\"why\"] [live=\"condition\"]'"
        )
    name, base = m.group(1), m.group(2) or ""
    opts = re.findall(r'(\w+)=("[^"]*"|[^\s"]+)', m.group(3))
    ctype = f"{group.namespace}::{name}"
    absent = None
    live = None
    outside = None
    style = ""
    for key, value in opts:
        if key == "type":
            ctype = value
        elif key == "absent":
            absent = value.strip('"') or "not in this build"
        elif key == "live":
            live = value.strip('"')
            if not live:
                raise DataError(f"{where}: live= needs a condition")
        elif key == "outside":
            outside = value.strip('"')
            if not outside:
                raise DataError(f"{where}: outside= needs the reason")
        elif key == "style":
            if value != "older":
                raise DataError(f"{where}: the only style is 'older'")
            style = value
        else:
            raise DataError(f"{where}: unknown class option '{key}={value}'")
    if base and "." not in base:
        base = group.lua_type(base)
    klass = Klass(where, name, base, ctype, group)
    klass.live = live
    klass.outside = outside
    klass.style = style
    if absent:
        klass.absent = absent
        klass.bare = True
    return klass


def parse_register(rest, where, group):
    """'Name [: Base]': one class of the module's registration order."""
    m = re.match(r"^([A-Za-z_]\w*)(?:\s*:\s*([\w.]+))?\s*$", rest)
    if not m:
        raise DataError(f"{where}: a registration line is 'register Name [: Base]'")
    name, base = m.group(1), m.group(2) or ""
    if base and "." not in base:
        base = group.lua_type(base)
    group.order.append((name, base, where))


def parse_file(path, module, prefix, global_=False):
    group = Group(path, module, prefix)
    group.global_ = global_
    klass = None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            where = f"{path}:{number}"
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            keyword, rest = (line.split(None, 1) + [""])[:2]
            if keyword == "include":
                group.includes.append(rest)
            elif keyword == "namespace":
                if group.classes:
                    raise DataError(f"{where}: 'namespace' goes before the classes")
                group.namespace = rest
            elif keyword == "opaque":
                group.opaque.update(rest.split())
            elif keyword == "type":
                word, _, ctype = rest.partition(" ")
                if not OBJECT_WORD.match(word) or not ctype.strip():
                    raise DataError(f"{where}: a type line is 'type module.Class C++Type'")
                group.types[word] = ctype.strip()
            elif keyword == "class":
                klass = parse_class(rest, where, group)
                group.classes.append(klass)
            elif keyword == "register":
                if group.classes:
                    raise DataError(f"{where}: the registration order and classes go in separate files")
                parse_register(rest, where, group)
            else:
                if klass is None:
                    raise DataError(f"{where}: a method row outside a class")
                method = parse_row(line, where)
                if any(m.lua_name == method.lua_name for m in klass.methods):
                    raise DataError(f"{where}: '{method.lua_name}' is listed twice in {klass.name}")
                if klass.absent and not method.pending:
                    raise DataError(f"{where}: {klass.name} is absent from this build: its rows are pending")
                klass.methods.append(method)
    return group


# ---- Resolution ------------------------------------------------------------


class Resolver:
    """Turns words into C++ for one group, knowing every module's namespace."""

    def __init__(self, group, namespaces, types):
        self.group = group
        self.namespaces = namespaces
        self.types = dict(types)
        self.types.update(group.types)

    def object_type(self, word, where):
        if word in self.types:
            return self.types[word]
        module, name = OBJECT_WORD.match(word).groups()
        if module not in self.namespaces:
            raise DataError(f"{where}: no namespace known for module '{module}' (add 'type {word} C++Type')")
        return f"{self.namespaces[module]}::{name}"

    def lua_type(self, word):
        """The Lua type an object word names: a class of a global module is
        known by its bare name."""
        module, name = OBJECT_WORD.match(word).groups()
        return name if self.group.global_ and module == self.group.module else word

    def argument(self, word, index, where):
        """(declaration, conversion, argument) for the word at argument index;
        conversion None: nothing to convert; argument None: never converts."""
        v = f"a{index}"
        lo = index + 2
        if word == "function":
            return None, None, "nullptr"
        if word in self.group.opaque:
            return None, "false", None
        if word in ARGUMENTS:
            ctype, conv, out, arg = ARGUMENTS[word]
            return (f"{ctype} {v}{{}};", f"{conv}(L, {lo}, {out.format(v=v)}, display)", arg.format(v=v))
        m = VECTOR_WORD.match(word)
        if m:
            ctype = self.object_type(m.group(1), where)
            return (f"fw::Vector<{ctype}*> {v};", f"luaval_to_fwvector(L, {lo}, &{v}, display)", v)
        if OBJECT_WORD.match(word):
            ctype = self.object_type(word, where)
            return (f"{ctype}* {v} = nullptr;", f'luaval_to_object<{ctype}>(L, {lo}, "{self.lua_type(word)}", &{v}, display)', v)
        raise DataError(f"{where}: unknown argument word '{word}'")

    def push(self, word, expr, indent, where):
        if word in RESULTS:
            return RESULTS[word].format(e=expr, i=indent)
        if OBJECT_WORD.match(word):
            ctype = self.object_type(word, where)
            return f'fw::luabind::pushObject<{ctype}>(L, "{self.lua_type(word)}", {expr});'
        m = VECTOR_WORD.match(word)
        if m:
            return f"fwvector_to_luaval(L, {expr});"
        if MAP_WORD.match(word):
            return f"fwmap_string_key_to_luaval(L, {expr});"
        raise DataError(f"{where}: unknown result word '{word}'")


def names(klass, method):
    lua_type, prefix = klass.group.lua_type(klass.name), klass.group.prefix
    if method.constructor:
        shown = "new" if klass.style == "older" else klass.name
        return f"{lua_type}:{shown}", f"lua_{prefix}_{klass.name}_constructor"
    binding = method.fn or f"lua_{prefix}_{klass.name}_{method.native}"
    return f"{lua_type}:{method.native}", binding


def shape(method, klass=None):
    """(overloaded, expected count, ending, accepted counts)."""
    accepted = sorted({c for f in method.forms for c in f.counts()})
    older = klass is not None and klass.style == "older"
    if method.constructor:
        if method.overload:
            return True, method.forms[-1].required, MEMBER_END, accepted
        return False, min(f.required for f in method.forms), MEMBER_END, accepted
    if len(method.forms) == 1:
        return False, method.forms[0].required, STATIC_END if method.static else MEMBER_END, accepted
    ending = STATIC_OVERLOAD_END if method.static else MEMBER_END
    if older and not method.static:
        # The older bindings name the smallest count they take.
        return True, accepted[0], ending, accepted
    return True, method.forms[-1].required, ending, accepted


# ---- Emission --------------------------------------------------------------


def native_call(klass, method, form, args):
    call = form.call or method.call
    if method.constructor:
        return f"new (std::nothrow) {klass.ctype}({', '.join(args)})"
    owner = f"{klass.ctype}::" if method.static else "self->"
    if call is None:
        return f"{owner}{method.native}({', '.join(args)})"
    if "(" not in call:
        # A bare name takes the arguments given, so a function of its own can
        # give the missing ones defaults of its own; "::name" is a free one.
        return f"{'' if call.startswith('::') else owner}{call}({', '.join(args)})"

    def substitute(m):
        index = int(m.group(1))
        if index >= len(args):
            raise DataError(f"{method.where}: ${index} in '{call}' but only {len(args)} arguments")
        return args[index]

    expr = re.sub(r"\$(\d+)", substitute, call.replace("$self", "self.get()"))
    return expr if expr.startswith("::") else owner + expr


def substitute_arguments(expression, args):
    """The expression with $self and $N replaced; None when it names an
    argument this trial does not have."""
    if any(int(n) >= len(args) for n in re.findall(r"\$(\d+)", expression)):
        return None
    expression = expression.replace("$self", "self.get()")
    return re.sub(r"\$(\d+)", lambda m: args[int(m.group(1))], expression)


def guard_expression(method, args):
    """The guard with its $N and $self replaced; None when the row has none or
    when this trial lacks an argument the guard names (it then runs unguarded)."""
    if not method.guard:
        return None
    return substitute_arguments(method.guard, args)


def finish(klass, method, form, args, indent, resolver, display):
    """Statements that call the native and leave the one result."""
    call = native_call(klass, method, form, args)
    if method.constructor:
        return [f'{indent}return fw::luabind::pushNew(L, {call}, "{klass.group.lua_type(klass.name)}");']
    result = form.result or method.result
    out = []
    nil = substitute_arguments(method.nilwhen, args) if method.nilwhen else None
    if nil:
        # The state the call would read is not there: nil, and no call.
        out += [f"{indent}if ({nil}) {{", f"{indent}    lua_pushnil(L);", f"{indent}    return 1;", f"{indent}}}"]
    if result == "void" and klass.style == "older":
        # The older bindings return no value for a method without a result.
        return out + [f"{indent}{call};", f"{indent}return 0;"]
    out.append(f"{indent}{resolver.push(result, call, indent, method.where)}")
    if method.keepalive and OBJECT_WORD.match(result):
        # The result belongs to the object it came from: its user data keeps
        # that object's user data (index 1) from being collected.
        out.append(f"{indent}fw::luabind::keepAlive(L, -1, 1);")
    return out + [f"{indent}return 1;"]


def emit_binding(klass, method, resolver):
    display, binding = names(klass, method)
    overloaded, expected, ending, _ = shape(method, klass)
    out = [f"int {binding}(lua_State* L)", "{", f'    const char* const display = "{display}";']
    if not method.static and not method.constructor:
        out.append(
            f'    [[maybe_unused]] const auto self = fw::luabind::self<{klass.ctype}>(L, "{klass.group.lua_type(klass.name)}", "{binding}");'
        )
    out.append("    const int argc = lua_gettop(L) - 1;")
    if klass.live and not method.static and not method.constructor:
        _, _, _, accepted = shape(method, klass)
        counts = " || ".join(f"argc == {c}" for c in accepted)
        live = klass.live.replace("$self", "self.get()")
        out.append(f"    if (({counts}) && !({live})) {{")
        out.append(f'        return fw::luabind::staleSelf(L, "{binding}");')
        out.append("    }")
    for form in method.forms:
        for count in form.counts():
            pieces = [resolver.argument(w, i, method.where) for i, w in enumerate(form.words[:count])]
            if overloaded and pieces and pieces[0][2] is None:
                words = ", ".join(form.words[:count])
                out.append(f"    // ({words}): the first parameter has no converter, so this form never matches.")
                continue
            out.append(f"    if (argc == {count}) {{")
            out += trial(klass, method, form, pieces, overloaded, binding, resolver, display)
            out.append("    }")
    out.append(f"    return fw::luabind::wrongCount(L, display, argc, {expected}, {ending});")
    out.append("}")
    return out


def trial(klass, method, form, pieces, overloaded, binding, resolver, display):
    decls = [d for d, _, _ in pieces if d]
    never = any(a is None for _, _, a in pieces)
    # Only the arguments before a word without converter are converted.
    convs = []
    for _, conv, arg in pieces:
        if arg is None:
            break
        if conv:
            convs.append(conv)
    args = [a for _, _, a in pieces]
    if overloaded:
        # Conversions stop at the first failure; the next form is tried.
        if never:
            # Only the arguments before the word without converter are read.
            prefix = pieces[: [a for _, _, a in pieces].index(None)]
            body = ["        " + d for d, _, _ in prefix if d]
            body.append("        // A parameter without converter: this form never matches.")
            if convs:
                body.append(f"        (void)({' && '.join(convs)});")
            return body
        body = ["        " + d for d in decls]
        guard = guard_expression(method, args)
        if guard:
            convs = convs + [f"({guard})"]
        if not convs:
            return body + finish(klass, method, form, args, "        ", resolver, display)
        body.append(f"        if ({(' &&' + chr(10) + '            ').join(convs)}) {{")
        body += finish(klass, method, form, args, "            ", resolver, display)
        body.append("        }")
        if klass.style == "older" and not method.static:
            # One form per count: a failed conversion ends the call.
            body.append(f"        {failure(klass, method, binding)}")
        return body
    # One signature: every conversion runs; the error is raised once the
    # block holding the converted values has closed.
    if not decls and not never and not guard_expression(method, args):
        return finish(klass, method, form, args, "        ", resolver, display)
    body = ["        {"] + ["            " + d for d in decls] + ["            bool ok = true;"]
    body += [f"            ok &= {c};" for c in convs]
    if never:
        body.append("            ok = false; // a parameter without converter")
        # Keep the later conversions the single-signature rule asks for.
        started = False
        for _, conv, arg in pieces:
            if arg is None:
                started = True
                continue
            if started and conv:
                body.append(f"            ok &= {conv};")
        body.append("            (void)ok;")
    else:
        guard = guard_expression(method, args)
        if guard:
            # Values the native method cannot take count as failed conversions.
            body.append(f"            ok = ok && ({guard});")
        body.append("            if (ok) {")
        body += finish(klass, method, form, args, "                ", resolver, display)
        body.append("            }")
    body.append("        }")
    body.append(f"        {failure(klass, method, binding)}")
    return body


def failure(klass, method, binding):
    """The statement that ends a binding whose conversion failed: the
    invalid-arguments text, or, in the older style, nothing at all unless the
    row says raise."""
    if klass.style == "older" and not method.raise_:
        return "return 0; // the older bindings end quietly"
    return f'return fw::luabind::invalidArguments(L, "{binding}");'


def emit_registration(klass):
    lua_type, prefix = klass.group.lua_type(klass.name), klass.group.prefix
    if klass.bare:
        # Its type, its base link and its entries in the type-name maps only.
        return [
            f"int lua_register_{prefix}_{klass.name}(lua_State* L)",
            "{",
            f'    return fw::luabind::registerClassNamed(L, "{klass.name}", "{lua_type}", "{klass.base}", '
            f"{klass.runtime_name}, nullptr, nullptr, 0);",
            "}",
        ]
    ordered = [m for m in klass.methods if m.constructor] + [m for m in klass.methods if not m.constructor]
    bound = [m for m in ordered if not m.pending]
    out = [f"int lua_register_{prefix}_{klass.name}(lua_State* L)", "{"]
    collector = "nullptr"
    if klass.constructor and not klass.constructor.pending:
        # Decided by the kit at compile time: only user data of classes that
        # are not reference counted own their object.
        collector = f"fw::luabind::collectorFor<{klass.ctype}>()"
    if bound:
        out.append("    static const fw::luabind::Method methods[] = {")
        out += [f'        {{"{m.lua_name}", {names(klass, m)[1]}}},' for m in bound]
        out.append("    };")
        table, count = "methods", str(len(bound))
    else:
        table, count = "nullptr", "0"
    out.append(
        f'    return fw::luabind::registerClass<{klass.ctype}>(L, "{klass.name}", "{lua_type}", '
        f'"{klass.base}", {collector}, {table}, {count});'
    )
    out.append("}")
    return out


HEADER_NOTE = "// Generated by frameworks/engine/tools/bindings-generator from {src}; edit that file, not this one."


def emit_group(group, resolver):
    stem = f"lua_{group.prefix}_{group.stem}_auto"
    src = os.path.basename(group.path)
    hpp = [HEADER_NOTE.format(src=src), "#pragma once", "", "struct lua_State;", ""]
    cpp = [HEADER_NOTE.format(src=src), f'#include "{stem}.hpp"', "", "#include <new>", ""]
    cpp += [f'#include "{inc}"' for inc in group.includes]
    cpp += ['#include "scripting/lua-bindings/manual/LuaBindingKit.h"', ""]
    if group.bare:
        hpp.append("// The classes of the registration order that no table binds yet.")
    for klass in group.classes + group.bare:
        hpp.append(f"int lua_register_{group.prefix}_{klass.name}(lua_State* L);")
        for method in klass.methods:
            if method.pending:
                continue
            hpp.append(f"int {names(klass, method)[1]}(lua_State* L);")
            cpp += emit_binding(klass, method, resolver)
            cpp.append("")
        cpp += emit_registration(klass)
        cpp.append("")
        hpp.append("")
    return stem, "\n".join(hpp), "\n".join(cpp)


def registration_order(groups, where_module, whole=True):
    """Every class after its base (when the base is in the set), else in file
    and table order. A part of a module (whole false) may name bases that the
    module's other parts register."""
    classes = [k for g in groups for k in g.classes]
    by_type = {}
    for k in classes:
        lua_type = k.group.lua_type(k.name)
        if lua_type in by_type:
            raise DataError(f"{k.where}: class {k.name} is also defined at {by_type[lua_type].where}")
        by_type[lua_type] = k
    ordered, state = [], {}

    def visit(k):
        mark = state.get(k.name)
        if mark == "done":
            return
        if mark == "busy":
            raise DataError(f"{k.where}: {k.name} is its own base")
        state[k.name] = "busy"
        if k.base:
            base = by_type.get(k.base)
            if base is None:
                if whole and k.group.own_base(k.base) is not None:
                    raise DataError(f"{k.where}: the base {k.base} of {k.name} is not bound in this module")
            else:
                visit(base)
        state[k.name] = "done"
        ordered.append(k)

    for k in classes:
        if not k.outside:
            visit(k)
    return ordered


def listed_order(groups, module, whole=True):
    """The registration order when a table file lists it (None otherwise):
    every class of the tables at its place, each other listed class as a bare
    class of the listing file. Checks that the list holds each class once,
    after its base (unless a part of the module, whole false, names a base
    that it neither lists nor binds: another part registers it), with the
    base its table names."""
    listing = [g for g in groups if g.order]
    if not listing:
        return None
    if len(listing) > 1:
        raise DataError(f"{listing[1].order[0][2]}: the registration order is also listed in {listing[0].path}")
    order_group = listing[0]
    if order_group.classes:
        raise DataError(f"{order_group.classes[0].where}: the registration order and classes go in separate files")
    tables = {}
    for g in groups:
        for k in g.classes:
            if k.name in tables:
                raise DataError(f"{k.where}: class {k.name} is also defined at {tables[k.name].where}")
            tables[k.name] = k
    ordered, placed = [], {}
    listed = {name for name, _, _ in order_group.order}
    for name, base, where in order_group.order:
        if name in placed:
            raise DataError(f"{where}: {name} is listed twice in the registration order")
        own = order_group.own_base(base)
        # A part's base that it neither lists nor binds comes from another part.
        elsewhere = not whole and own not in listed and own not in tables
        if base and own is not None and own not in placed and not elsewhere:
            raise DataError(f"{where}: {name} is listed before its base {base}")
        klass = tables.get(name)
        if klass is not None and klass.outside:
            raise DataError(f"{klass.where}: {name} is registered outside the order, but {where} lists it")
        if klass is None:
            klass = Klass(where, name, base, f"{order_group.namespace}::{name}", order_group)
            klass.bare = True
            order_group.bare.append(klass)
        elif klass.base != base:
            shown = klass.base or "no base"
            raise DataError(f"{klass.where}: {name} has the base {shown} but {where} lists {base or 'none'}")
        placed[name] = klass
        ordered.append(klass)
    for name, k in tables.items():
        if k.outside:
            own = k.group.own_base(k.base)
            if own is not None and own not in placed:
                raise DataError(f"{k.where}: the base {k.base} of {name} is not in the registration order")
        elif name not in placed:
            raise DataError(f"{k.where}: {name} is not in the registration order ({order_group.path})")
    return ordered


def emit_module(module, prefix, groups, ordered, global_=False):
    stem = f"lua_{prefix}_auto"
    hpp = [
        "// Generated by frameworks/engine/tools/bindings-generator; the registration of module "
        f'"{module}" and every class binding it holds.',
        "#pragma once",
        "",
    ]
    hpp += [f'#include "lua_{prefix}_{g.stem}_auto.hpp"' for g in groups]
    hpp += ["", "struct lua_State;", "", f"int register_all_{prefix}(lua_State* L);", ""]
    cpp = [hpp[0], f'#include "{stem}.hpp"', "", '#include "tolua++.h"', ""]
    cpp += [f"int register_all_{prefix}(lua_State* L)", "{", "    tolua_open(L);", "    tolua_module(L, nullptr, 0);"]
    cpp += ["    tolua_beginmodule(L, nullptr);"]
    if not global_:
        cpp += [f'    tolua_module(L, "{module}", 0);', f'    tolua_beginmodule(L, "{module}");']
    cpp += [f"    lua_register_{prefix}_{k.name}(L);" for k in ordered]
    if not global_:
        cpp += ["    tolua_endmodule(L);"]
    cpp += ["    tolua_endmodule(L);", "    return 1;", "}", ""]
    return stem, "\n".join(hpp), "\n".join(cpp)


def emit_manifest(module, prefix, groups, ordered):
    stem = f"lua_{prefix}_manifest"
    note = f'// Generated by frameworks/engine/tools/bindings-generator: what module "{module}" binds, for its tests.'
    hpp = [note, "#pragma once", "", '#include "scripting/lua-bindings/manual/LuaBindingManifest.h"', ""]
    hpp += ["namespace fw::luabind {", f"const Manifest& manifest_{prefix}();", "}", ""]
    cpp = [note, f'#include "{stem}.hpp"', "", "#include <typeinfo>", "", f'#include "lua_{prefix}_auto.hpp"']
    includes = []
    for g in groups:
        includes += [i for i in g.includes if i not in includes]
    cpp += [f'#include "{inc}"' for inc in includes]
    cpp += ["", "namespace fw::luabind {", ""]
    cpp += [f"const Manifest& manifest_{prefix}()", "{"]
    kinds = {True: "MethodKind::Static", False: "MethodKind::Member"}
    for k in ordered:
        ordered_methods = [m for m in k.methods if m.constructor] + [m for m in k.methods if not m.constructor]
        if not ordered_methods:
            continue
        cpp.append(f"    static const ManifestMethod {k.name}_methods[] = {{")
        for m in ordered_methods:
            display, binding = names(k, m)
            overloaded, expected, ending, accepted = shape(m, k)
            mask = sum(1 << c for c in accepted)
            kind = "MethodKind::Constructor" if m.constructor else kinds[m.static]
            function = "nullptr" if m.pending else binding
            pending = "nullptr" if not m.pending else '"' + m.pending.replace('"', "'") + '"'
            # "2:float;float|1:Vec2": each form's required count and words.
            forms = "" if m.pending else "|".join(f"{f.required}:" + ";".join(f.words) for f in m.forms)
            cpp.append(
                f'        {{"{m.lua_name}", "{display}", "{binding}", {function}, {kind}, '
                f'{str(overloaded).lower()}, {mask}ull, {expected}, "{ENDING_TEXT[ending]}", {pending}, "{forms}"}},'
            )
        cpp.append("    };")
    cpp.append("    static const ManifestClass classes[] = {")
    for k in ordered:
        count = len(k.methods)
        table = f"{k.name}_methods" if count else "nullptr"
        cpp.append(
            f'        {{"{k.name}", "{k.group.lua_type(k.name)}", "{k.base}", {k.runtime_name}, '
            f"lua_register_{prefix}_{k.name}, {table}, {count}, {str(k.bare).lower()}}},"
        )
    cpp.append("    };")
    cpp.append(
        f'    static const Manifest manifest{{"{module}", "{prefix}", register_all_{prefix}, classes, {len(ordered)}}};'
    )
    cpp += ["    return manifest;", "}", "", "} // namespace fw::luabind", ""]
    return stem, "\n".join(hpp), "\n".join(cpp)


def check(groups, resolvers):
    """Resolves every word of every bound row so that data errors name their
    line before any C++ is written."""
    seen = {}
    for g in groups:
        for k in g.classes:
            for m in k.methods:
                display, binding = names(k, m)
                if binding in seen:
                    raise DataError(f"{m.where}: binding {binding} is also made at {seen[binding]}")
                seen[binding] = m.where
                if m.raise_ and k.style != "older":
                    raise DataError(f"{m.where}: 'raise' is for classes of style=older, which otherwise end quietly")
                if m.pending:
                    continue
                for f in m.forms:
                    if f.call and m.constructor:
                        raise DataError(f"{m.where}: a constructor form takes no native call")
                    for i, w in enumerate(f.words):
                        resolvers[g.stem].argument(w, i, m.where)
                if not m.constructor:
                    resolvers[g.stem].push(m.result, "x", "", m.where)
                    for f in m.forms:
                        if f.result:
                            resolvers[g.stem].push(f.result, "x", "", m.where)
                    results = [f.result or m.result for f in m.forms]
                    if m.keepalive and not any(OBJECT_WORD.match(r) for r in results):
                        raise DataError(f"{m.where}: keepalive=self needs an object result")
                    if m.static and m.call and "$self" in m.call:
                        raise DataError(f"{m.where}: a static binding has no $self")
                    if m.static and m.guard and "$self" in m.guard:
                        raise DataError(f"{m.where}: a static binding has no $self")
                    if m.static and m.nilwhen and "$self" in m.nilwhen:
                        raise DataError(f"{m.where}: a static binding has no $self")
                    widest = max(len(f.words) for f in m.forms)
                    for condition in (m.guard, m.nilwhen):
                        for n in re.findall(r"\$(\d+)", condition or ""):
                            if int(n) >= widest:
                                raise DataError(f"{m.where}: ${n} in '{condition}' but at most {widest} arguments")


def write(path, text):
    """Writes only when the text changed, so unchanged outputs keep their time."""
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--module", required=True, help='Lua module of every class ("fw")')
    parser.add_argument(
        "--name",
        help="the part of the C++ names (register_all_NAME, lua_NAME_Class_method); the module's name by default",
    )
    parser.add_argument(
        "--global",
        dest="global_",
        action="store_true",
        help="register the classes as globals: their Lua type is the bare class name",
    )
    parser.add_argument("--out", required=True, help="folder for the generated sources")
    parser.add_argument("data", nargs="+", help="binding tables, one group of classes per file")
    args = parser.parse_args(argv)
    try:
        if not IDENT.match(args.module):
            raise DataError(f"module name '{args.module}' is not an identifier")
        prefix = args.name or args.module
        if not IDENT.match(prefix):
            raise DataError(f"name '{prefix}' is not an identifier")
        groups = [parse_file(p, args.module, prefix, args.global_) for p in args.data]
        stems = [g.stem for g in groups]
        if len(set(stems)) != len(stems):
            raise DataError("two data files have the same name")
        namespaces = {"fw": "fw"}
        types = {}
        for g in groups:
            namespaces.setdefault(g.module, g.namespace)
            for k in g.classes:
                types[f"{g.module}.{k.name}"] = k.ctype
        resolvers = {g.stem: Resolver(g, namespaces, types) for g in groups}
        check(groups, resolvers)
        whole = prefix == args.module
        ordered = listed_order(groups, args.module, whole)
        if ordered is None:
            ordered = registration_order(groups, args.module, whole)
        outputs = [emit_group(g, resolvers[g.stem]) for g in groups]
        outputs.append(emit_module(args.module, prefix, groups, ordered, args.global_))
        # Classes registered outside the order follow it in the manifest.
        outside = [k for g in groups for k in g.classes if k.outside]
        outputs.append(emit_manifest(args.module, prefix, groups, ordered + outside))
    except DataError as e:
        print(f"bindings-generator: {e}", file=sys.stderr)
        return 1
    os.makedirs(args.out, exist_ok=True)
    for stem, hpp, cpp in outputs:
        write(os.path.join(args.out, stem + ".hpp"), hpp)
        write(os.path.join(args.out, stem + ".cpp"), cpp)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
