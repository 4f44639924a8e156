#include "core/journal.h"

#include "core/journal_store.h"

namespace hostwin::core {

std::vector<hostwin::testing::Call> &JournalEntries() {
    // Never deleted, so calls made during static destruction still find it.
    static auto *entries = new std::vector<hostwin::testing::Call>();
    return *entries;
}

namespace {
// Set when the process's driver keeps the journal; its clock stamps the entries.
JournalClock journal_clock = nullptr;
} // namespace

void KeepJournal(JournalClock clock) {
    journal_clock = clock;
}

void Journal(const char *name, std::initializer_list<std::uint64_t> args, std::uint64_t result) {
    if (!journal_clock)
        return;
    JournalEntries().push_back({name, std::vector<std::uint64_t>(args), result, journal_clock()});
}

std::size_t JournalOpen(const char *name, std::initializer_list<std::uint64_t> args) {
    if (!journal_clock)
        return static_cast<std::size_t>(-1);
    JournalEntries().push_back({name, std::vector<std::uint64_t>(args), 0, journal_clock()});
    return JournalEntries().size() - 1;
}

void JournalClose(std::size_t entry, const char *name, std::uint64_t result) {
    auto &entries = JournalEntries();
    // The journal may have been cleared in between.
    if (entry < entries.size() && entries[entry].name == name)
        entries[entry].result = result;
}

} // namespace hostwin::core
