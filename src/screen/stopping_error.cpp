#include "screen/stopping_error.h"

#include <string_view>

namespace vev {

namespace {

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '~';
}

// Position of the bracket that opens the group closed at `close`, or npos.
size_t openingBracket(std::string_view text, size_t close, char open, char shut) {
    int depth = 0;
    for (size_t i = close + 1; i-- > 0;) {
        if (text[i] == shut)
            ++depth;
        else if (text[i] == open && --depth == 0)
            return i;
    }
    return std::string_view::npos;
}

// The last component of a qualified name that ends `text`
// ("vev::Console::operator==" gives "operator==").
std::string_view lastComponent(std::string_view text) {
    // An operator's name is made of symbols (or a type, for conversions), so
    // it is found by its keyword rather than by scanning name characters.
    for (size_t at = text.rfind("operator"); at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : text.rfind("operator", at - 1)) {
        const size_t after = at + 8;
        const bool startsWord = at == 0 || !isNameCharacter(text[at - 1]);
        const bool endsWord = after == text.size() || !isNameCharacter(text[after]);
        if (startsWord && endsWord)
            return text.substr(at);
    }
    size_t end = text.size();
    if (end > 0 && text[end - 1] == '>') { // template arguments of a specialisation
        const size_t open = openingBracket(text, end - 1, '<', '>');
        if (open == std::string_view::npos)
            return {};
        end = open;
    }
    size_t begin = end;
    while (begin > 0 && isNameCharacter(text[begin - 1]))
        --begin;
    return text.substr(begin, end - begin);
}

// The function name in a signature such as
// "int16_t vev::projectY(const vev::Scene&, int16_t, int16_t) const".
std::string_view nameInSignature(std::string_view signature) {
    const size_t close = signature.rfind(')');
    if (close == std::string_view::npos)
        return {};
    const size_t open = openingBracket(signature, close, '(', ')');
    if (open == std::string_view::npos)
        return {};
    std::string_view declarator = signature.substr(0, open);
    while (!declarator.empty() && declarator.back() == ' ')
        declarator.remove_suffix(1);
    // A function returning a function pointer, "void (* f(int))(char)": the
    // name sits inside the bracketed declarator, the call operator aside.
    if (declarator.ends_with(")") && !declarator.ends_with("operator()")) {
        const size_t inner = openingBracket(declarator, declarator.size() - 1, '(', ')');
        if (inner == std::string_view::npos)
            return {};
        return nameInSignature(declarator.substr(inner + 1, declarator.size() - inner - 2));
    }
    return lastComponent(declarator);
}

} // namespace

std::string operationName(const std::source_location& location) {
    const std::string_view full = location.function_name();
    std::string_view signature = full;
    // Template arguments are spelled after the signature: "f(T) [with T = int]".
    if (const size_t with = signature.find(" [with "); with != std::string_view::npos)
        signature = signature.substr(0, with);
    // A lambda reports where it was written: "vev::f()::<lambda(int)>" is f's.
    if (const size_t lambda = signature.find("::<lambda"); lambda != std::string_view::npos)
        signature = signature.substr(0, lambda);
    const std::string_view name = nameInSignature(signature);
    return name.empty() ? std::string(full) : std::string(name);
}

} // namespace vev
