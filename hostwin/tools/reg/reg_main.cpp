// reg: the runtime's registry from the command line, with the platform tool's syntax, messages
// and exit codes (0 done, 1 refused), so that what a user of the platform types works here.
// It changes the same file the programs read (see hostwin/README.md), under the same lock.
#include "reg_data.h"
#include "reg_request.h"

#include "advapi/registry_file.h"
#include "advapi/registry_store.h"
#include "core/text.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

using hostwin::advapi::Key;
using hostwin::advapi::Store;
using hostwin::advapi::Value;
using namespace hostwin::reg;

constexpr const char kDone[] = "reg: The operation completed successfully";
constexpr const char kCancelled[] = "reg: The registry operation was cancelled";
constexpr const char kNoKey[] = "reg: Unable to find the specified registry key";
constexpr const char kNoValue[] = "reg: Unable to find the specified registry value";
constexpr const char kBadRoot[] = "reg: Invalid system key";
constexpr const char kBadKey[] = "reg: Invalid key name";
constexpr const char kNotWritten[] = "reg: The registry could not be written";

// Errors go to stderr, apart from query output on stdout. The result is the exit code, so callers
// can return the call itself.
int Fail(const std::string &message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

// The result is 0 for any message, so an operation the user cancels also exits with 0.
int Done(const char *message = kDone) {
    std::printf("%s\n", message);
    return 0;
}

// "Yes" or "No" from the user; anything else asks again, and the end of the input is a no.
bool Confirm(const std::string &question) {
    for (;;) {
        std::printf("%s (Yes|No)", question.c_str());
        // The prompt has no newline, so without the flush it could stay in the buffer while the
        // program waits for input.
        std::fflush(stdout);
        std::string answer;
        // End of input has to leave the loop here; asking again would never get an answer and
        // would repeat the question forever.
        if (!std::getline(std::cin, answer))
            return false;
        // Only the first letter counts, in either case, so "y" and "Yes" are the same answer.
        if (!answer.empty() && (answer[0] == 'y' || answer[0] == 'Y'))
            return true;
        if (!answer.empty() && (answer[0] == 'n' || answer[0] == 'N'))
            return false;
    }
}

// The full path of the key typed, or the message that refuses it.
bool ResolveKey(const std::string &typed, std::string &full, std::string &error) {
    // The root is checked on its own first, so that a bad root gets a different message from a bad
    // path below a good one. For HKCU\Software the part checked is HKCU; without a backslash it is
    // the whole text.
    const auto root =
        hostwin::advapi::CanonicalRoot(std::string_view(typed).substr(0, typed.find('\\')));
    if (!root) {
        error = kBadRoot;
        return false;
    }
    const auto path = hostwin::advapi::FullPath(typed);
    if (!path) {
        error = kBadKey;
        return false;
    }
    full = *path;
    return true;
}

// A key's default value is the one with an empty name, shown as (Default).
std::string ValueLine(const Value &value) {
    return "    " + (value.name.empty() ? std::string("(Default)") : value.name) + "    " +
           TypeName(value.type) + "    " + Show(value.type, value.data) + "\n";
}

// The keys directly below `path` (or, with `deep`, at any depth), in name order.
std::vector<const Key *> Below(const Store &store, const std::string &path, bool deep) {
    // The trailing backslash keeps out the key itself and neighbours that merely begin alike:
    // below HKCU\Soft, HKCU\Software does not match. Both sides are lowered, so case does not
    // matter.
    const std::string prefix = hostwin::core::LowerCopy(path) + "\\";
    std::vector<const Key *> found;
    for (const Key *key : store.Keys()) {
        const std::string lower = hostwin::core::LowerCopy(key->path);
        // After the prefix for HKCU\A, the key HKCU\A\B has no further backslash and is directly
        // below, while HKCU\A\B\C has one and is found only with `deep`. The pointers returned
        // belong to the store and are good only while its keys stay in place.
        if (lower.starts_with(prefix) &&
            (deep || lower.find('\\', prefix.size()) == std::string::npos))
            found.push_back(key);
    }
    return found;
}

int Query(const Request &request, const std::string &path) {
    const Store &store = hostwin::advapi::Current();
    const Key *key = store.Find(path);
    if (!key)
        return Fail(kNoKey);
    // Both /v and /ve arrive here, /ve as an empty name that finds the default value. A single
    // value is printed without the keys below, even if /s was given.
    if (request.value) {
        const Value *value = key->Find(*request.value);
        if (!value) {
            // The blank line goes to stdout even on failure; the message itself goes to stderr.
            std::printf("\n");
            return Fail(kNoValue);
        }
        std::printf("\n%s\n%s\n", key->path.c_str(), ValueLine(*value).c_str());
        return 0;
    }
    std::string out = "\n" + key->path + "\n";
    for (const auto &value : key->values)
        out += ValueLine(value);
    // With /s every key below is listed with its values; without it only the paths of the direct
    // children follow.
    if (request.recurse) {
        for (const Key *below : Below(store, path, true)) {
            out += "\n" + below->path + "\n";
            for (const auto &value : below->values)
                out += ValueLine(value);
        }
        out += "\n";
    } else {
        out += "\n";
        for (const Key *below : Below(store, path, false))
            out += below->path + "\n";
    }
    // The text holds names and data from the registry, so it is written with fputs: a percent sign
    // in it must not be read as a printf format.
    std::fputs(out.c_str(), stdout);
    return 0;
}

int Add(const Request &request, const std::string &path) {
    // Type and data are both checked before the user is asked and before the store is changed, so
    // a refused command leaves the registry as it was.
    const auto type = TypeByName(request.type);
    if (!type)
        return Fail("reg: Unsupported registry data type [" + request.type + "]");
    DataError error = DataError::None;
    const auto data = Encode(*type, request.data.value_or(""), request.separator, error);
    if (error == DataError::Number)
        return Fail("reg: The option [/d] must be followed by a valid numeric value");
    if (error == DataError::Hex)
        return Fail("reg: The option [/d] must be followed by a valid hexadecimal value");
    // Without /v the key's default value is set, as with /ve.
    const std::string name = request.value.value_or("");
    // Confirm stands last in the condition below, so the question appears only if the value
    // already exists. With /f the lookup is skipped too.
    if (!request.force) {
        const Key *key = hostwin::advapi::Current().Find(path);
        if (key && key->Find(name) &&
            !Confirm("The registry value '" + (name.empty() ? "(Default)" : name) +
                     "' already exists. Do you want to overwrite it?"))
            return Done(kCancelled);
    }
    // The change goes to the store that Modify hands in, not to the one Current gave for the
    // question.
    const bool written = hostwin::advapi::Modify([&](Store &store) {
        store.Create(path).Set(Value{name, *type, data});
        return true;
    });
    return written ? Done() : Fail(kNotWritten);
}

int Delete(const Request &request, const std::string &path) {
    const Key *key = hostwin::advapi::Current().Find(path);
    if (!key)
        return Fail(kNoKey);
    // With neither a value name nor /va the key itself goes, along with the tree below it.
    const bool whole_key = !request.value && !request.all_values;
    // A full path without a backslash is a bare root. Removing a value from a root, or all of them
    // with /va, is still allowed.
    if (whole_key && path.find('\\') == std::string::npos)
        return Fail(kBadRoot); // a root is never deleted
    // A missing value is reported before the question, so the user is not asked to confirm a
    // deletion that cannot happen.
    if (request.value && !key->Find(*request.value))
        return Fail(kNoValue);
    if (!request.force) {
        std::string question;
        if (whole_key)
            question = "Are you sure you want to delete the registry key '" + key->path + "'?";
        else if (request.all_values)
            question =
                "Are you sure you want to delete all registry values in '" + key->path + "'?";
        else
            question = "Are you sure you want to delete the registry value '" +
                       (request.value->empty() ? std::string("(Default)") : *request.value) + "'?";
        if (!Confirm(question))
            return Done(kCancelled);
    }
    const bool written = hostwin::advapi::Modify([&](Store &store) {
        if (whole_key)
            return store.EraseTree(path);
        // The key is looked up again in the store handed in, because `key` belongs to the one
        // Current returned. If it is not there, false is returned with nothing changed.
        Key *changed = store.Find(path);
        if (!changed)
            return false;
        if (request.all_values)
            changed->values.clear();
        else
            changed->Erase(*request.value);
        return true;
    });
    return written ? Done() : Fail(kNotWritten);
}

void Help(const std::string &operation) {
    // An empty name prints every section, otherwise only the matching one. The names must be in
    // upper case, which is how Parse fills in help_for.
    if (operation.empty() || operation == "ADD")
        std::printf(
            "REG ADD <key> [/v <name> | /ve] [/t <type>] [/s <separator>] [/d <data>] [/f]\n");
    if (operation.empty() || operation == "QUERY")
        std::printf("REG QUERY <key> [/v <name> | /ve] [/s]\n");
    if (operation.empty() || operation == "DELETE")
        std::printf("REG DELETE <key> [/v <name> | /ve | /va] [/f]\n");
    if (operation.empty() || operation == "ADD")
        std::printf("  <key>   HKCU\\path or HKLM\\path (HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE)\n"
                    "  <type>  REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD, REG_QWORD,\n"
                    "          REG_BINARY, REG_NONE, REG_DWORD_BIG_ENDIAN\n");
}

} // namespace

int main(int argc, char **argv) {
    // The program's own name is left out, so the verb is the first argument Parse sees.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const Parsed parsed = Parse(arguments);
    if (!parsed.request)
        return Fail(parsed.error);
    const Request &request = *parsed.request;
    // Help is handled before the key is resolved, since a help request carries no key and
    // ResolveKey would refuse it.
    if (request.operation == Operation::Help) {
        Help(request.help_for);
        return 0;
    }
    std::string path, error;
    if (!ResolveKey(request.key, path, error))
        return Fail(error);
    switch (request.operation) {
    case Operation::Add:
        return Add(request, path);
    case Operation::Query:
        return Query(request, path);
    case Operation::Delete:
        return Delete(request, path);
    // Already handled above; listed so that the switch names each operation.
    case Operation::Help:
        break;
    }
    return 0;
}
