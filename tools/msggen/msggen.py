#!/usr/bin/env python3
"""Turns the per-locale message files into compiled C++ tables and the S header.

Input: a folder with en.json (every key, its English text), one <locale>.json per other
locale (any subset of the English keys) and an optional params.json naming the arguments of
keys whose text has slots. A slot is written {1}, {2}, ... and must appear once each, in
ascending order. Output: s.h, s.cpp, message_tables.cpp and s_accessor_list.h.

Exits with status 1 and a message naming the key when a file is malformed.

zh_HK.json holds only the Hong Kong texts that differ from Taiwan: its table is zh_TW with
those entries laid over it.

--lint checks the tables further (see lint()): keys present or listed as absent, placeholders,
";;" and the literal X/Y/N tokens, simplified or traditional characters in the wrong table and
English left untranslated. Its lists live beside this script; a file of the same name in the
data folder takes their place.
"""

import argparse
import json
import os
import re
import sys

LOCALES = ["en", "zh_CN", "zh_HK", "zh_TW"]
KEY_RE = re.compile(r"^[A-Za-z][A-Za-z0-9_]*$")
SLOT_RE = re.compile(r"\{([0-9]+)\}")

CPP_RESERVED = set("""
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
co_return co_yield decltype default delete do double dynamic_cast else enum explicit export
extern false float for friend goto if inline int long mutable namespace new noexcept not not_eq
nullptr operator or or_eq private protected public reinterpret_cast requires return short
signed sizeof static static_assert static_cast struct switch template this thread_local throw
true try typedef typeid typename union unsigned using virtual void volatile wchar_t while xor
xor_eq emit signals slots foreach forever
of current load localeName
""".split())


class GenError(Exception):
    pass


def read_table(path):
    """Reads one flat JSON object, refusing duplicate keys and non-text values."""

    def pairs(items):
        seen = {}
        for k, v in items:
            if k in seen:
                raise GenError(f"{os.path.basename(path)}: duplicate key '{k}'")
            seen[k] = v
        return seen

    try:
        with open(path, encoding="utf-8") as f:
            table = json.load(f, object_pairs_hook=pairs)
    except json.JSONDecodeError as e:
        raise GenError(f"{os.path.basename(path)}: not valid JSON: {e}")
    if not isinstance(table, dict):
        raise GenError(f"{os.path.basename(path)}: expected one object of key to text")
    for k, v in table.items():
        if not KEY_RE.match(k):
            raise GenError(f"{os.path.basename(path)}: key '{k}' is not a legal message key")
        if not isinstance(v, str):
            raise GenError(f"{os.path.basename(path)}: key '{k}' must have a text value")
        for ch in v:
            if ord(ch) < 0x20 and ch not in "\n\t":
                raise GenError(f"{os.path.basename(path)}: key '{k}' holds a control character")
    return table


def slots(locale, key, text):
    """The slot numbers of a text in order, checked to be 1..n each once."""
    found = [int(m.group(1)) for m in SLOT_RE.finditer(text)]
    expected = list(range(1, len(found) + 1))
    if len(found) > MAX_SLOTS:
        raise GenError(f"{locale}.json: key '{key}' has more than {MAX_SLOTS} placeholders")
    if found != expected:
        raise GenError(
            f"{locale}.json: key '{key}' has placeholders {found}; they must be {expected} in that order")
    return len(found)


def accessor_name(key):
    name = re.sub(r"_+", "_", key)
    if name in CPP_RESERVED:
        name += "_"
    return name


MAX_SLOTS = 15


def encode(text):
    """Slot {n} becomes the code unit 0x10 + n; everything else is kept."""
    return SLOT_RE.sub(lambda m: chr(0x10 + int(m.group(1))), text)


def cpp_u16(text):
    out = []
    for ch in text:
        c = ord(ch)
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif c < 0x20:
            out.append("\\%03o" % c)  # octal takes at most three digits
        elif c == 0x3F:
            out.append("?")
        elif c < 0x7F:
            out.append(ch)
        elif c <= 0xFFFF:
            out.append("\\u%04x" % c)
        else:
            out.append("\\U%08x" % c)
    return 'u"' + "".join(out) + '"'


def u16len(text):
    return len(text.encode("utf-16-le")) // 2


def load(data_dir):
    en_path = os.path.join(data_dir, "en.json")
    if not os.path.exists(en_path):
        raise GenError("en.json is missing")
    tables = {"en": read_table(en_path)}
    for loc in LOCALES[1:]:
        p = os.path.join(data_dir, loc + ".json")
        tables[loc] = read_table(p) if os.path.exists(p) else {}
    tables["zh_HK_overrides"] = tables["zh_HK"]
    tables["zh_HK"] = {**tables["zh_TW"], **tables["zh_HK"]}
    params_path = os.path.join(data_dir, "params.json")
    params = read_table_params(params_path) if os.path.exists(params_path) else {}

    keys = sorted(tables["en"].keys())
    arity = {k: slots("en", k, tables["en"][k]) for k in keys}
    for loc in LOCALES[1:]:
        for k, v in tables[loc].items():
            if k not in tables["en"]:
                raise GenError(f"{loc}.json: key '{k}' is missing in en.json")
            n = slots(loc, k, v)
            if n != arity[k]:
                raise GenError(
                    f"{loc}.json: key '{k}' has {n} placeholders; en.json has {arity[k]}")
    for k in tables["zh_HK_overrides"]:
        if k not in tables["zh_TW"]:
            raise GenError(f"zh_HK.json: key '{k}' overrides a text that zh_TW.json lacks")
    for k, names in params.items():
        if k not in tables["en"]:
            raise GenError(f"params.json: key '{k}' is missing in en.json")
        if len(names) != arity[k]:
            raise GenError(f"params.json: key '{k}' names {len(names)} arguments; its text has {arity[k]}")

    names = {}
    for k in keys:
        a = accessor_name(k)
        if a in names:
            raise GenError(f"en.json: keys '{names[a]}' and '{k}' give the same accessor '{a}'")
        names[a] = k
    return tables, keys, arity, params


def read_table_params(path):
    with open(path, encoding="utf-8") as f:
        params = json.load(f)
    if not isinstance(params, dict) or not all(
            isinstance(v, list) and all(isinstance(n, str) and re.match(r"^[a-z][A-Za-z0-9]*$", n) for n in v)
            for v in params.values()):
        raise GenError("params.json: expected key to a list of argument names")
    return params


def arg_names(key, n, params):
    return params.get(key) or [f"a{i + 1}" for i in range(n)]


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


HEADER_NOTE = "// Generated by tools/msggen/msggen.py from src/generated/data. Do not edit.\n"


def gen_header(keys, arity, params):
    out = [HEADER_NOTE, "#pragma once\n\n#include <QString>\n\nnamespace l10n {\nstruct AppLocale;\n}\n\n"]
    out.append("""// The texts of the user interface in the current locale, one accessor per message key.
// Every S answers the same texts: the locale is process-wide and set by S::load.
class S {
public:
  // The S of the last load (S::load is called at start-up before any screen exists).
  static const S& of();
  static const S& current() { return of(); }
  // Loads the message table that fits the locale and makes its name the current locale.
  static const S& load(const l10n::AppLocale& locale);
  // The current locale name ("en_US" before any load).
  static QString localeName();

""")
    for k in keys:
        a = accessor_name(k)
        n = arity[k]
        if n == 0:
            out.append(f"  QString {a}() const;\n")
        else:
            args = ", ".join(f"const QString& {p}" for p in arg_names(k, n, params))
            out.append(f"  QString {a}({args}) const;\n")
    out.append("};\n")
    return "".join(out)


def gen_accessors(keys, arity, params):
    out = [HEADER_NOTE, '#include "generated/s.h"\n#include "generated/messages_all.h"\n\n']
    for i, k in enumerate(keys):
        a = accessor_name(k)
        n = arity[k]
        if n == 0:
            out.append(f"QString S::{a}() const {{ return l10n::message({i}); }}\n")
        else:
            ps = arg_names(k, n, params)
            args = ", ".join(f"const QString& {p}" for p in ps)
            out.append(f"QString S::{a}({args}) const {{\n"
                       f"  const QString values[] = {{{', '.join(ps)}}};\n"
                       f"  return l10n::message({i}, values, {n});\n}}\n")
    return "".join(out)


def gen_tables(tables, keys, arity):
    index = {k: i for i, k in enumerate(keys)}
    out = [HEADER_NOTE, '#include "generated/message_data.h"\n\nnamespace l10n {\n\n']
    out.append(f"const int kMessageKeyCount = {len(keys)};\n\n")
    out.append("const char* const kMessageKeys[] = {\n")
    for k in keys:
        out.append(f'  "{k}",\n')
    out.append("};\n\nconst unsigned char kMessageArity[] = {\n")
    for i in range(0, len(keys), 32):
        out.append("  " + ", ".join(str(arity[k]) for k in keys[i:i + 32]) + ",\n")
    out.append("};\n\n")
    # Each table is one block of text with the entries' offsets into it: no pointer per entry, so
    # the loader relocates nothing here and a table not shown is never read.
    for loc in LOCALES:
        entries = sorted(tables[loc].items(), key=lambda kv: index[kv[0]])
        texts = [encode(v) for _, v in entries]
        out.append(f"static const char16_t k_{loc}_text[] =\n")
        for t in texts:
            out.append(f"  {cpp_u16(t)}\n")
        out.append('  u"";\n\n')
        out.append(f"static const MessageEntry k_{loc}[] = {{\n")
        offset = 0
        for (k, _), t in zip(entries, texts):
            out.append(f"  {{{index[k]}, {u16len(t)}, {offset}}},\n")
            offset += u16len(t)
        if not entries:
            out.append("  {0, 0, 0},\n")
        out.append("};\n\n")
    out.append("const MessageTableData kMessageTables[] = {\n")
    for loc in LOCALES:
        out.append(f'  {{"{loc}", k_{loc}, k_{loc}_text, {len(tables[loc])}}},\n')
    out.append(f"}};\n\nconst int kMessageTableCount = {len(LOCALES)};\n\n}}  // namespace l10n\n")
    return "".join(out)


def gen_accessor_list(keys, arity):
    out = [HEADER_NOTE, '#pragma once\n\n#include "generated/s.h"\n\n',
           "// Every accessor of S with its key, for checks that walk them all.\n",
           "namespace l10n::accessors {\n\n",
           "struct Plain { const char* key; QString (S::*get)() const; };\n",
           "struct WithValues { const char* key; int count; };\n\n",
           "inline const Plain kPlain[] = {\n"]
    for k in keys:
        if arity[k] == 0:
            out.append(f'  {{"{k}", &S::{accessor_name(k)}}},\n')
    out.append("};\n\ninline const WithValues kWithValues[] = {\n")
    for k in keys:
        if arity[k] > 0:
            out.append(f'  {{"{k}", {arity[k]}}},\n')
    out.append("};\n\n}  // namespace l10n::accessors\n")
    return "".join(out)


CHINESE = ["zh_CN", "zh_TW", "zh_HK"]
TOKEN_RE = re.compile(r"(?<![A-Za-z])[XYN](?![A-Za-z])")
LATIN_WORD_RE = re.compile(r"[A-Za-z]{3,}")
HAN_RE = re.compile(r"[\u3400-\u9fff]")


def lint_file(data_dir, name):
    """A lint list from the data folder when it has one, else the one beside this script."""
    for folder in (data_dir, os.path.dirname(os.path.abspath(__file__))):
        p = os.path.join(folder, name)
        if os.path.exists(p):
            return p
    raise GenError(f"lint list {name} is missing")


def read_chars(path):
    chars = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            if not line.startswith("#"):
                chars.update(ch for ch in line.strip() if not ch.isspace())
    return chars


def read_words(path):
    with open(path, encoding="utf-8") as f:
        return {w for line in f if not line.startswith("#") for w in line.split()}


def read_json(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def lint(data_dir, tables):
    """Every fault of the Chinese tables as "<locale>.json: key '<key>': reason"."""
    en = tables["en"]
    absent = read_json(lint_file(data_dir, "absent_keys.json"))
    exceptions = read_json(lint_file(data_dir, "lint_exceptions.json"))
    simplified = read_chars(lint_file(data_dir, "simplified_only.txt"))
    traditional = read_chars(lint_file(data_dir, "traditional_only.txt"))
    latin_ok = read_words(lint_file(data_dir, "latin_words.txt"))
    same_ok = set(exceptions.get("same_as_english", []))
    empty_ok = set(exceptions.get("empty", []))
    faults = []

    def fault(loc, key, why):
        faults.append(f"{loc}.json: key '{key}': {why}")

    for loc in CHINESE:
        table = tables[loc]
        listed = set(absent.get(loc, []))
        if absent.get("coverage", False):
            for k in en:
                if k not in table and k not in listed:
                    fault(loc, k, "missing and not listed in absent_keys.json")
        for k in sorted(listed):
            if k not in en:
                fault(loc, k, "listed in absent_keys.json but unknown to en.json")
            elif k in table:
                fault(loc, k, "listed in absent_keys.json but present")

        wrong = simplified if loc != "zh_CN" else traditional
        script = "simplified" if loc != "zh_CN" else "traditional"
        allowed_chars = exceptions.get("script", {}).get(loc, {})
        for k, v in table.items():
            e = en[k]
            if v.count(";;") != e.count(";;"):
                fault(loc, k, f"has {v.count(';;')} ';;' where en.json has {e.count(';;')}")
            if sorted(TOKEN_RE.findall(v)) != sorted(TOKEN_RE.findall(e)):
                fault(loc, k, f"must keep the letters {''.join(TOKEN_RE.findall(e)) or 'none'} as written in en.json")
            bad = sorted({ch for ch in v if ch in wrong} - set(allowed_chars.get(k, "")))
            if bad:
                fault(loc, k, f"holds {script} characters {''.join(bad)}")
            if k in same_ok:
                continue
            if v == "" and e != "" and k not in empty_ok:
                fault(loc, k, "is empty where en.json has a text")
            elif v == e and re.search(r"[A-Za-z]", e):
                fault(loc, k, "is still the English text")
            else:
                words = sorted({w for w in LATIN_WORD_RE.findall(SLOT_RE.sub("", v)) if w not in latin_ok})
                if words:
                    fault(loc, k, f"holds English words {' '.join(words)}")
    return faults


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("--data", required=True)
    ap.add_argument("--out", help="output folder; without it the files are only checked")
    ap.add_argument("--lint", action="store_true", help="check the Chinese tables further")
    args = ap.parse_args(argv)
    try:
        tables, keys, arity, params = load(args.data)
        faults = lint(args.data, tables) if args.lint else []
    except GenError as e:
        print(f"msggen: error: {e}", file=sys.stderr)
        return 1
    for f in faults:
        print(f"msggen: lint: {f}", file=sys.stderr)
    if faults:
        print(f"msggen: {len(faults)} lint faults", file=sys.stderr)
        return 1
    if args.out:
        os.makedirs(args.out, exist_ok=True)
        write_if_changed(os.path.join(args.out, "s.h"), gen_header(keys, arity, params))
        write_if_changed(os.path.join(args.out, "s.cpp"), gen_accessors(keys, arity, params))
        write_if_changed(os.path.join(args.out, "message_tables.cpp"), gen_tables(tables, keys, arity))
        write_if_changed(os.path.join(args.out, "s_accessor_list.h"), gen_accessor_list(keys, arity))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
