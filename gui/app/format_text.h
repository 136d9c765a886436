#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmora::app {

// One argument of a catalogue format: an int (%d, %i) or a text (%s).
class FormatArg {
  public:
    FormatArg(int value) : value_(value) {}
    FormatArg(std::u16string_view text) : value_(text) {}
    FormatArg(const std::u16string& text) : value_(std::u16string_view(text)) {}
    FormatArg(const char16_t* text) : value_(std::u16string_view(text)) {}

    char Kind() const { return std::holds_alternative<int>(value_) ? 'd' : 's'; }
    int Int() const { return std::get<int>(value_); }
    std::u16string_view Text() const { return std::get<std::u16string_view>(value_); }

  private:
    std::variant<int, std::u16string_view> value_;
};

// The conversions of a printf-style text, one letter per argument it consumes
// ('d' for %d and %i, 's' for %s), or nothing when the text holds a
// conversion this program never passes: '*' widths, length modifiers,
// positional arguments, %n, %x and the like, or a lone '%' at the end.
// "%%" is a literal percent sign and consumes nothing.
std::optional<std::string> ParseConversions(std::u16string_view format);

// True when the text consumes exactly the given kinds of arguments in order.
bool ConversionsMatch(std::u16string_view format, std::string_view kinds);

// Fills the format with the arguments. Only call it when ConversionsMatch
// holds for the arguments' kinds; otherwise the text comes back unchanged.
// Flags '-', '+', ' ', '0', a width and a precision (each at most 255) are
// honoured as printf does.
std::u16string FormatText(std::u16string_view format, const std::vector<FormatArg>& args);

}  // namespace velmora::app
