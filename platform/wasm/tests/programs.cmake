# The test programs of the WebAssembly build, made by the page's build
# (web/CMakeLists.txt) with the module's compiler and flags, and run under
# node by the top level's tests (CMakeLists.txt here).

# The block converters as the module has them, with the tables they are
# prepared from, and nothing else of the program; the texts are made with
# the tests' own UTF-8 (tests/utf8.h).
add_executable(wasm-blocks-test ${wasm_dir}/tests/blocks_test.cpp ${wasm_dir}/blocks.cpp ${VARURORU_SIMD_SOURCES}
                                ${VARURORU_ROOT}/src/codepages.cpp)
target_link_libraries(wasm-blocks-test PRIVATE varuroru_settings)
target_include_directories(wasm-blocks-test PRIVATE ${VARURORU_ROOT}/tests)
target_compile_options(wasm-blocks-test PRIVATE ${flags})
# EXIT_RUNTIME: main's status is node's. SINGLE_FILE: the WebAssembly inside the script,
# which node then needs to fetch from nowhere.
target_link_options(wasm-blocks-test PRIVATE ${flags} -sENVIRONMENT=node -sEXIT_RUNTIME -sSINGLE_FILE)
