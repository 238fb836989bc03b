// Prints the conversion rows of the end-to-end table as JSON, for the
// front ends that are not driven by a command line (the page's module):
// every case meant for Linux that converts the file {in} forward or back,
// with the output of a build without the trace.
//
//   e2e-conversion-rows > rows.json
//
// Each row: {"name", "reverse", "encid", "input", "out", "err", "exit"},
// the bytes in lower-case hexadecimal.
#include <iostream>
#include <string>
#include <vector>

#include "cases.h"

namespace {

// The case's argument words are [-r] encid {in}: a conversion of the
// input file, whose encid may also be one the registry refuses.
bool isConversion(const Case& c)
{
    if (!(c.builds & onLinux) || !c.stdoutPath.empty()) return false;
    if (c.args.size() == 2) return c.args[1] == "{in}";
    return c.args.size() == 3 && c.args[0] == "-r" && c.args[2] == "{in}";
}

// The Linux program's standard output without its trace lines, which
// begin "DEBUG " wherever they stand among the converted bytes.
std::string untraced(const std::string& out)
{
    std::string kept;
    for (std::size_t i = 0; i < out.size();) {
        if (out.compare(i, 6, "DEBUG ") == 0) {
            i = out.find('\n', i) + 1;
            continue;
        }
        kept += out[i++];
    }
    return kept;
}

std::string hexOf(const std::string& bytes)
{
    std::string text;
    for (unsigned char byte : bytes) {
        text += "0123456789abcdef"[byte >> 4];
        text += "0123456789abcdef"[byte & 0xF];
    }
    return text;
}

std::string quoted(const std::string& text)
{
    std::string json = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c < 0x20) {
            json += "\\u00";
            json += "0123456789abcdef"[c >> 4];
            json += "0123456789abcdef"[c & 0xF];
        } else {
            json += static_cast<char>(c);
        }
    }
    return json + "\"";
}

}  // namespace

int main()
{
    int rows = 0;
    std::cout << "[";
    for (const Case& c : allCases(VARURORU_VERSION, VARURORU_HOMEPAGE)) {
        if (!isConversion(c)) continue;
        bool reverse = c.args.size() == 3;
        std::cout << (rows++ == 0 ? "\n" : ",\n") << "{\"name\": " << quoted(c.name)
                  << ", \"reverse\": " << (reverse ? "true" : "false")
                  << ", \"encid\": " << quoted(c.args[reverse ? 1 : 0]) << ", \"input\": \"" << hexOf(c.input)
                  << "\", \"out\": \"" << hexOf(untraced(c.out)) << "\", \"err\": \"" << hexOf(c.err)
                  << "\", \"exit\": " << c.exit << "}";
    }
    std::cout << "\n]\n";
    return rows > 0 ? 0 : 1;
}
