// Drives the conversions on memory, for the tests.
#ifndef VARURORU_TESTS_CONVERT_H
#define VARURORU_TESTS_CONVERT_H

#include <string>

#include "oracle.h"

// The table the program builds for encid.
Table loadTable(const std::string& encid);

// The forward (UTF-8 to code page) or reverse conversion of input.
std::string forward(const std::string& input, const std::string& encid);
std::string reverse(const std::string& input, const std::string& encid);

#endif
