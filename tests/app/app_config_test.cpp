/*
 * Checks that settings go to disk and come back byte for byte, and how damaged files are treated.
 * Expected files are built here from little-endian words: 32 one-word fields, the level record,
 * the database name and three closing words. The tests take such a file, or one made by Save or
 * Serialize, change a field or cut it short, and compare the loaded object with known values. Two
 * outcomes are kept apart: structural damage or a wrong version makes Load fail as a whole, while
 * a single value out of range falls back to its default and the rest still loads.
 */
#include "app/app_config.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "support/temp_dir.h"

namespace velmora::app {
namespace {

using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;

// Test-side encoding of the file layout, written out independently of the
// code under test.
std::string Words(std::initializer_list<std::uint32_t> words) {
    std::string bytes;
    // Low byte first, whatever the byte order of the machine: 1200 (0x04B0) becomes B0 04 00 00.
    for (std::uint32_t w : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((w >> shift) & 0xFF));
    return bytes;
}

// Fields 1 to 33 of a file with every default: version, 17 settings, column
// widths, list flags, piece set, board, light and dark colours, layout mode
// and the twelve words of the default level record.
std::string DefaultHead() {
    return Words({15, 0,   1,          1,          1,    1, 0,  8, 1,  1, 0,  0,
                  2,  20,  0,          2,          1200, 0,                         // 1-18
                  30, 132, 110,        40,         38,                              // 19-23
                  1,  0,   0,          1,                                           // 24-27
                  0,  0,   0x02EFC29E, 0x02AE7A39,                                  // 28-31
                  0,                                                                // 32
                  2,  3,   5,          0,          1,    1, 60, 5, 60, 5, 60, 5});  // 33
}

// The length 4 is given because the last byte is zero; built from the bare literal, the string
// would stop before it. That byte is the character count, after the three bytes that mark UTF-16
// text.
const std::string kEmptyString("\xFF\xFE\xFF\x00", 4);

// The first of the three closing words is clockSide1Ms, which the range test relies on when it
// patches the file 12 bytes before its end.
std::string DefaultFile() {
    return DefaultHead() + kEmptyString + Words({0, 0, 0});
}

// Replaces field n (1 to 32, the fixed-size part) of a file.
void PutField(std::string& file, int n, std::uint32_t value) {
    // Field n starts at byte (n - 1) * 4, so field 29 is at byte 112. This holds only up to field
    // 32, as the level record at byte 128 is longer than one word.
    file.replace(static_cast<std::size_t>(n - 1) * 4, 4, Words({value}));
}

// Sets values that the loader accepts and that differ from the defaults the range test expects, so
// a field that was skipped or reset shows up in a comparison.
void Customise(AppConfig& config) {
    config.flipBoard = 1;
    config.moveSound = 0;
    config.coach = 0;
    config.markLastMove = 0;
    config.oneTapInput = 1;
    config.showLegalMoves = 1;
    config.replaySpeedMs = 250;
    config.permanentBrain = 0;
    config.learning = 0;
    config.preferOpen = 0;
    config.saveEnergy = 1;
    config.maxHashMB = 1024;  // a desktop-sized cap survives too
    config.optionsStartPage = 3;
    config.animationSpeed = 50;
    config.newMoveMode = 2;
    config.openingBook = 4;
    config.analysisLines = 6;
    config.gameListColumnWidths = {20, 140, 100, 44, 50};
    config.gameListFlags = {0, 1, 1, 0};
    config.pieceSet.SetIndex(2);
    config.boardTheme.SetIndex(5);
    // Has to follow SetIndex, which puts the table's two colours in place of whatever was set
    // before. The dark colour stays the table's.
    config.boardTheme.SetLightColor(0x00123456);
    config.layoutMode = 1;
    config.databaseName = u"/home/anna/Partien/Fernschach 2024.pgn";
    config.clockSide1Ms = 61234;
    config.clockSide0Ms = 45000;
    // The top bit is set, so the stored number is negative and a round trip has to keep all 32
    // bits.
    config.positionHash = static_cast<std::int32_t>(0xDEADBEEF);
}

class AppConfigTest : public ::testing::Test {
  protected:
    // Declared before config_, whose initialiser uses its path: members are built in this order
    // and destroyed in reverse.
    TempDir dir_;
    AppConfig config_{dir_.path()};
};

TEST_F(AppConfigTest, DefaultsWithoutDatabaseSaveToTheLayoutBytes) {
    EXPECT_EQ(config_.configPath.string(), (dir_.path() / "Velmora.cfg").string());
    ASSERT_TRUE(config_.Save());
    const std::string saved = ReadBytes(config_.configPath);
    // 32 single words and 12 level words are 176 bytes, the empty name adds 4 and the three
    // closing words 12.
    ASSERT_EQ(saved.size(), 192u);
    EXPECT_EQ(saved.substr(0, 4), std::string("\x0F\x00\x00\x00", 4));
    EXPECT_EQ(saved, DefaultFile());
    // Save goes through this temporary name, and after a success nothing of it may be left behind.
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "Velmora.cfg.tmp"));
}

TEST_F(AppConfigTest, ThemeTablesGiveTheDefaultColours) {
    struct Case {
        int index;
        bool bitmap;
        std::uint32_t dark, light;
    };
    // r, g, b of the tables packed by hand as 0x02bbggrr.
    for (const Case& c :
         {Case{0, true, 0x02AE7A39, 0x02EFC29E}, Case{1, true, 0x02AE7A39, 0x02EFC29E},
          Case{2, false, 0x02AE7A39, 0x02EFC29E}, Case{3, false, 0x02425E9D, 0x02C4DBFB},
          Case{4, false, 0x02808080, 0x02DFDFDF}, Case{5, false, 0x0249A049, 0x02C6E0E6},
          Case{6, false, 0x024249CE, 0x02BBBBEE}}) {
        BoardTheme theme;
        // A colour found in no table row, so the check below proves that SetIndex overwrites an
        // earlier light colour.
        theme.SetLightColor(1);
        ASSERT_TRUE(theme.SetIndex(c.index));
        EXPECT_EQ(theme.IsBitmap(), c.bitmap) << c.index;
        EXPECT_EQ(static_cast<std::uint32_t>(theme.DarkColor()), c.dark) << c.index;
        EXPECT_EQ(static_cast<std::uint32_t>(theme.LightColor()), c.light) << c.index;
    }
    BoardTheme theme;
    // 7 is one past the last board. A refused index returns false and leaves the selection where
    // it was, here at 0; the piece sets below behave the same way and stay at 3.
    EXPECT_FALSE(theme.SetIndex(7));
    EXPECT_FALSE(theme.SetIndex(-1));
    EXPECT_EQ(theme.Index(), 0);
    PieceSet pieces;
    ASSERT_TRUE(pieces.SetIndex(3));
    EXPECT_EQ(pieces.Entry().smallBitmap, 170);
    EXPECT_EQ(pieces.Entry().largeBitmap, 171);
    EXPECT_FALSE(pieces.SetIndex(4));
    EXPECT_EQ(pieces.Index(), 3);
}

TEST_F(AppConfigTest, CustomSettingsReadBackIdentically) {
    Customise(config_);
    ASSERT_TRUE(config_.Save());
    AppConfig loaded(dir_.path());
    ASSERT_TRUE(loaded.Load());
    // Comparing bytes covers what is written to the file. A setting that was left out of both
    // writing and reading would still pass here, which is why single members are compared as well.
    EXPECT_EQ(loaded.Serialize(), ReadBytes(config_.configPath));
    EXPECT_EQ(loaded.databaseName, config_.databaseName);
    EXPECT_EQ(loaded.boardTheme.Index(), 5);
    EXPECT_EQ(loaded.boardTheme.LightColor(), 0x00123456);
    // Only the light colour was customised, so the dark one must be the table's for board 5.
    EXPECT_EQ(loaded.boardTheme.DarkColor(), kBoardThemes[5].dark);
    EXPECT_EQ(loaded.pieceSet.Index(), 2);
    EXPECT_EQ(loaded.positionHash, static_cast<std::int32_t>(0xDEADBEEF));
    EXPECT_EQ(loaded.gameListColumnWidths, config_.gameListColumnWidths);
    EXPECT_EQ(loaded.clockSide1Ms, 61234);
}

TEST_F(AppConfigTest, LongDatabasePathUsesTheLongLengthForm) {
    std::u16string path = u"/home/\u00e9l\u00e8ve/";  // non-ASCII to see UTF-16LE
    // 300 characters are more than a one-byte count can hold. The path keeps its accented start
    // and is filled up with x.
    path.resize(300, u'x');
    config_.databaseName = path;
    ASSERT_TRUE(config_.Save());
    const std::string saved = ReadBytes(config_.configPath);

    std::string chars;
    for (char16_t c : path) {
        // Low byte first: U+00E9 gives E9 00, where UTF-8 would give C3 A9.
        chars.push_back(static_cast<char>(c & 0xFF));
        chars.push_back(static_cast<char>(c >> 8));
    }
    // After the mark FF FE FF, a count byte of FF says that a 16-bit count follows: 300 is 0x012C,
    // stored as 2C 01.
    const std::string expected =
        DefaultHead() + std::string("\xFF\xFE\xFF\xFF\x2C\x01", 6) + chars + Words({0, 0, 0});
    EXPECT_EQ(saved, expected);

    AppConfig loaded(dir_.path());
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.databaseName, path);
}

TEST(ConfigArchiveTest, StringLengthFormsAndTheirLimits) {
    const auto written = [](std::size_t length) {
        ConfigWriter out;
        out.WriteString(std::u16string(length, u'a'));
        return out.Bytes();
    };
    // 254 is the largest count that fits the one-byte form, because FF in that place announces the
    // next form. 255 therefore already needs the 16-bit count, although it would fit in a byte.
    EXPECT_EQ(written(254).substr(0, 4), std::string("\xFF\xFE\xFF\xFE", 4));
    EXPECT_EQ(written(255).substr(0, 6), std::string("\xFF\xFE\xFF\xFF\xFF\x00", 6));
    EXPECT_EQ(written(0xFFFD).substr(0, 6), std::string("\xFF\xFE\xFF\xFF\xFD\xFF", 6));
    // 70000 is 0x00011170. FF FF in place of the 16-bit count announces a 32-bit one, stored as 70
    // 11 01 00.
    const std::string huge = written(70000);
    EXPECT_EQ(huge.substr(0, 10), std::string("\xFF\xFE\xFF\xFF\xFF\xFF\x70\x11\x01\x00", 10));

    // A length above the cap, or one the remaining bytes cannot hold, is damage.
    std::u16string text;
    // All 70000 characters are present in these bytes, so the refusal comes from the cap on the
    // length and not from a lack of data.
    ConfigReader tooLong(huge);
    EXPECT_FALSE(tooLong.ReadString(text));
    const std::string ok = written(300);
    // One byte less than the 600 that 300 characters need.
    ConfigReader shortOfBytes(std::string_view(ok).substr(0, ok.size() - 1));
    EXPECT_FALSE(shortOfBytes.ReadString(text));
    ConfigReader whole(ok);
    ASSERT_TRUE(whole.ReadString(text));
    EXPECT_EQ(text, std::u16string(300, u'a'));
    // An 8-bit string has no UTF-16 mark.
    const std::string narrowBytes = std::string(1, 3) + "abc";
    ConfigReader narrow(narrowBytes);
    EXPECT_FALSE(narrow.ReadString(text));
}

TEST_F(AppConfigTest, OtherVersionsAndMissingFilesLeaveTheDefaults) {
    // Taken before any Load, so it holds the plain defaults that the refused files are measured
    // against.
    const std::string reference = config_.Serialize();
    EXPECT_FALSE(config_.Load());  // no file yet
    // 14 and 16 are the direct neighbours of the accepted 15, and 0x0F000000 is 15 with its bytes
    // in the opposite order. The rest of each file holds valid custom settings, so a field taken
    // over in spite of the version would change the serialized result.
    for (std::uint32_t version : {14u, 16u, 0u, 0x0F000000u}) {
        AppConfig custom(dir_.path());
        Customise(custom);
        std::string file = custom.Serialize();
        PutField(file, 1, version);
        WriteBytes(config_.configPath, file);
        AppConfig loaded(dir_.path());
        EXPECT_FALSE(loaded.Load()) << version;
        EXPECT_EQ(loaded.Serialize(), reference) << version;
    }
}

TEST_F(AppConfigTest, SavedColoursOverruleTheBoardsOwn) {
    std::string file = DefaultFile();
    // Loading must apply the colours after the board index, since choosing a board sets both
    // colours from its table. With the order reversed, the two values below would be lost.
    PutField(file, 29, 3);           // brown board
    PutField(file, 30, 0x00FFEEDD);  // light
    PutField(file, 31, 0x02010203);  // dark
    WriteBytes(config_.configPath, file);
    ASSERT_TRUE(config_.Load());
    EXPECT_EQ(config_.boardTheme.Index(), 3);
    EXPECT_FALSE(config_.boardTheme.IsBitmap());
    EXPECT_EQ(config_.boardTheme.LightColor(), 0x00FFEEDD);
    EXPECT_EQ(config_.boardTheme.DarkColor(), 0x02010203);
}

TEST_F(AppConfigTest, EveryTruncationOfAFileLoadsNothing) {
    AppConfig custom(dir_.path());
    Customise(custom);
    const std::string file = custom.Serialize();
    const std::string defaults = config_.Serialize();
    // Starts with an empty file and ends one byte short of the full one. The same config_ is used
    // throughout, so a setting that leaks from a partial file is caught at the length where it
    // happens.
    for (std::size_t length = 0; length < file.size(); ++length) {
        WriteBytes(config_.configPath, std::string_view(file).substr(0, length));
        EXPECT_FALSE(config_.Load()) << length;
        ASSERT_EQ(config_.Serialize(), defaults) << "changed by a file of " << length << " bytes";
    }
    // The complete file does load, which shows that the failures above came from the missing bytes
    // alone.
    WriteBytes(config_.configPath, file);
    EXPECT_TRUE(config_.Load());
}

// Each case puts one bad value into an otherwise valid customised file and names the member that
// must fall back, together with its expected value.
TEST_F(AppConfigTest, OutOfRangeFieldsTakeTheirDefaults) {
    struct Case {
        int field;
        std::uint32_t value;
        std::function<std::int32_t(const AppConfig&)> get;
        std::int32_t expected;
    };
    // Apart from the two colours, the customised value differs from the expected one, so a refused
    // field that merely kept the file's old value would fail. An animation speed of 21 is refused
    // although 20 and 50 are accepted, so a check of the lowest and highest value alone would not
    // do. A refused colour falls back to that of the board chosen in the file, not to that of
    // board 0.
    const Case cases[] = {
        {2, 2, [](const AppConfig& c) { return c.flipBoard; }, 0},
        {3, 0xFFFFFFFF, [](const AppConfig& c) { return c.moveSound; }, 1},
        {8, 5, [](const AppConfig& c) { return c.maxHashMB; }, 8},
        {13, 7, [](const AppConfig& c) { return c.analysisLines; }, 2},
        {13, 0, [](const AppConfig& c) { return c.analysisLines; }, 2},
        {14, 21, [](const AppConfig& c) { return c.animationSpeed; }, 20},
        {15, 4, [](const AppConfig& c) { return c.newMoveMode; }, 0},
        {16, 5, [](const AppConfig& c) { return c.openingBook; }, 2},
        {17, 0, [](const AppConfig& c) { return c.replaySpeedMs; }, 1200},
        {18, 5, [](const AppConfig& c) { return c.optionsStartPage; }, 0},
        {19, 0, [](const AppConfig& c) { return c.gameListColumnWidths[0]; }, 30},
        {23, 100000, [](const AppConfig& c) { return c.gameListColumnWidths[4]; }, 38},
        {24, 3, [](const AppConfig& c) { return c.gameListFlags[0]; }, 1},
        {28, 9, [](const AppConfig& c) { return c.pieceSet.Index(); }, 0},
        {29, 0xFFFFFFFF, [](const AppConfig& c) { return c.boardTheme.Index(); }, 0},
        {30, 0x7F000000, [](const AppConfig& c) { return c.boardTheme.LightColor(); },
         kBoardThemes[5].light},
        {31, 0xFF000000, [](const AppConfig& c) { return c.boardTheme.DarkColor(); },
         kBoardThemes[5].dark},
        {32, 2, [](const AppConfig& c) { return c.layoutMode; }, 0},
    };
    AppConfig custom(dir_.path());
    Customise(custom);
    custom.boardTheme.SetIndex(5);  // table colours, so a refused colour shows as the table's
    const std::string base = custom.Serialize();
    for (const Case& c : cases) {
        std::string file = base;
        PutField(file, c.field, c.value);
        WriteBytes(config_.configPath, file);
        AppConfig loaded(dir_.path());
        // A value out of range must not fail the load, unlike a cut file or a wrong version.
        ASSERT_TRUE(loaded.Load()) << "field " << c.field;
        EXPECT_EQ(c.get(loaded), c.expected) << "field " << c.field << " value " << c.value;
        // The neighbouring settings still come from the file.
        EXPECT_EQ(loaded.databaseName, custom.databaseName) << "field " << c.field;
        // Customise turned flipBoard on, so it reads 1 except in the case that damages field 2
        // itself.
        EXPECT_EQ(loaded.flipBoard, c.field == 2 ? 0 : 1) << "field " << c.field;
    }

    // The clock times after the string: negative used time is refused.
    std::string file = base;
    // The first of the last three words. 0xFFFFFFF0 is -16 as a signed number and falls back to 0,
    // while the other clock keeps its 45000.
    file.replace(file.size() - 12, 4, Words({0xFFFFFFF0}));
    WriteBytes(config_.configPath, file);
    ASSERT_TRUE(config_.Load());
    EXPECT_EQ(config_.clockSide1Ms, 0);
    EXPECT_EQ(config_.clockSide0Ms, 45000);
}

TEST_F(AppConfigTest, DamagedDatabaseNameLoadsNothing) {
    const std::string head = DefaultHead();
    // In the first name the literal is split after \x05, or the following a would be read as
    // another hex digit. Its 5 characters need 10 bytes but only 4 are there, so the reader takes
    // 6 from the closing words and leaves too few for the three numbers. The last name claims
    // 0x7FFFFFFF characters.
    for (const std::string& name : {std::string("\xFF\xFE\xFF\x05"
                                                "a\0b\0",
                                                8),                      // 5 chars, 2 present
                                    std::string("\xFF\xFF\xFF\x00", 4),  // no UTF-16 mark
                                    std::string("\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 10)}) {
        WriteBytes(config_.configPath, head + name + Words({1, 2, 3}));
        EXPECT_FALSE(config_.Load());
        EXPECT_TRUE(config_.databaseName.empty());
        // The file has 1 in this place, so 0 shows that nothing behind the damaged name was
        // applied.
        EXPECT_EQ(config_.clockSide1Ms, 0);
    }
}

TEST_F(AppConfigTest, FailedSaveKeepsTheOldFile) {
    Customise(config_);
    ASSERT_TRUE(config_.Save());
    const std::string before = ReadBytes(config_.configPath);

    // The temporary file cannot be created where a directory of its name is.
    std::filesystem::create_directory(dir_.path() / "Velmora.cfg.tmp");
    // Holds the defaults while the file holds custom settings, so an overwrite would change the
    // bytes compared below.
    AppConfig other(dir_.path());
    EXPECT_FALSE(other.Save());
    EXPECT_EQ(ReadBytes(config_.configPath), before);

    AppConfig nowhere(dir_.path() / "missing" / "folder");
    EXPECT_FALSE(nowhere.Save());
    // Save does not create missing parent folders.
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "missing"));
}

// A stand-in for the level record: two words, committed only when told.
class FakeLevel : public ConfigSection {
  public:
    void Write(ConfigWriter& out) const override {
        out.WriteInt32(a);
        out.WriteInt32(b);
    }
    bool Read(ConfigReader& in) override {
        // Reading fills only the staged pair, because a later part of the file can still turn out
        // to be damaged. The live values change in Commit, once the whole file has been read.
        in.ReadInt32(stagedA);
        in.ReadInt32(stagedB);
        return !in.Failed();
    }
    void Commit() override {
        a = stagedA;
        b = stagedB;
        ++commits;
    }
    // The live values 7 and 8 differ from the staged zeros, so a commit that comes too early is
    // visible.
    std::int32_t a = 7, b = 8, stagedA = 0, stagedB = 0;
    int commits = 0;
};

TEST_F(AppConfigTest, AttachedLevelRecordSitsAtField33AndCommitsOnlyCompleteFiles) {
    FakeLevel level;
    config_.AttachLevelRecord(&level);
    const std::string saved = config_.Serialize();
    // The attached record takes the place of the twelve default words with just its own two, so
    // the file shrinks by 40 bytes to 152.
    EXPECT_EQ(saved,
              DefaultHead().substr(0, 128) + Words({7, 8}) + kEmptyString + Words({0, 0, 0}));

    std::string file = saved;
    file.replace(128, 8, Words({70, 80}));
    FakeLevel reader;
    AppConfig loaded(dir_.path());
    loaded.AttachLevelRecord(&reader);
    // Two bytes are cut from the last word, far behind the level record. The record itself reads
    // completely, yet it must not be committed.
    EXPECT_FALSE(loaded.Deserialize(std::string_view(file).substr(0, file.size() - 2)));
    EXPECT_EQ(reader.commits, 0);
    EXPECT_EQ(reader.a, 7);
    ASSERT_TRUE(loaded.Deserialize(file));
    EXPECT_EQ(reader.commits, 1);
    EXPECT_EQ(reader.a, 70);
    EXPECT_EQ(reader.b, 80);
}

TEST_F(AppConfigTest, StoredLevelWordsSurviveARoundTrip) {
    std::string file = DefaultFile();
    // Bytes 128 to 175 are the twelve words of field 33. With no record attached, the config has
    // to keep them itself and write them back unchanged.
    file.replace(128, 48, Words({4, 10, 15, 2, 6, 3, 40, 120, 20, 60, 0, 30}));
    WriteBytes(config_.configPath, file);
    ASSERT_TRUE(config_.Load());
    EXPECT_EQ(config_.StoredLevel().Words()[7], 120);
    EXPECT_EQ(config_.Serialize(), file);
}

}  // namespace
}  // namespace velmora::app
