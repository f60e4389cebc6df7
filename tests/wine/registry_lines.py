#!/usr/bin/env python3
"""Registry keys and values as lines KEY<tab>NAME<tab>TYPE<tab>DATA (a key alone as KEY), from
`reg query KEY /s` under Wine or from a simulated machine's registry.reg, so that the two can
be compared line by line:

  registry_lines.py [--keep-case] query < REG_QUERY_OUTPUT
  registry_lines.py [--keep-case] regfile REGISTRY.REG KEY...

Keys are written with the root's full name and in lower case (Windows matches key names without
regard to case; the two sides spell keys such as SOFTWARE differently), or as they are spelt with
--keep-case. The default value is
named @. Texts (REG_SZ, REG_EXPAND_SZ) are shown up to their first NUL, as `reg query` shows
them; a DWORD as 0x followed by eight hexadecimal digits; other data as upper-case hexadecimal
bytes. regfile prints the keys at or below the given keys (full names, any case) only.
"""
import sys

TYPES = {1: "REG_SZ", 2: "REG_EXPAND_SZ", 3: "REG_BINARY", 4: "REG_DWORD", 7: "REG_MULTI_SZ"}
ROOTS = {"HKLM": "HKEY_LOCAL_MACHINE", "HKCU": "HKEY_CURRENT_USER", "HKCR": "HKEY_CLASSES_ROOT",
         "HKU": "HKEY_USERS"}


KEEP_CASE = False


def key_name(key):
    root, _, rest = key.partition("\\")
    root = ROOTS.get(root.upper(), root.upper())
    name = root + ("\\" + rest if rest else "")
    return name if KEEP_CASE else name.lower()


def value_line(key, name, type_name, data):
    return f"{key}\t{name or '@'}\t{type_name}\t{data}"


def shown_data(type_code, data):
    """The data of a value from registry.reg, as `reg query` shows it."""
    if type_code in (1, 2):
        return data.split(b"\0", 1)[0].decode("latin-1")
    if type_code == 4 and len(data) == 4:
        return "0x%08x" % int.from_bytes(data, "little")
    return data.hex().upper()


def from_query(text):
    lines, key = [], None
    for line in text.replace("\r", "").split("\n"):
        if not line.strip():
            continue
        if not line.startswith("    "):
            key = key_name(line)
            lines.append(key)
            continue
        fields = line[4:].split("    ", 2)
        name, type_name = fields[0], fields[1] if len(fields) > 1 else ""
        data = fields[2] if len(fields) > 2 else ""
        if name == "(Default)":
            name = "@"
        if type_name == "REG_DWORD":
            data = "0x%08x" % int(data, 16)
        lines.append(value_line(key, name, type_name, data))
    return lines


def parse_quoted(text, at):
    """The text of a quoted string starting at text[at] == '"', and the position after it."""
    out, at = [], at + 1
    while text[at] != '"':
        if text[at] == "\\":
            at += 1
        out.append(text[at])
        at += 1
    return "".join(out), at + 1


def from_regfile(text, wanted):
    wanted = [key_name(k).lower() for k in wanted]
    lines, key, keep = [], None, False
    # Hexadecimal data continues on the next line after a backslash.
    text = text.replace("\r", "").replace("\\\n  ", "")
    for line in text.split("\n"):
        if not line or line == "REGEDIT4":
            continue
        if line.startswith("["):
            key = key_name(line[1:-1])
            folded = key.lower()
            keep = any(folded == w or folded.startswith(w + "\\") for w in wanted)
            if keep:
                lines.append(key)
            continue
        if not keep:
            continue
        if line.startswith("@="):
            name, at = "@", 2
        else:
            name, at = parse_quoted(line, 0)
            at += 1  # the '='
        rest = line[at:]
        if rest.startswith('"'):
            type_code, data = 1, parse_quoted(rest, 0)[0].encode("latin-1") + b"\0"
        elif rest.startswith("dword:"):
            type_code, data = 4, int(rest[6:], 16).to_bytes(4, "little")
        elif rest.startswith("hex:"):
            type_code, data = 3, bytes.fromhex(rest[4:].replace(",", ""))
        elif rest.startswith("hex("):
            close = rest.index(")")
            type_code, data = int(rest[4:close], 16), bytes.fromhex(rest[close + 2:].replace(",", ""))
        else:
            sys.exit(f"registry.reg: a value this script cannot read: {line}")
        lines.append(value_line(key, name, TYPES.get(type_code, f"REG_{type_code}"), shown_data(type_code, data)))
    return lines


def main():
    global KEEP_CASE
    args = sys.argv[1:]
    if args[:1] == ["--keep-case"]:
        KEEP_CASE, args = True, args[1:]
    if len(args) >= 1 and args[0] == "query":
        lines = from_query(sys.stdin.buffer.read().decode("latin-1"))
    elif len(args) >= 3 and args[0] == "regfile":
        with open(args[1], "rb") as f:
            lines = from_regfile(f.read().decode("latin-1"), args[2:])
    else:
        sys.exit(__doc__)
    sys.stdout.buffer.write("".join(line + "\n" for line in lines).encode("latin-1"))


if __name__ == "__main__":
    main()
