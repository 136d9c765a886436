/*
 * Turns the program's settings into the bytes of one file and back, driven by a single table that
 * lists the fields in file order. AppConfig walks this table to reset, write and read, and its
 * nested Fields handles one row at a time by visiting the row's variant. A single value that its
 * check refuses is replaced and reading goes on, while a wrong version or a failed read rejects
 * the whole file. Reading works on a copy, with the level record staged, so the live settings
 * change only after the last row has passed.
 */
#include "app/app_config.h"

#include <algorithm>
#include <iterator>
#include <variant>

#include "app/file_io.h"

namespace velmora::app {
namespace {

// A settings file is a few hundred bytes; anything this large is not one.
constexpr std::size_t kMaxConfigFileBytes = 1u << 20;

// The list saves only widths above 15 pixels; the upper bound keeps a damaged
// value from making a column wider than any screen.
constexpr std::int32_t kMinColumnWidth = 16;
constexpr std::int32_t kMaxColumnWidth = 4096;

using Check = bool (*)(std::int32_t);

// Both ends are included: InRange<1, 6> accepts 1 and 6 and refuses 0 and 7. The bounds are
// template arguments so that each instance is a plain function whose address fits a Check.
template <std::int32_t Low, std::int32_t High>
bool InRange(std::int32_t value) {
    return value >= Low && value <= High;
}

// The fold joins the comparisons with ||, so OneOf<0, 1, 20, 50> accepts 20 but refuses 10,
// although 10 lies between two allowed values.
template <std::int32_t... Allowed>
bool OneOf(std::int32_t value) {
    return ((value == Allowed) || ...);
}

// For numbers with no illegal value, such as the position hash, and for indexes that SetIndex
// itself accepts or refuses.
bool AnyValue(std::int32_t) {
    return true;
}

bool NotNegative(std::int32_t value) {
    return value >= 0;
}

// Looks the value up in AppConfig's own list, so a size added there is accepted here without
// further change.
bool HashSize(std::int32_t value) {
    const auto& sizes = AppConfig::kHashSizesMB;
    return std::find(sizes.begin(), sizes.end(), value) != sizes.end();
}

// The rows of the field table. A flag is 0 or 1 in the file and bool in
// memory; a number is kept when its check accepts it; the other fields have
// their own rules (below).
struct Flag {
    // A pointer to member names the field without an object; c.*f.member then selects it in
    // whichever AppConfig is being reset, written or read.
    bool AppConfig::*member;
    bool fallback;
};
// Separate from Flag because a pointer to member cannot designate one element of an array; the row
// keeps the index instead.
struct ListFlag {
    std::size_t index;  // into gameListFlags
    bool fallback;
};
struct Number {
    std::int32_t AppConfig::*member;
    std::int32_t fallback;
    Check check;
};
// Carries no check of its own, since Read applies the same width range to each column.
struct ColumnWidth {
    std::size_t index;  // into gameListColumnWidths
    std::int32_t fallback;
};
// Fields that need more than one checked number. Their rows hold no default or check, so Reset,
// WriteSpecial and ReadSpecial each choose by enumerator, and a new enumerator has to be
// considered in all three.
enum class Special { Version, PieceSetIndex, BoardIndex, LightColour, DarkColour, Level, Database };

using Field = std::variant<Flag, ListFlag, Number, ColumnWidth, Special>;

// Merges several lambdas into one object whose call operators form an overload set, from which
// std::visit picks by row type. The visit must be callable for each alternative, so a new row
// struct in Field does not compile until Reset, Write and Read all handle it.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Lets the compiler deduce Ts from the braced lambdas, whose types cannot be written out.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Every field of "Velmora.cfg" in file order, with its default and the check
// a value read from the file must pass.
const Field kFields[] = {
    Special::Version,                                                                   // 1
    Flag{&AppConfig::flipBoard, false},                                                 // 2
    Flag{&AppConfig::moveSound, true},                                                  // 3
    Flag{&AppConfig::permanentBrain, true},                                             // 4
    Flag{&AppConfig::learning, true},                                                   // 5
    Flag{&AppConfig::preferOpen, true},                                                 // 6
    Flag{&AppConfig::saveEnergy, false},                                                // 7
    Number{&AppConfig::maxHashMB, 8, HashSize},                                         // 8
    Flag{&AppConfig::coach, true},                                                      // 9
    Flag{&AppConfig::markLastMove, true},                                               // 10
    Flag{&AppConfig::oneTapInput, false},                                               // 11
    Flag{&AppConfig::showLegalMoves, false},                                            // 12
    Number{&AppConfig::analysisLines, 2, InRange<1, 6>},                                // 13
    Number{&AppConfig::animationSpeed, 20, OneOf<0, 1, 20, 50>},                        // 14
    Number{&AppConfig::newMoveMode, 0, InRange<0, 3>},                                  // 15
    Number{&AppConfig::openingBook, 2, InRange<0, 4>},                                  // 16
    Number{&AppConfig::replaySpeedMs, 1200, OneOf<250, 1200, 2800>},                    // 17
    Number{&AppConfig::optionsStartPage, 0, InRange<0, AppConfig::kOptionsPages - 1>},  // 18
    ColumnWidth{0, 30},                                                                 // 19
    ColumnWidth{1, 132},                                                                // 20
    ColumnWidth{2, 110},                                                                // 21
    ColumnWidth{3, 40},                                                                 // 22
    ColumnWidth{4, 38},                                                                 // 23
    ListFlag{0, true},                                                                  // 24: Nr.
    ListFlag{1, false},                                                                 // 25: Date
    ListFlag{2, false},                                                                 // 26: Event
    ListFlag{3, true},                                 // 27: Result
    Special::PieceSetIndex,                            // 28
    Special::BoardIndex,                               // 29
    Special::LightColour,                              // 30
    Special::DarkColour,                               // 31
    Number{&AppConfig::layoutMode, 0, InRange<0, 1>},  // 32
    Special::Level,                                    // 33
    Special::Database,                                 // 34
    Number{&AppConfig::clockSide1Ms, 0, NotNegative},  // 35
    Number{&AppConfig::clockSide0Ms, 0, NotNegative},  // 36
    Number{&AppConfig::positionHash, 0, AnyValue},     // 37
};
// A value is known only by its place, so adding, removing or moving a row shifts what follows, and
// files already saved under the same kFileVersion would be read into the wrong fields. The
// assertion notices a changed count, but not two swapped rows.
static_assert(std::size(kFields) == 37);

// Reads one number; a value the check refuses becomes the fallback. The read
// itself may fail, which the caller tests once at the end.
std::int32_t ReadChecked(ConfigReader& in, std::int32_t fallback, Check check) {
    std::int32_t value = fallback;
    in.ReadInt32(value);
    // A refused number is replaced, not clamped: 7 analysis lines become the default 2, not the
    // maximum 6.
    return check(value) ? value : fallback;
}

bool IsFlag(std::int32_t value) {
    return value == 0 || value == 1;
}

}  // namespace

// What SetDefaults, Serialize and Deserialize do with one row of the table.
struct AppConfig::Fields {
    static void Reset(AppConfig& c, const Field& field) {
        std::visit(Overloaded{
                       [&](const Flag& f) { c.*f.member = f.fallback; },
                       [&](const ListFlag& f) { c.gameListFlags[f.index] = f.fallback; },
                       [&](const Number& f) { c.*f.member = f.fallback; },
                       [&](const ColumnWidth& f) { c.gameListColumnWidths[f.index] = f.fallback; },
                       [&](Special f) {
                           // The board's index brings its colours; the level
                           // record keeps its own values.
                           if (f == Special::PieceSetIndex) c.pieceSet.SetIndex(0);
                           if (f == Special::BoardIndex) c.boardTheme.SetIndex(0);
                           if (f == Special::Database) c.databaseName.clear();
                       },
                   },
                   field);
    }

    // Must emit for each row the same kind and number of values that Read consumes; otherwise
    // every later row would be read from the wrong position.
    static void Write(const AppConfig& c, ConfigWriter& out, const Field& field) {
        std::visit(
            Overloaded{
                [&](const Flag& f) { out.WriteInt32(c.*f.member ? 1 : 0); },
                [&](const ListFlag& f) { out.WriteInt32(c.gameListFlags[f.index] ? 1 : 0); },
                [&](const Number& f) { out.WriteInt32(c.*f.member); },
                [&](const ColumnWidth& f) { out.WriteInt32(c.gameListColumnWidths[f.index]); },
                [&](Special f) { WriteSpecial(c, out, f); },
            },
            field);
    }

    static void WriteSpecial(const AppConfig& c, ConfigWriter& out, Special field) {
        switch (field) {
            case Special::Version:
                out.WriteInt32(kFileVersion);
                break;
            case Special::PieceSetIndex:
                out.WriteInt32(c.pieceSet.Index());
                break;
            case Special::BoardIndex:
                out.WriteInt32(c.boardTheme.Index());
                break;
            case Special::LightColour:
                out.WriteInt32(c.boardTheme.LightColor());
                break;
            case Special::DarkColour:
                out.WriteInt32(c.boardTheme.DarkColor());
                break;
            case Special::Level:
                c.Level().Write(out);
                break;
            case Special::Database:
                out.WriteString(c.databaseName);
                break;
        }
    }

    // False when the rest of the file cannot be trusted: another version, a
    // damaged level record or string.
    static bool Read(AppConfig& c, ConfigReader& in, const Field& field) {
        // The rows holding one plain value return true even when the bytes ran out; Deserialize
        // catches that afterwards through in.Failed().
        return std::visit(Overloaded{
                              [&](const Flag& f) {
                                  // The bool default passes through as 0 or 1. A stored 7 fails
                                  // IsFlag, so for moveSound the fallback 1 comes back and the
                                  // flag is true.
                                  c.*f.member = ReadChecked(in, f.fallback, IsFlag) != 0;
                                  return true;
                              },
                              [&](const ListFlag& f) {
                                  c.gameListFlags[f.index] =
                                      ReadChecked(in, f.fallback, IsFlag) != 0;
                                  return true;
                              },
                              [&](const Number& f) {
                                  c.*f.member = ReadChecked(in, f.fallback, f.check);
                                  return true;
                              },
                              [&](const ColumnWidth& f) {
                                  // For column 1 a stored 15 or 5000 gives the default 132, while
                                  // 16 and 4096 are kept.
                                  c.gameListColumnWidths[f.index] = ReadChecked(
                                      in, f.fallback, InRange<kMinColumnWidth, kMaxColumnWidth>);
                                  return true;
                              },
                              [&](Special f) { return ReadSpecial(c, in, f); },
                          },
                          field);
    }

    static bool ReadSpecial(AppConfig& c, ConfigReader& in, Special field) {
        switch (field) {
            case Special::Version: {
                std::int32_t version = 0;
                // Being the first row, a mismatch here ends the loop before any value of a
                // differently laid out file is interpreted.
                return in.ReadInt32(version) && version == kFileVersion;
            }
            case Special::PieceSetIndex:
                // The number goes in unchecked because SetIndex reports whether it took it; an
                // index it refuses becomes 0 and the rest of the file still counts.
                if (!c.pieceSet.SetIndex(ReadChecked(in, 0, AnyValue))) c.pieceSet.SetIndex(0);
                return true;
            case Special::BoardIndex:
                if (!c.boardTheme.SetIndex(ReadChecked(in, 0, AnyValue))) c.boardTheme.SetIndex(0);
                return true;
            // The saved colours overrule the board's own, so a colour the
            // user chose survives a restart.
            case Special::LightColour:
                // The fallback is the colour that the BoardIndex row has just set, so a damaged
                // colour leaves the board's own in place. This relies on the board's row standing
                // before both colour rows in kFields.
                c.boardTheme.SetLightColor(ReadChecked(in, c.boardTheme.LightColor(), IsColorRef));
                return true;
            case Special::DarkColour:
                c.boardTheme.SetDarkColor(ReadChecked(in, c.boardTheme.DarkColor(), IsColorRef));
                return true;
            case Special::Level:
                // Fills only the staged words of the copy's record; Deserialize commits them once
                // all rows are read.
                return c.Level().Read(in);
            case Special::Database:
                return in.ReadString(c.databaseName);
        }
        // Each enumerator returns above, so only a value outside the enum would get here, and it
        // counts as a damaged file.
        return false;
    }
};

void StoredLevelRecord::Write(ConfigWriter& out) const {
    // Writes words_, never staged_, so values that were read but not committed do not reach a
    // saved file.
    for (std::int32_t word : words_) out.WriteInt32(word);
}

bool StoredLevelRecord::Read(ConfigReader& in) {
    // Results of the single reads are ignored and Failed() is asked once after the loop. Until
    // then staged_ may be partly filled, which is why words_ is left alone here.
    for (std::int32_t& word : staged_) in.ReadInt32(word);
    return !in.Failed();
}

// Sets the path and the defaults but does not touch the disk; reading saved settings takes a
// separate call of Load.
AppConfig::AppConfig(const std::filesystem::path& programDirectory)
    : configPath(programDirectory / kFileName) {
    SetDefaults();
}

// Touches only what the table covers: configPath stays, and so does the level record, whose row
// does nothing in Reset.
void AppConfig::SetDefaults() {
    for (const Field& field : kFields) Fields::Reset(*this, field);
}

std::string AppConfig::Serialize() const {
    ConfigWriter out;
    for (const Field& field : kFields) Fields::Write(*this, out, field);
    return out.Bytes();
}

bool AppConfig::Deserialize(std::string_view bytes) {
    // Everything is read into a copy first: a file of another version, or
    // one that ends early or breaks further on, changes nothing.
    AppConfig next = *this;
    ConfigReader in(bytes);
    for (const Field& field : kFields)
        if (!Fields::Read(next, in, field)) return false;
    // Needed although every row returned true: a file cut off within the last three numbers, for
    // example, gets through the loop with fallbacks and is rejected only here.
    if (in.Failed()) return false;
    // Nothing can fail from here on. The commit comes before the assignment so that the live
    // object receives the record already committed.
    next.Level().Commit();
    *this = next;
    return true;
}

// False means the current settings were left as they were, whether the file could not be read,
// exceeded the size limit or was rejected by Deserialize. After construction those are the
// defaults, so a first start without a file needs no special handling.
bool AppConfig::Load() {
    std::string bytes;
    if (!ReadWholeFile(configPath, kMaxConfigFileBytes, bytes)) return false;
    return Deserialize(bytes);
}

// The bytes are complete in memory before the file is touched, and the result tells the caller
// whether the write succeeded.
bool AppConfig::Save() const {
    return WriteFileAtomically(configPath, Serialize());
}

}  // namespace velmora::app
