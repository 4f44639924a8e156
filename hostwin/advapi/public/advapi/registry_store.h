// The registry's keys and values in memory, and their text form in the registry file.
//
// Key paths are full paths that start with their root ("HKEY_CURRENT_USER\Control Panel");
// they keep the case they were made with and are found without regard to case.
#pragma once

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hostwin::advapi {

struct Value {
    std::string name; // as written; empty for the key's default value
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct Key {
    std::string path;
    std::vector<Value> values;

    const Value *Find(std::string_view name) const;
    void Set(Value value);
    bool Erase(std::string_view name);
};

// The two roots this runtime keeps: "HKEY_CURRENT_USER" and "HKEY_LOCAL_MACHINE".
// Gives the canonical root name for a long or short spelling (HKCU, HKLM), any case.
std::optional<std::string> CanonicalRoot(std::string_view name);

// Appends the components of a relative "a\b" to `full`, each after a '\'; false, with `full`
// as it was, for an empty component in the middle, a component longer than the platform
// allows or one holding a control character. A trailing '\' is allowed.
bool AppendPath(std::string &full, std::string_view path);

// "HKCU\a\b\" as the store names it, "HKEY_CURRENT_USER\a\b"; nullopt for no known root or
// a malformed path.
std::optional<std::string> FullPath(std::string_view path);

// Both roots always exist, as keys that may hold values of their own.
class Store {
  public:
    Store();
    const Key *Find(std::string_view path) const;
    Key *Find(std::string_view path);
    // Makes the key of a full path and every missing ancestor; gives whether it was new.
    Key &Create(std::string_view path, bool *created = nullptr);
    // Removes the key of a full path with every key below it; false for a root or a key that
    // is not there.
    bool EraseTree(std::string_view path);
    // Every key, in the order of their lower-case paths.
    std::vector<const Key *> Keys() const;

    // The file's text: a header, then one "[path]" section per key with one line per value.
    std::string Serialize() const;
    // Reads what Serialize wrote; lines it cannot read are skipped, never trusted.
    static Store Parse(std::string_view text);

  private:
    // By lower-case path; found from a lower-case view without a copy of the key.
    std::map<std::string, Key, std::less<>> keys_;
};

// Reads "dword:1", "dword:0x10", "sz:text", "hex:01,02" or "hex(N):..." into a value's type
// and data, for users and tests who set values from outside.
bool ParseTypedData(std::string_view text, DWORD &type, std::vector<BYTE> &data);

} // namespace hostwin::advapi
