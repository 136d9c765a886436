// The "eval" command of velmora-uci: the terms it prints add up, the values are
// White's, and the options set in the session reach it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "knowledge_fixture.h"

namespace {

// Term name -> value of one "eval" reply (the recognizer line as value 1 for a draw).
std::map<std::string, int> EvalOf(const std::string& fen, const std::string& options = "") {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/velmora-eval-test-XXXXXX";
    if (mkdtemp(dir) == nullptr) return {};
    std::ostringstream command;
    // The doubled backslashes reach the shell as \n and printf turns them into line ends. Text
    // passed in options must therefore end in the same escaped form.
    command << "printf 'uci\\n"
            << options << "position fen " << fen << "\\neval\\nquit\\n' | " << VELMORA_UCI_BINARY
            << " --engine-dir " << dir;
    std::map<std::string, int> terms;
    {
        // The inner scope ends before the directory is removed: pclose waits for the engine to
        // exit, so it is no longer using the directory by then.
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.str().c_str(), "r"), pclose);
        char line[256];
        while (pipe && fgets(line, sizeof line, pipe.get())) {
            std::string text(line);
            if (text.rfind("info string ", 0) != 0) continue;
            text = text.substr(12);
            if (text.rfind("recognizer", 0) == 0) {
                terms["draw"] = text.find("draw") != std::string::npos;
                continue;
            }
            // Names such as "draw offset" contain spaces, so the value is what follows the last
            // space, and the padding before it is trimmed from the name. std::stoi throws if that
            // part does not begin with a number.
            const size_t cut = text.find_last_of(' ');
            std::string name = text.substr(0, cut);
            name.erase(name.find_last_not_of(' ') + 1);
            terms[name] = std::stoi(text.substr(cut + 1));
        }
    }
    std::filesystem::remove_all(dir);
    return terms;
}

constexpr const char* kMiddlegame =
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R b KQ - 0 8";

TEST(EvalCommand, TermsAddUpToTheTotalFromWhitesSide) {
    std::map<std::string, int> t = EvalOf(kMiddlegame);
    ASSERT_EQ(t.count("total"), 1u);
    ASSERT_EQ(t["scale"], 0);
    EXPECT_EQ(t["pawns"] + t["knights"] + t["bishops"] + t["rooks"] + t["queens"] + t["king"] +
                  t["misc"] + t["tempo"] + t["mobility"] + t["centre"],
              t["positional"]);
    EXPECT_EQ(t["material"] + t["piece-square"] + t["draw offset"] + t["positional"], t["total"]);
    EXPECT_EQ(t["tempo"], -10);  // Black to move, White's side
    std::map<std::string, int> twin = EvalOf(MirrorFen(kMiddlegame));
    EXPECT_EQ(twin["total"], -t["total"]);
}

TEST(EvalCommand, SessionOptionsAndRecognizedDraws) {
    std::map<std::string, int> normal = EvalOf(kMiddlegame);
    // Knowledge at 200 percent leaves the printed positional sum alone and doubles its share in
    // the total: M + P becomes M + 2P.
    std::map<std::string, int> doubled =
        EvalOf(kMiddlegame, "setoption name Knowledge value 200\\n");
    EXPECT_EQ(doubled["positional"], normal["positional"]);
    EXPECT_EQ(doubled["total"], normal["total"] + normal["positional"]);
    std::map<std::string, int> draw = EvalOf("8/8/2k5/8/8/8/8/NN2K3 w - - 0 1");
    EXPECT_EQ(draw["draw"], 1);
    EXPECT_EQ(draw["total"], 0);
}

}  // namespace
