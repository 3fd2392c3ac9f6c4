// zolqa_array_text.h - reads the text form of a tessellation input array (one element a line: two integers an int pair, one number a double; '#' comments) into its 8-byte elements, for the sample host, its benchmark and its fuzz seeds.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zolqa_text {

// One 8-byte array element: a double, or two 32-bit ints (the first in bytes 0 to 3).
using Element = uint64_t;

inline Element PairElement(int32_t first, int32_t second)
{
    unsigned char bytes[8];
    std::memcpy(bytes, &first, 4);
    std::memcpy(bytes + 4, &second, 4);
    Element e;
    std::memcpy(&e, bytes, 8);
    return e;
}

inline Element DoubleElement(double value)
{
    Element e;
    std::memcpy(&e, &value, 8);
    return e;
}

namespace detail {

inline bool ParseInt32(const std::string &token, int32_t *out)
{
    errno = 0;
    char *end = nullptr;
    const long long v = std::strtoll(token.c_str(), &end, 10);
    if (end == token.c_str() || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return false;
    *out = static_cast<int32_t>(v);
    return true;
}

inline bool ParseDouble(const std::string &token, double *out)
{
    char *end = nullptr;
    const double v = std::strtod(token.c_str(), &end);
    if (end == token.c_str() || *end != '\0')
        return false;
    *out = v; // out of range reads as infinity or a denormal, which the library judges
    return true;
}

} // namespace detail

// Reads the elements of one line-oriented text into out. On a malformed line or a text
// without elements returns false with a message naming the line ("line 12: ...").
inline bool ParseArrayText(std::istream &in, std::vector<Element> &out, std::string &error)
{
    out.clear();
    std::string line;
    long number = 0;
    while (std::getline(in, line)) {
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string t; words >> t;)
            tokens.push_back(t);
        if (tokens.empty())
            continue;
        if (tokens.size() == 1) {
            double v = 0.0;
            if (!detail::ParseDouble(tokens[0], &v)) {
                error = "line " + std::to_string(number) + ": '" + tokens[0] + "' is not a number";
                return false;
            }
            out.push_back(DoubleElement(v));
        } else if (tokens.size() == 2) {
            int32_t a = 0, b = 0;
            for (int i = 0; i < 2; ++i) {
                if (!detail::ParseInt32(tokens[i], i == 0 ? &a : &b)) {
                    error = "line " + std::to_string(number) + ": '" + tokens[i] +
                            "' is not a 32-bit integer (a line of two items is an int pair)";
                    return false;
                }
            }
            out.push_back(PairElement(a, b));
        } else {
            error = "line " + std::to_string(number) + ": " + std::to_string(tokens.size()) +
                    " items; a line holds one number (a double) or two integers (an int pair)";
            return false;
        }
    }
    if (in.bad()) {
        error = "read error";
        return false;
    }
    if (out.empty()) {
        error = "no array elements (only blank or comment lines)";
        return false;
    }
    return true;
}

// Reads the file at path; a file that cannot be opened gives false with the reason.
inline bool ReadArrayText(const char *path, std::vector<Element> &out, std::string &error)
{
    std::ifstream in(path);
    if (!in) {
        error = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    return ParseArrayText(in, out, error);
}

} // namespace zolqa_text
