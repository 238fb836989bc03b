#!/bin/sh
# The foreign builds as a user may set them up, in a copy of the tree
# built in a scratch folder: Ninja for a generator, the DOS and Windows
# compilers and windres given on the command line (wrappers that log their
# calls, then run the real tools), and a CXXFLAGS and LDFLAGS in the
# environment that would break both programs' builds if they reached them.
# Checked:
#   - each wrapper was called, so the tools given are the ones used;
#   - the page's toolchain file is the one beside the em++ given, where
#     emsdk keeps it (the page is not built);
#   - VARURORU.COM and varuroru.exe are byte for byte the build's own,
#     made at another time in another folder with another generator and
#     without the flags: nothing of these reaches them;
#   - varuroru.exe's link time stamp is 0, which keeps it reproducible;
#   - after a message of src/varuroru.cpp is edited, a build makes both
#     programs anew with the new text: the foreign builds run at every
#     build, so every test of theirs tests today's program.
#
#   foreign_builds.sh CMAKE SOURCE_ROOT VARURORU.COM varuroru.exe DOS_CXX WINDOWS_CXX WINDOWS_RC
set -u
cmake=$1 root=$2 com=$3 exe=$4 dos_cxx=$5 windows_cxx=$6 windows_rc=$7
. "$(dirname "$0")/../tally.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The tree without its git folder, the page's node modules or any build
# folder inside it (one that holds a CMakeCache.txt).
mkdir "$work/tree"
tar -C "$root" --exclude=./.git --exclude=node_modules --exclude-tag-all=CMakeCache.txt -cf - . |
    tar -C "$work/tree" -xf -

mkdir "$work/tools"
wrapper() {  # wrapper NAME TOOL: $work/tools/NAME logs its arguments to $work/NAME.log, then runs TOOL
    printf '#!/bin/sh\necho "$*" >> "%s/%s.log"\nexec "%s" "$@"\n' "$work" "$1" "$2" > "$work/tools/$1"
    chmod +x "$work/tools/$1"
}
wrapper dos-cxx "$dos_cxx"
wrapper windows-cxx "$windows_cxx"
wrapper logged-windres "$windows_rc"  # windres in its name, by which CMake knows its options

# An em++ as emsdk lays it out, its toolchain file in the folder beside it.
emsdk=$work/emsdk/upstream/emscripten
mkdir -p "$emsdk/cmake/Modules/Platform"
touch "$emsdk/cmake/Modules/Platform/Emscripten.cmake"
printf '#!/bin/sh\nexit 1\n' > "$emsdk/em++"
chmod +x "$emsdk/em++"

export CXXFLAGS=-fsanitize=address LDFLAGS=-fsanitize=address CMAKE_BUILD_PARALLEL_LEVEL=4
build() {  # build: the two foreign builds; fails the test with its output
    if ! timeout 600 "$cmake" --build "$work/b" --target dos windows > "$work/out" 2>&1; then
        fail "the build failed: $(tail -40 "$work/out")"
        finish "foreign builds"
    fi
}
if ! timeout 120 "$cmake" -S "$work/tree" -B "$work/b" -G Ninja -DVARURORU_BUILD_TESTS=OFF \
        -DVARURORU_BUILD_DOS=ON -DVARURORU_BUILD_WINDOWS=ON -DVARURORU_BUILD_WEB=ON \
        -DVARURORU_EMXX="$emsdk/em++" \
        -DVARURORU_DOS_CXX="$work/tools/dos-cxx" -DVARURORU_WINDOWS_CXX="$work/tools/windows-cxx" \
        -DVARURORU_WINDOWS_RC="$work/tools/logged-windres" > "$work/out" 2>&1; then
    fail "the configuration failed: $(cat "$work/out")"
    finish "foreign builds"
fi
# The top level calls the DOS compiler itself, to see that it makes
# 16-bit code; only the foreign builds' calls count.
rm -f "$work"/*.log
build

if grep -q -x "VARURORU_EMSCRIPTEN_TOOLCHAIN:FILEPATH=$emsdk/cmake/Modules/Platform/Emscripten.cmake" \
        "$work/b/CMakeCache.txt"; then pass
else fail "the toolchain file beside em++ was not taken: $(grep VARURORU_EMSCRIPTEN_TOOLCHAIN "$work/b/CMakeCache.txt")"; fi
for tool in dos-cxx windows-cxx logged-windres; do
    if [ -s "$work/$tool.log" ]; then pass; else fail "the $tool given was not called"; fi
done
for program in "$com" "$exe"; do
    name=$(basename "$program")
    if cmp -s "$program" "$work/b/$name"; then pass
    else fail "$name differs from the build's own: $(cmp "$program" "$work/b/$name" 2>&1)"; fi
done

# The COFF header follows "PE\0\0", whose offset is at 0x3C; its time
# stamp is 4 bytes in, after the machine and the count of sections.
pe=$(od -An -tu4 -j 60 -N 4 "$work/b/varuroru.exe" | tr -d ' ')
stamp=$(od -An -tu4 -j $((pe + 8)) -N 4 "$work/b/varuroru.exe" | tr -d ' ')
if [ "$stamp" = 0 ]; then pass; else fail "varuroru.exe's link time stamp is $stamp, not 0"; fi

# An edit of the help text, and a build after it.
sed -i 's/other codepages, both ways\./other codepages, both ways (edited)./' "$work/tree/src/varuroru.cpp"
grep -q 'both ways (edited)' "$work/tree/src/varuroru.cpp" || fail "the help text to edit is not in src/varuroru.cpp"
build
for name in VARURORU.COM varuroru.exe; do
    if grep -q -a 'both ways (edited)' "$work/b/$name"; then pass
    else fail "$name does not hold the edited help text after a build"; fi
done
finish "foreign builds"
