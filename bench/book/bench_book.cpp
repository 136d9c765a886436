// Book lookups on the shipped book and the time one build of it takes.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "book/book.h"
#include "book_inspect.h"
#include "book_sources.h"

using Clock = std::chrono::steady_clock;
using namespace velmora::book;

namespace {

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

}  // namespace

int main() {
    const std::string book = std::string(VELMORA_ASSETS) + "/book.pbk";
    std::vector<BookRecord> records;
    std::string why = "no records";
    // An empty book must stop here too, since the modulo below divides by the record count; the
    // preset text in why then still gives the message a reason.
    if (!ReadBookFile(book, records, why) || records.empty()) {
        std::fprintf(stderr, "bench-book: cannot read %s: %s\n", book.c_str(), why.c_str());
        return 1;
    }
    // The fixed seed makes every run draw the same sequence, so figures from two runs compare the
    // same lookups.
    std::mt19937 g(1);
    constexpr int kLookups = 20000;
    for (const bool hits : {true, false}) {
        const auto start = Clock::now();
        int found = 0;
        for (int i = 0; i < kLookups; ++i) {
            // One draw per lookup in both passes: a known key comes from a random record, so a key
            // held by several records is drawn more often.
            const uint32_t key =
                hits ? records[g() % records.size()].key : static_cast<uint32_t>(g());
            BookCandidates c;
            found += CollectBookCandidates(book, key, kBookNormal, c);
        }
        // Read before printing, so the output is not timed, though drawing the keys is; 20000
        // lookups in 0.5 s give 40000 per second.
        const double s = Seconds(start);
        std::printf("book lookups (%s): %d in %.3f s, %.0f per second, %d found\n",
                    hits ? "known positions" : "random keys", kLookups, s, kLookups / s, found);
    }

    std::vector<std::filesystem::path> sources;
    std::istringstream list(VELMORA_BOOK_SOURCES);
    // The source paths arrive as one string, separated by '|'.
    for (std::string s; std::getline(list, s, '|');) sources.emplace_back(s);
    std::vector<unsigned char> bytes;
    std::string error;
    const auto start = Clock::now();
    if (!BuildBookBytes(sources, BuildOptions{}, bytes, nullptr, error)) {
        std::fprintf(stderr, "bench-book: cannot read %s\n", error.c_str());
        return 1;
    }
    std::printf("book build from %zu sources: %.2f s, %zu records\n", sources.size(),
                Seconds(start), bytes.size() / kBookRecordBytes);
    return 0;
}
