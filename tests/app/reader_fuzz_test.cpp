// Random, truncated and mutated bytes into both file readers. A reader must
// never crash (the suite runs under AddressSanitizer too) and what it accepts
// must be a valid record.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "app/app_config.h"
#include "app/english_messages.h"
#include "app/message_catalog.h"
#include "chess/text_encoding.h"

namespace velmora::app {
namespace {

constexpr int kIterations = 20000;
// Each message file is a few kilobytes, so fewer rounds cover it as well.
constexpr int kMessageIterations = 3000;

std::string Mutate(std::string bytes, std::mt19937& rng) {
    std::uniform_int_distribution<int> op(0, 3);
    std::uniform_int_distribution<int> byte(0, 255);
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
        const std::size_t at = rng() % bytes.size();
        switch (op(rng)) {
            case 0:
                bytes[at] = static_cast<char>(byte(rng));
                break;
            case 1:
                bytes.resize(at);
                break;
            case 2:
                bytes.insert(at, 1, static_cast<char>(byte(rng)));
                break;
            default:
                bytes[at] = static_cast<char>(bytes[at] ^ (1 << (rng() % 8)));
                break;
        }
    }
    return bytes;
}

std::string RandomBytes(std::mt19937& rng, std::size_t maxLength) {
    std::string bytes(rng() % (maxLength + 1), '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    return bytes;
}

void ExpectValidSettings(const AppConfig& c) {
    for (std::int32_t flag :
         {c.flipBoard, c.moveSound, c.coach, c.markLastMove, c.oneTapInput, c.showLegalMoves,
          c.permanentBrain, c.learning, c.preferOpen, c.saveEnergy})
        ASSERT_TRUE(flag == 0 || flag == 1);
    ASSERT_TRUE(c.analysisLines >= 1 && c.analysisLines <= 6);
    ASSERT_TRUE(c.newMoveMode >= 0 && c.newMoveMode <= 3);
    ASSERT_TRUE(c.openingBook >= 0 && c.openingBook <= 4);
    ASSERT_TRUE(c.replaySpeedMs == 250 || c.replaySpeedMs == 1200 || c.replaySpeedMs == 2800);
    ASSERT_TRUE(c.pieceSet.Index() >= 0 && c.pieceSet.Index() < 4);
    ASSERT_TRUE(c.boardTheme.Index() >= 0 && c.boardTheme.Index() < 7);
    ASSERT_TRUE(IsColorRef(c.boardTheme.LightColor()) && IsColorRef(c.boardTheme.DarkColor()));
    ASSERT_TRUE(c.layoutMode == 0 || c.layoutMode == 1);
    ASSERT_TRUE(c.clockSide0Ms >= 0 && c.clockSide1Ms >= 0);
    ASSERT_LE(c.databaseName.size(), ConfigReader::kMaxStringLength);
}

TEST(ReaderFuzzTest, ConfigurationReaderSurvivesDamagedFiles) {
    std::mt19937 rng(20240611);
    AppConfig seed("/nonexistent");
    seed.databaseName = u"/home/anna/games.pgn";
    seed.boardTheme.SetIndex(4);
    const std::string valid = seed.Serialize();
    int accepted = 0;
    for (int i = 0; i < kIterations; ++i) {
        std::string bytes = i % 4 == 0 ? RandomBytes(rng, 400) : Mutate(valid, rng);
        if (i % 4 == 0 && bytes.size() >= 4) bytes.replace(0, 4, std::string("\x0F\0\0\0", 4));
        AppConfig config("/nonexistent");
        if (!config.Deserialize(bytes)) continue;
        ++accepted;
        ExpectValidSettings(config);
        // What was accepted is written back and read again unchanged.
        AppConfig again("/nonexistent");
        ASSERT_TRUE(again.Deserialize(config.Serialize()));
        ASSERT_EQ(again.Serialize(), config.Serialize());
    }
    EXPECT_GT(accepted, 0);  // the mutations reach the code past the checks
}

TEST(ReaderFuzzTest, MessageReaderSurvivesDamagedFiles) {
    std::mt19937 rng(77);
    // The shipped English file with some awkward lines added: CR LF, quotes
    // inside a value, an unknown key, an unclosed value, non-ASCII text.
    const std::string valid = std::string(EnglishMessageFile()) +
                              "; comment\r\nKingChar,\"K\"\r\nComment,\"a \"b\" c\"\n"
                              "Bogus,\"x\"\nThanksTo,\"unclosed\nPlayer,\"\xC3\xA9\"\n";
    for (int i = 0; i < kMessageIterations; ++i) {
        const std::string bytes = i % 10 == 0 ? RandomBytes(rng, 600) : Mutate(valid, rng);
        MessageCatalog catalog;
        const auto diagnostics = catalog.LoadFromBytes(bytes);
        std::size_t empty = 0;
        for (std::size_t k = 0; k < kMessageKeyCount; ++k) {
            const auto& text = catalog.Text(static_cast<MessageKey>(k));
            empty += text.empty();
            ASSERT_LE(text.size(), bytes.size() + 1);
        }
        // One not-found line per empty text plus the closing line.
        std::size_t notFound = 0;
        for (const auto& d : diagnostics) notFound += d.ends_with(u"\" not found!");
        ASSERT_EQ(notFound, empty);
        const bool closing =
            !diagnostics.empty() && diagnostics.back() == u"Not all messages loaded!";
        ASSERT_EQ(closing, empty > 0);
        // Formatting never uses a mismatching text.
        const std::u16string formatted = catalog.Format(MessageKey::HashSize, 512);
        ASSERT_NE(formatted.find(u"512"), std::u16string::npos) << chess::EncodeUtf8(formatted);
    }
}

}  // namespace
}  // namespace velmora::app
