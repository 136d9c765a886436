/*
 * Collects the message files of a directory as a sorted list of languages and picks the one to
 * select at first. Names are compared in a lowered copy, while the list keeps the spelling of the
 * file name.
 */
#include "app/language_files.h"

#include <algorithm>
#include <system_error>

#include "chess/text_encoding.h"

namespace velmora::app {
namespace {

// Changes ASCII letters only and maps one unit to one unit, so positions found in the lowered text
// also fit the original.
char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c;
}

std::u16string LowerAscii(std::u16string_view text) {
    std::u16string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
    return lower;
}

}  // namespace

LanguageChoice ListLanguages(const std::filesystem::path& programDirectory) {
    LanguageChoice choice;
    std::error_code error;
    // A directory that cannot be opened gives an empty loop, not an exception.
    for (const auto& entry : std::filesystem::directory_iterator(programDirectory, error)) {
        std::error_code typeError;
        if (!entry.is_regular_file(typeError)) continue;
        const std::u16string fileName = chess::DecodeText(entry.path().filename().string());
        const std::u16string lower = LowerAscii(fileName);
        if (!lower.ends_with(u".msg")) continue;
        const std::u16string name = fileName.substr(0, lower.find(u".msg"));
        // This is the name an installed language is stored under, not a language of its own.
        if (LowerAscii(name) == u"messages") continue;
        choice.languages.push_back({name, entry.path()});
    }
    // Directory order is arbitrary here, so the list is sorted as a user expects.
    std::sort(choice.languages.begin(), choice.languages.end(),
              [](const LanguageFile& a, const LanguageFile& b) { return a.name < b.name; });
    // An empty list keeps the default of preselected, as there is no index to point at.
    if (choice.languages.empty()) return choice;
    choice.preselected = 0;
    // Runs after the sort because preselected is an index into the sorted list; without an English
    // entry the first one stays selected.
    for (std::size_t i = 0; i < choice.languages.size(); ++i) {
        if (LowerAscii(choice.languages[i].name).starts_with(u"english")) {
            choice.preselected = static_cast<int>(i);
            break;
        }
    }
    return choice;
}

}  // namespace velmora::app
