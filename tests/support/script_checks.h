#pragma once

// A recording's text without its {check} items, for tests that look at the
// keys and waits around them; and with each check's value left out, for tests
// that look at where the checks stand.

#include <string>
#include <string_view>

namespace vev::test {

inline std::string replaceChecks(std::string_view text, std::string_view with)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t at = text.find("{check ", i);
        if (at == std::string_view::npos) {
            out += text.substr(i);
            break;
        }
        out += text.substr(i, at - i);
        out += with;
        const size_t close = text.find('}', at);
        i = close == std::string_view::npos ? text.size() : close + 1;
    }
    return out;
}

inline std::string withoutChecks(std::string_view text) { return replaceChecks(text, ""); }

} // namespace vev::test
