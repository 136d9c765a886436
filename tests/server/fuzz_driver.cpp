// Runs the fuzz target over a bounded number of inputs: a corpus of the
// requests' real forms, and mutations of them from a fixed seed, so every
// run is the same and ctest can run it.
//
//   server_fuzz [--runs N] [--seed S]
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

// Feeds the fuzz target a repeatable series of inputs. First every Corpus entry goes in as it
// stands; then, for each run, main picks an entry, lets Mutate change a copy and passes on the
// result. One random engine makes both the pick and the changes, so the seed, the order of the
// draws and the contents of both tables together fix the inputs. The target aborts the process on
// a broken check, so the closing line prints only when the calls have returned.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// Must not be empty, since picks are made modulo its size. Adding an entry changes what a given
// seed produces.
const std::vector<std::string> Corpus = {
    "",
    "(white=Steinitz*)",
    "(|(white=van*der*)(black=van*der*))",
    "(&(date>=1886)(date<=1887))",
    "(date=1886.*)",
    "(&(&(elow>=2400)(elow<=2600))(&(elob>=2400)(elob<=2600)))",
    "(|(result=1-0)(result=1/2-1/2)(result=0-1))",
    "(&(white=a\\2a\\28\\29\\5c\\00*)(site=New*York*))",
    "(!(event=*))",
    "(ps=l_|xWNMeBtao]M?pwYWNUUBrl_|o)",
    "TjWN]UBrh_|WkFb_o]EeBtd_{zWN^o",
    "TjWN]UBrh_|WkFb_K]EeBtd_{zWN^o",
    "TjWN\\_{yYO|WkFb_o]EeBtd_{zWN^o",
    "/scripts/server.dll?ldapsearchpocket?snd@@@",
    "/velmora/chessext.dll?readtree?0TjWN%5DUBrh_%7CWkFb_o%5DEeBtd_%7BzWN%5Eo",
};

const std::vector<std::string> Tokens = {
    "(",  ")",     "&",  "|",    "!",    "*", "\\",  "\\2a", "\\5c", "=",   ">=",       "<=",
    "~=", "white", "ps", "elow", "date", "%", "%3F", "%00",  "?",    "@@@", "\xC3\xBC", "\xFF"};

std::string Mutate(std::string s, std::mt19937_64& random) {
    const int steps = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < steps; ++i) {
        // Runs from 0 to the length itself, so an insert can also append. Cases 0 and 2 need an
        // existing byte and fold the end back to the start: in a 3-byte string, 3 becomes index 0.
        const std::size_t at = s.empty() ? 0 : random() % (s.size() + 1);
        switch (random() % 6) {
            case 0:
                if (!s.empty()) s[at % s.size()] ^= static_cast<char>(1u << (random() % 8));
                break;
            case 1:
                s.insert(at, 1, static_cast<char>(random() % 256));
                break;
            case 2:
                if (!s.empty()) s.erase(at % s.size(), 1 + random() % 4);
                break;
            case 3:
                s.insert(at, Tokens[random() % Tokens.size()]);
                break;
            case 4:
                if (!s.empty()) {
                    const std::size_t from = random() % s.size();
                    s.insert(at, s.substr(from, 1 + random() % 16));
                }
                break;
            default:
                // Keeps the bytes before the cut and appends a whole entry; a cut at 0 swaps the
                // input for that entry.
                s = s.substr(0, at) + Corpus[random() % Corpus.size()];
                break;
        }
    }
    return s.substr(0, 20000);
}

}  // namespace

int main(int argc, char** argv) {
    long runs = 20000;
    unsigned long long seed = 2254;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--runs")) runs = std::atol(argv[i + 1]);
        if (!std::strcmp(argv[i], "--seed")) seed = std::strtoull(argv[i + 1], nullptr, 10);
    }
    std::mt19937_64 random(seed);
    for (const std::string& input : Corpus)
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    for (long r = 0; r < runs; ++r) {
        const std::string input = Mutate(Corpus[random() % Corpus.size()], random);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
    std::printf("server_fuzz: %ld inputs, no failure\n", runs + static_cast<long>(Corpus.size()));
    return 0;
}
