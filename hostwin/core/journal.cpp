/*
 * Records platform calls in one list shared by the process, while the current driver keeps a
 * journal. Journal adds a call with its result; JournalOpen adds one with result 0, which
 * JournalClose later fills in by index.
 */
#include "core/journal.h"

#include "drivers/driver.h"
#include "core/journal_store.h"

namespace hostwin::core {

std::vector<hostwin::testing::Call> &JournalEntries() {
    // Never deleted, so calls made during static destruction still find it.
    static auto *entries = new std::vector<hostwin::testing::Call>();
    return *entries;
}

void Journal(const char *name, std::initializer_list<std::uint64_t> args, std::uint64_t result) {
    if (!driver::Current().KeepsJournal())
        return;
    JournalEntries().push_back(
        {name, std::vector<std::uint64_t>(args), result, driver::Current().Now()});
}

std::size_t JournalOpen(const char *name, std::initializer_list<std::uint64_t> args) {
    // The largest size_t stands for no entry; JournalClose's bounds check then skips it.
    if (!driver::Current().KeepsJournal())
        return static_cast<std::size_t>(-1);
    JournalEntries().push_back(
        {name, std::vector<std::uint64_t>(args), 0, driver::Current().Now()});
    return JournalEntries().size() - 1;
}

void JournalClose(std::size_t entry, const char *name, std::uint64_t result) {
    auto &entries = JournalEntries();
    // The journal may have been cleared in between.
    if (entry < entries.size() && entries[entry].name == name)
        entries[entry].result = result;
}

} // namespace hostwin::core
