/*
 * Runs the conversions in memory, with no file or process: each call builds a fresh table, reads
 * the input string as a source and gathers the output in a buffer, whose filled part becomes the
 * result. An unknown encid throws before anything is converted.
 */
#include "convert.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#include "codepages.h"
#include "engine.h"

Table loadTable(const std::string& encid)
{
    Table table;
    // The default table goes in first, as in run, and loadlookuptable then works on that copy.
    std::memcpy(table.data(), defaultTable, sizeof defaultTable);
    if (loadlookuptable(encid.c_str(), table.data()) != tableLoaded) throw std::invalid_argument("unknown encid " + encid);
    return table;
}

namespace {

std::string convert(bool reverseConversion, const std::string& input, const std::string& encid)
{
    Table table = loadTable(encid);
    // Room for the largest growth: a trace line or an escape for every byte.
    std::vector<unsigned char> buffer(300 * input.size() + 1024);
    ByteSource source = sourceOverBytes(reinterpret_cast<const unsigned char*>(input.data()), input.size());
    ByteSink sink = sinkOverBytes(buffer.data(), buffer.size());
    if (reverseConversion)
        convertToUnicode(source, table.data(), sink);
    else
        convertToCodepage(source, table.data(), sink);
    // Tested before the result is built, so that output cut short can't pass for a whole one.
    if (sink.failed) throw std::length_error("output overflowed the test's buffer");
    return std::string(reinterpret_cast<const char*>(buffer.data()), sink.length);
}

}  // namespace

std::string forward(const std::string& input, const std::string& encid)
{
    return convert(false, input, encid);
}

std::string reverse(const std::string& input, const std::string& encid)
{
    return convert(true, input, encid);
}
