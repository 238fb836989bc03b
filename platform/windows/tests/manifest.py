#!/usr/bin/env python3
"""A Windows program's application manifest, read back from the program and
checked as Windows reads it: as XML, by namespace and element.

    manifest.py EXE PROGRAM VERSION

EXE's resource 1 of type RT_MANIFEST (24) must be well-formed XML (Windows
refuses to start a program whose manifest is not), describe PROGRAM at
VERSION (four numbers), and say what Windows must know: the rights of
whoever starts it, the systems it was written for, and long paths without
\\\\?\\ in the namespace Windows looks for them in; and no code page of its
own for the ANSI calls, which the program makes none of. Reads the PE file
itself: no tool of the mingw-w64 toolchain has a say in what is found.
"""
import struct
import sys
import xml.etree.ElementTree as ET

ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"
# Windows 7, 8, 8.1, and 10 and 11 (one identifier).
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
}
RT_MANIFEST = 24


def resource(image, type_id, name_id):
    """The data of the first language of resource name_id of type type_id."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    sections, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    optional = pe + 24
    if struct.unpack_from("<H", image, optional)[0] != 0x20B:
        raise ValueError("not a PE32+ (64-bit) file")
    directory_rva, directory_size = struct.unpack_from("<II", image, optional + 112 + 2 * 8)
    if directory_rva == 0:
        raise ValueError("no resource directory")
    table = optional + optional_size

    def offset_of(rva):
        for i in range(sections):
            size, address, raw_size, raw = struct.unpack_from("<IIII", image, table + 40 * i + 8)
            if address <= rva < address + max(size, raw_size):
                return raw + rva - address
        raise ValueError("address %#x in no section" % rva)

    root = offset_of(directory_rva)

    def entry(directory, wanted):
        named, numbered = struct.unpack_from("<HH", image, root + directory + 12)
        for i in range(named + numbered):
            ident, target = struct.unpack_from("<II", image, root + directory + 16 + 8 * i)
            if wanted is None or (not ident & 0x80000000 and ident == wanted):
                return target
        return None

    level = 0
    for wanted in (type_id, name_id, None):
        target = entry(level, wanted)
        if target is None:
            return None
        if wanted is not None and not target & 0x80000000:
            raise ValueError("a resource leaf where a directory belongs")
        level = target & 0x7FFFFFFF
    data_rva, size = struct.unpack_from("<II", image, root + level)
    start = offset_of(data_rva)
    return image[start:start + size]


def main():
    exe, program, version = sys.argv[1:4]
    failures = []
    cases = 0

    def check(condition, what):
        nonlocal cases
        cases += 1
        if not condition:
            failures.append(what)
            print("FAIL", what)

    with open(exe, "rb") as f:
        image = f.read()
    text = resource(image, RT_MANIFEST, 1)
    if text is None:
        print("FAIL: %s holds no manifest (resource 1 of type 24)" % exe)
        return 1
    print("%s: a manifest of %d bytes" % (exe.rsplit("/", 1)[-1], len(text)))
    try:
        root = ET.fromstring(text)
    except ET.ParseError as error:
        print("FAIL: the manifest is not well-formed XML: %s" % error)
        return 1

    def only(parent, path, what):
        found = parent.findall(path)
        check(len(found) == 1, "%s: %d found, expected one" % (what, len(found)))
        return found[0] if found else ET.Element("missing")

    v1, v3 = "{%s}" % ASM_V1, "{%s}" % ASM_V3
    check(root.tag == v1 + "assembly", "the root is %s, not asm.v1's assembly" % root.tag)
    check(root.get("manifestVersion") == "1.0", "manifestVersion is not 1.0")

    identity = only(root, v1 + "assemblyIdentity", "assemblyIdentity")
    for name, value in (("type", "win32"), ("name", program), ("version", version),
                        ("processorArchitecture", "amd64")):
        check(identity.get(name) == value,
              "assemblyIdentity's %s is %r, expected %r" % (name, identity.get(name), value))
    description = only(root, v1 + "description", "description")
    check((description.text or "").startswith(program + ": "), "the description is not %s's" % program)

    level = only(root, v3 + "trustInfo/" + v3 + "security/" + v3 + "requestedPrivileges/" + v3 +
                 "requestedExecutionLevel", "requestedExecutionLevel under asm.v3's trustInfo")
    check(level.get("level") == "asInvoker", "the execution level is not asInvoker")
    check(level.get("uiAccess") == "false", "uiAccess is not false")

    compatibility = "{%s}" % COMPATIBILITY
    systems = root.findall(compatibility + "compatibility/" + compatibility + "application/" + compatibility +
                           "supportedOS")
    ids = [system.get("Id") for system in systems]
    check(sorted(ids) == sorted(SUPPORTED_OS), "supportedOS is %s" % ids)

    settings = "{%s}" % SETTINGS_2016
    aware = only(root, v3 + "application/" + v3 + "windowsSettings/" + settings + "longPathAware",
                 "longPathAware under asm.v3's application, in the 2016 WindowsSettings namespace")
    check((aware.text or "").strip() == "true", "longPathAware is not true")

    # By local name, in any namespace: a setting in the wrong one is one
    # that Windows ignores, and an activeCodePage anywhere is not wanted.
    for element in root.iter():
        local = element.tag.rsplit("}", 1)[-1]
        if local == "longPathAware":
            check(element is aware, "a longPathAware in %s" % element.tag)
        check(local != "activeCodePage", "an activeCodePage")

    print("the manifest of %s: %d of %d cases passed" % (program, cases - len(failures), cases))
    return 1 if failures or cases == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
