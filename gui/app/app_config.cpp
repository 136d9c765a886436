#include "app/app_config.h"

#include <algorithm>
#include <initializer_list>

#include "app/file_io.h"

namespace velmora::app {
namespace {

// A settings file is a few hundred bytes; anything this large is not one.
constexpr std::size_t kMaxConfigFileBytes = 1u << 20;

constexpr std::int32_t kDefaultReplaySpeedMs = 1200;
constexpr std::int32_t kDefaultMaxHashMB = 8;
constexpr std::int32_t kDefaultAnimationSpeed = 20;
constexpr std::int32_t kDefaultOpeningBook = 2;
constexpr std::int32_t kDefaultAnalysisLines = 2;
constexpr std::array<std::int32_t, 5> kDefaultColumnWidths = {30, 132, 110, 40, 38};
constexpr std::array<std::int32_t, 4> kDefaultListFlags = {1, 0, 0, 1};

// The list saves only widths above 15 pixels; the upper bound keeps a damaged
// value from making a column wider than any screen.
constexpr std::int32_t kMinColumnWidth = 16;
constexpr std::int32_t kMaxColumnWidth = 4096;

bool InRange(std::int32_t value, std::int32_t low, std::int32_t high) {
    return value >= low && value <= high;
}

bool OneOf(std::int32_t value, std::initializer_list<std::int32_t> allowed) {
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

// Reads one field; a value the check refuses becomes the default. The read
// itself may fail, which the caller tests once at the end.
template <class Check>
void ReadField(ConfigReader& in, std::int32_t& field, std::int32_t fallback, Check check) {
    std::int32_t value = fallback;
    in.ReadInt32(value);
    field = check(value) ? value : fallback;
}

void ReadFlag(ConfigReader& in, std::int32_t& field, std::int32_t fallback) {
    ReadField(in, field, fallback, [](std::int32_t v) { return v == 0 || v == 1; });
}

}  // namespace

void StoredLevelRecord::Write(ConfigWriter& out) const {
    for (std::int32_t word : words_) out.WriteInt32(word);
}

bool StoredLevelRecord::Read(ConfigReader& in) {
    for (std::int32_t& word : staged_) in.ReadInt32(word);
    return !in.Failed();
}

AppConfig::AppConfig(const std::filesystem::path& programDirectory)
    : configPath(programDirectory / kFileName) {
    SetDefaults();
}

void AppConfig::SetDefaults() {
    flipBoard = 0;
    moveSound = 1;
    coach = 1;
    markLastMove = 1;
    oneTapInput = 0;
    showLegalMoves = 0;
    replaySpeedMs = kDefaultReplaySpeedMs;
    permanentBrain = 1;
    learning = 1;
    preferOpen = 1;
    saveEnergy = 0;
    maxHashMB = kDefaultMaxHashMB;
    optionsStartPage = 0;
    animationSpeed = kDefaultAnimationSpeed;
    newMoveMode = 0;
    openingBook = kDefaultOpeningBook;
    analysisLines = kDefaultAnalysisLines;
    gameListColumnWidths = kDefaultColumnWidths;
    gameListFlags = kDefaultListFlags;
    pieceSet.SetIndex(0);
    boardTheme.SetIndex(0);
    positionHash = 0;
    clockSide1Ms = 0;
    clockSide0Ms = 0;
    layoutMode = 0;
    databaseName.clear();
}

std::string AppConfig::Serialize() const {
    ConfigWriter out;
    for (std::int32_t value :
         {kFileVersion, flipBoard, moveSound, permanentBrain, learning, preferOpen, saveEnergy,
          maxHashMB, coach, markLastMove, oneTapInput, showLegalMoves, analysisLines,
          animationSpeed, newMoveMode, openingBook, replaySpeedMs, optionsStartPage})
        out.WriteInt32(value);
    for (std::int32_t width : gameListColumnWidths) out.WriteInt32(width);
    for (std::int32_t flag : gameListFlags) out.WriteInt32(flag);
    out.WriteInt32(pieceSet.Index());
    out.WriteInt32(boardTheme.Index());
    out.WriteInt32(boardTheme.LightColor());
    out.WriteInt32(boardTheme.DarkColor());
    out.WriteInt32(layoutMode);
    Level().Write(out);
    out.WriteString(databaseName);
    out.WriteInt32(clockSide1Ms);
    out.WriteInt32(clockSide0Ms);
    out.WriteInt32(positionHash);
    return out.Bytes();
}

bool AppConfig::Deserialize(std::string_view bytes) {
    ConfigReader in(bytes);
    std::int32_t version = 0;
    if (!in.ReadInt32(version) || version != kFileVersion) return false;

    // Everything is read into a copy first: a file that ends early or breaks
    // further on changes nothing.
    AppConfig next = *this;
    const auto any = [](std::int32_t) { return true; };
    const auto notNegative = [](std::int32_t v) { return v >= 0; };

    ReadFlag(in, next.flipBoard, 0);
    ReadFlag(in, next.moveSound, 1);
    ReadFlag(in, next.permanentBrain, 1);
    ReadFlag(in, next.learning, 1);
    ReadFlag(in, next.preferOpen, 1);
    ReadFlag(in, next.saveEnergy, 0);
    ReadField(in, next.maxHashMB, kDefaultMaxHashMB, [](std::int32_t v) {
        return OneOf(v, {1, 2, 3, 4, 8, 12, 16});
    });
    ReadFlag(in, next.coach, 1);
    ReadFlag(in, next.markLastMove, 1);
    ReadFlag(in, next.oneTapInput, 0);
    ReadFlag(in, next.showLegalMoves, 0);
    ReadField(in, next.analysisLines, kDefaultAnalysisLines,
              [](std::int32_t v) { return InRange(v, 1, 6); });
    ReadField(in, next.animationSpeed, kDefaultAnimationSpeed, [](std::int32_t v) {
        return OneOf(v, {0, 1, 20, 50});
    });
    ReadField(in, next.newMoveMode, 0, [](std::int32_t v) { return InRange(v, 0, 3); });
    ReadField(in, next.openingBook, kDefaultOpeningBook,
              [](std::int32_t v) { return InRange(v, 0, 4); });
    ReadField(in, next.replaySpeedMs, kDefaultReplaySpeedMs, [](std::int32_t v) {
        return OneOf(v, {250, 1200, 2800});
    });
    ReadField(in, next.optionsStartPage, 0, [](std::int32_t v) { return InRange(v, 0, 3); });
    for (std::size_t i = 0; i < next.gameListColumnWidths.size(); ++i)
        ReadField(in, next.gameListColumnWidths[i], kDefaultColumnWidths[i],
                  [](std::int32_t v) { return InRange(v, kMinColumnWidth, kMaxColumnWidth); });
    for (std::size_t i = 0; i < next.gameListFlags.size(); ++i)
        ReadFlag(in, next.gameListFlags[i], kDefaultListFlags[i]);

    std::int32_t pieces = 0;
    ReadField(in, pieces, 0, any);
    if (!next.pieceSet.SetIndex(pieces)) next.pieceSet.SetIndex(0);
    std::int32_t board = 0;
    ReadField(in, board, 0, any);
    if (!next.boardTheme.SetIndex(board)) next.boardTheme.SetIndex(0);
    // The saved colours overrule the board's own, so a colour the user chose
    // survives a restart.
    std::int32_t light = next.boardTheme.LightColor();
    std::int32_t dark = next.boardTheme.DarkColor();
    ReadField(in, light, next.boardTheme.LightColor(), IsColorRef);
    ReadField(in, dark, next.boardTheme.DarkColor(), IsColorRef);
    next.boardTheme.SetLightColor(light);
    next.boardTheme.SetDarkColor(dark);

    ReadField(in, next.layoutMode, 0, [](std::int32_t v) { return InRange(v, 0, 1); });
    if (!next.Level().Read(in)) return false;
    if (!in.ReadString(next.databaseName)) return false;
    ReadField(in, next.clockSide1Ms, 0, notNegative);
    ReadField(in, next.clockSide0Ms, 0, notNegative);
    ReadField(in, next.positionHash, 0, any);
    if (in.Failed()) return false;

    next.Level().Commit();
    *this = next;
    return true;
}

bool AppConfig::Load() {
    std::string bytes;
    if (!ReadWholeFile(configPath, kMaxConfigFileBytes, bytes)) return false;
    return Deserialize(bytes);
}

bool AppConfig::Save() const {
    return WriteFileAtomically(configPath, Serialize());
}

}  // namespace velmora::app
