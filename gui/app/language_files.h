#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::app {

struct LanguageFile {
    std::u16string name;  // the file name cut at ".msg", as the list shows it
    std::filesystem::path path;
};

struct LanguageChoice {
    std::vector<LanguageFile> languages;  // sorted by name
    int preselected = -1;                 // -1 when the list is empty
};

// The languages a first start offers: every "*.msg" file of the directory
// except "messages.msg", with the first name that begins with "English"
// preselected, else the first. The case of ".msg", "messages" and "English"
// does not matter.
LanguageChoice ListLanguages(const std::filesystem::path& programDirectory);

}  // namespace velmora::app
