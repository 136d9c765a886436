// What the fuzz tests share. Each runs a seeded loop over mutated inputs: in
// ctest a bounded number of them; for the long run on demand (`make fuzz`)
// for VELMORA_FUZZ_SECONDS seconds each. VELMORA_FUZZ_SEED repeats a run.
// Every run prints one line of figures: inputs, seconds, seed, findings.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::test_support {

class FuzzRun {
  public:
    // `ctestInputs`: how many inputs a run in ctest takes.
    FuzzRun(std::string target, std::uint64_t ctestInputs)
        : target_(std::move(target)), limit_(ctestInputs), start_(Clock::now()) {
        if (const char* s = std::getenv("VELMORA_FUZZ_SECONDS")) seconds_ = std::atof(s);
        seed_ = 20240611;
        if (const char* s = std::getenv("VELMORA_FUZZ_SEED")) seed_ = std::strtoull(s, nullptr, 10);
        random_.seed(seed_);
    }
    ~FuzzRun() {
        const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
        std::printf("fuzz %s: %llu inputs in %.1f s (seed %llu), %d findings\n", target_.c_str(),
                    static_cast<unsigned long long>(inputs_), elapsed,
                    static_cast<unsigned long long>(seed_), Findings());
        std::fflush(stdout);
    }
    FuzzRun(const FuzzRun&) = delete;
    FuzzRun& operator=(const FuzzRun&) = delete;

    // True while the run goes on: until the first finding, and then until
    // the input count (ctest) or the time (long run) is used up.
    bool Next() {
        if (Findings() > 0) return false;
        if (seconds_ > 0) {
            if ((inputs_ & 15) == 0 &&
                std::chrono::duration<double>(Clock::now() - start_).count() >= seconds_)
                return false;
        } else if (inputs_ >= limit_) {
            return false;
        }
        ++inputs_;
        return true;
    }
    std::uint64_t Inputs() const { return inputs_; }
    bool Long() const { return seconds_ > 0; }
    std::mt19937_64& Random() { return random_; }
    std::uint64_t Below(std::uint64_t n) { return n == 0 ? 0 : random_() % n; }

  private:
    using Clock = std::chrono::steady_clock;

    static int Findings() {
        const ::testing::TestResult* result =
            ::testing::UnitTest::GetInstance()->current_test_info()->result();
        int failed = 0;
        for (int i = 0; i < result->total_part_count(); ++i)
            if (result->GetTestPartResult(i).failed()) ++failed;
        return failed;
    }

    std::string target_;
    std::uint64_t limit_;
    double seconds_ = 0;
    std::uint64_t seed_ = 0;
    std::uint64_t inputs_ = 0;
    std::mt19937_64 random_;
    Clock::time_point start_;
};

// Byte-level and PGN-aware changes: the places where game bounds, comments,
// tags and line ends meet are where readers have gone wrong.
inline std::string MutatePgn(std::string text, std::mt19937_64& random) {
    static const std::vector<std::string> pieces = {
        "{",
        "}",
        "(",
        ")",
        ";",
        "%",
        "[",
        "]",
        "\"",
        "\\",
        "\r",
        "\n",
        "\r\n",
        "\n\n",
        "\xEF\xBB\xBF",
        "\x1A",
        "\t",
        " ",
        "$",
        "*",
        "1-0",
        "0-1",
        "1/2-1/2",
        "--",
        "e4",
        "O-O",
        "=Q",
        "[Event \"x\"]",
        "\n[Event \"x\"]\n",
        "\n\n[White \"w\"]\n",
        "[%clk 0:01]",
        "[SetUp \"1\"]\n[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n",
        "1. e4 (1. d4 (1. c4)) e5",
        "{\n\n[Event \"in a comment\"]\n",
        std::string(1, '\0')};
    auto lineStart = [&](std::size_t at) {
        while (at > 0 && text[at - 1] != '\n' && text[at - 1] != '\r') --at;
        return at;
    };
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
        const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
        switch (random() % 9) {
            case 0:  // a structural piece anywhere
                text.insert(at, pieces[random() % pieces.size()]);
                break;
            case 1:  // ... or at a line start
                text.insert(lineStart(std::min(at, text.size())), pieces[random() % pieces.size()]);
                break;
            case 2:  // some bytes gone
                if (at < text.size()) text.erase(at, 1 + random() % 200);
                break;
            case 3:  // a line doubled
                if (at < text.size()) {
                    const std::size_t from = lineStart(at);
                    const std::size_t to = text.find('\n', at);
                    text.insert(
                        from,
                        text.substr(from, (to == std::string::npos ? text.size() : to + 1) - from));
                }
                break;
            case 4:  // one byte changed
                if (at < text.size()) text[at] = static_cast<char>(random());
                break;
            case 5:  // cut short
                text.resize(at);
                break;
            case 6: {  // line ends changed over a stretch
                const char* ends[] = {"\n", "\r\n", "\r"};
                const std::string end = ends[random() % 3];
                std::string out = text.substr(0, at);
                for (std::size_t i = at; i < text.size() && i < at + 2000; ++i) {
                    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
                    if (text[i] == '\n' || text[i] == '\r')
                        out += end;
                    else
                        out += text[i];
                }
                if (at + 2000 < text.size()) out += text.substr(at + 2000);
                text = std::move(out);
                break;
            }
            case 7:  // a long line
                text.insert(lineStart(std::min(at, text.size())),
                            "[Annotator \"" + std::string(1000 + random() % 70000, 'x') + "\"]\n");
                break;
            default:  // a stretch moved elsewhere
                if (at < text.size()) {
                    const std::string part = text.substr(at, 1 + random() % 300);
                    text.erase(at, part.size());
                    text.insert(text.empty() ? 0 : random() % (text.size() + 1), part);
                }
                break;
        }
    }
    return text;
}

// A stretch of whole lines of `text`, about `bytes` long, starting at a
// random line: small inputs out of a large corpus.
inline std::string Slice(const std::string& text, std::size_t bytes, std::mt19937_64& random) {
    if (text.size() <= bytes) return text;
    std::size_t from = random() % (text.size() - bytes);
    while (from > 0 && text[from - 1] != '\n') --from;
    std::size_t to = std::min(text.size(), from + bytes);
    while (to < text.size() && text[to - 1] != '\n') ++to;
    return text.substr(from, to - from);
}

#ifdef VELMORA_DATA
// The real PGN files of the test data and the regression inputs.
inline const std::vector<std::string>& PgnCorpus() {
    static const std::vector<std::string> corpus = [] {
        std::vector<std::string> texts;
        for (const char* folder : {"/pgn", "/regressions"}) {
            std::vector<std::filesystem::path> files;
            std::error_code ignored;
            for (const auto& entry :
                 std::filesystem::directory_iterator(std::string(VELMORA_DATA) + folder, ignored))
                if (entry.path().extension() == ".pgn") files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const auto& file : files) {
                std::ifstream in(file, std::ios::binary);
                texts.emplace_back(std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>());
            }
        }
        return texts;
    }();
    return corpus;
}

// A mutated slice of one corpus file.
inline std::string PgnFuzzInput(FuzzRun& run, std::size_t bytes = 4000) {
    const std::vector<std::string>& corpus = PgnCorpus();
    if (corpus.empty()) return {};
    std::string text = Slice(corpus[run.Below(corpus.size())], bytes, run.Random());
    // Now and then two slices joined, as cat joins files.
    if (run.Below(4) == 0) text += Slice(corpus[run.Below(corpus.size())], bytes / 2, run.Random());
    return MutatePgn(std::move(text), run.Random());
}
#endif

}  // namespace velmora::test_support
