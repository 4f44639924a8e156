// What one reg command line asks for, read with the platform tool's syntax:
//   reg add    KEY [/v NAME | /ve] [/t TYPE] [/s SEPARATOR] [/d DATA] [/f]
//   reg query  KEY [/v NAME | /ve] [/s]
//   reg delete KEY [/v NAME | /ve | /va] [/f]
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace hostwin::reg {

enum class Operation { Add, Query, Delete, Help };

struct Request {
    Operation operation = Operation::Help;
    std::string key;                  // as typed
    std::optional<std::string> value; // /v NAME, or "" for /ve; none: the whole key
    bool all_values = false;          // /va
    std::string type = "REG_SZ";      // /t, as typed
    std::optional<std::string> data;  // /d
    char separator = '\0';            // /s SEPARATOR of REG_MULTI_SZ items ("\0" by default)
    bool force = false;               // /f
    bool recurse = false;             // query /s
    std::string help_for;             // Help: "" for reg itself, else "ADD", "QUERY", ...
};

// Gives the request, or the message of the syntax error (the tool's own wording).
struct Parsed {
    std::optional<Request> request;
    std::string error;
};
Parsed Parse(const std::vector<std::string> &arguments);

} // namespace hostwin::reg
