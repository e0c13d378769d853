#pragma once

// Expected screen rows, written out as text and attribute runs so that a
// failure names the row that differs.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "test_console.h"

namespace vev::test {

// `text` padded with blanks to `width` columns.
inline std::string padded(std::string_view text, int width = maxColumns)
{
    std::string row(text);
    row.resize(static_cast<size_t>(width), ' ');
    return row;
}

// Attribute runs as rowAttributes() spells them: {{"74", 34}, {"07", 46}}.
inline std::string attributeRuns(std::initializer_list<std::pair<std::string_view, int>> runs)
{
    std::string text;
    for (const auto& [attribute, count] : runs)
        for (int i = 0; i < count; ++i) text += attribute;
    return text;
}

inline void expectRowText(const ConsoleState& state, int row, std::string_view text)
{
    EXPECT_EQ(rowText(state, row), padded(text, state.columns)) << "text of row " << row;
}

inline void expectRowAttributes(const ConsoleState& state, int row, const std::string& attributes)
{
    EXPECT_EQ(rowAttributes(state, row), attributes) << "attributes of row " << row;
}

} // namespace vev::test
