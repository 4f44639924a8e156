/*
 * Turns the words of a reg command line into a Request, or into the message that refuses them.
 * Parse takes them in a fixed order: the verb, then a key, then options in any order, some of
 * which take the next word as their argument. It stops at the first mistake and returns no
 * request, so a caller never sees a half-read one. It checks only the shape of the command;
 * whether the key, type and data make sense is left to the code that carries it out.
 */
#include "reg_request.h"

#include "core/text.h"

namespace hostwin::reg {

namespace {

// Only the ASCII letters change; other bytes, such as those of UTF-8 text, pass through as they
// are.
std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char &c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

bool IsOption(std::string_view word) {
    // A lone "/" or "-" is not an option, so it is accepted as a key here and refused where an
    // option is expected.
    return word.size() >= 2 && (word[0] == '/' || word[0] == '-');
}

Parsed SyntaxError(std::string_view operation) {
    // Without a verb the hint reads REG /?, with "add" it reads REG ADD /?.
    std::string help = operation.empty() ? "REG" : "REG " + Upper(operation);
    return {std::nullopt, "reg: Invalid syntax. Type \"" + help + " /?\" for help."};
}

Parsed InvalidOption(std::string_view word, std::string_view operation) {
    return {std::nullopt, "reg: Invalid option [" + std::string(word) + "]. Type \"REG " +
                              Upper(operation) + " /?\" for help."};
}

} // namespace

Parsed Parse(const std::vector<std::string> &arguments) {
    if (arguments.empty())
        return SyntaxError("");
    const std::string &verb = arguments[0];
    Request request;
    if (verb == "/?" || verb == "-?") {
        request.operation = Operation::Help;
        return {request, {}};
    }
    if (core::EqualsNoCase(verb, "add"))
        request.operation = Operation::Add;
    else if (core::EqualsNoCase(verb, "query"))
        request.operation = Operation::Query;
    else if (core::EqualsNoCase(verb, "delete"))
        request.operation = Operation::Delete;
    else
        return {std::nullopt, "reg: Invalid option [" + verb + "]. Type \"REG /?\" for help."};

    // Help for one verb is recognised only when /? is the sole word after it. Later in the line it
    // is refused as an invalid option.
    if (arguments.size() == 2 && (arguments[1] == "/?" || arguments[1] == "-?")) {
        request.help_for = Upper(verb);
        request.operation = Operation::Help;
        return {request, {}};
    }
    if (arguments.size() < 2 || IsOption(arguments[1]))
        return SyntaxError(verb);
    request.key = arguments[1];

    // The type and the separator have defaults in Request, so their fields cannot show whether
    // they were given. These flags catch a second /t or /s; the other options can be checked by
    // their own fields.
    bool typed = false, separated = false;
    for (std::size_t i = 2; i < arguments.size(); ++i) {
        const std::string &word = arguments[i];
        if (!IsOption(word))
            return SyntaxError(verb);
        // The leading mark is dropped and the case lowered, so /V, -v and /v are one option.
        const std::string option = core::LowerCopy(std::string_view(word).substr(1));
        const bool has_next = i + 1 < arguments.size();
        const bool add = request.operation == Operation::Add;
        const bool query = request.operation == Operation::Query;
        const bool del = request.operation == Operation::Delete;
        if (option == "v") {
            // /v, /ve and /va exclude each other, so a request never has both a value name and
            // all_values set. Delete relies on this when it reads the name.
            if (request.value || request.all_values || !has_next)
                return SyntaxError(verb);
            // The index moves past the argument, so a value really named /f can be given after /v
            // without being taken for an option.
            request.value = arguments[++i];
        } else if (option == "ve") {
            if (request.value || request.all_values)
                return SyntaxError(verb);
            // An empty string is not the same as no value: it names the key's default value, while
            // no value at all means the whole key.
            request.value = std::string();
        } else if (option == "va" && del) {
            if (request.value || request.all_values)
                return SyntaxError(verb);
            request.all_values = true;
        } else if (option == "f" && (add || del)) {
            if (request.force)
                return SyntaxError(verb);
            request.force = true;
        } else if (option == "t" && add) {
            if (typed || !has_next)
                return SyntaxError(verb);
            typed = true;
            request.type = arguments[++i];
        } else if (option == "d" && add) {
            if (request.data || !has_next)
                return SyntaxError(verb);
            request.data = arguments[++i];
        } else if (option == "s" && add) {
            // One character apart the items of a REG_MULTI_SZ.
            if (separated || !has_next || arguments[i + 1].size() != 1)
                return SyntaxError(verb);
            separated = true;
            // The length check above guarantees that there is a first character to read.
            request.separator = arguments[++i][0];
        } else if (option == "s" && query) {
            if (request.recurse)
                return SyntaxError(verb);
            request.recurse = true;
        } else {
            // An option that exists but belongs to another verb also ends here, such as /t with
            // query. The message shows the word as typed.
            return InvalidOption(word, verb);
        }
    }
    return {request, {}};
}

} // namespace hostwin::reg
