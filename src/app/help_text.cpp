/*
 * Lays out the command line's help page and suggests a name for a mistyped option. The formatter
 * takes the options and their groups from the CLI11 app, and wraps the description, the option
 * texts and the closing rules with one shared routine. The suggestion compares the arguments the
 * parser left over with the app's long option names.
 */
#include "app/help_text.h"

#include <algorithm>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "script/nearest_name.h"

namespace vev {

namespace {

// Where the descriptions of the options begin.
constexpr size_t descriptionColumn = 24;

// `text` in lines of at most `width` columns (a word longer than that stands
// alone), each after `indent`; a newline in `text` starts a new line.
std::string wrapped(std::string_view text, size_t width, const std::string& indent)
{
    // The width counts the indent too, since `line` starts out holding it. Words are read by >>,
    // so runs of blanks inside a paragraph become one.
    std::string out;
    std::istringstream paragraphs{std::string(text)};
    for (std::string paragraph; std::getline(paragraphs, paragraph);) {
        std::istringstream words(paragraph);
        std::string line = indent;
        bool first = true;
        for (std::string word; words >> word; first = false) {
            // The 1 is the blank before the word. The first word of a line skips this test, so an
            // overlong word is not preceded by an empty line.
            if (!first && line.size() + 1 + word.size() > width) {
                out += line + '\n';
                line = indent;
                first = true;
            }
            line += (first ? "" : " ") + word;
        }
        out += line + '\n';
    }
    return out;
}

class HelpFormatter : public CLI::Formatter {
public:
    HelpFormatter(std::string synopsis, std::string rules) : synopsis_(std::move(synopsis)), rules_(std::move(rules)) {}

    std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const override
    {
        std::string out = "Usage: " + synopsis_ + "\n\n" + wrapped(app->get_description(), helpWidth, "");
        const CLI::Option* help = app->get_help_ptr();
        // Groups come in the order their first option was added, except that the help option's
        // group is moved to the end, along with any other options in it.
        std::vector<std::string> groups;
        for (const CLI::Option* option : app->get_options())
            if (option != help && std::find(groups.begin(), groups.end(), option->get_group()) == groups.end())
                groups.push_back(option->get_group());
        if (help != nullptr) {
            std::erase(groups, help->get_group());
            groups.push_back(help->get_group());
        }
        for (const std::string& group : groups) {
            out += "\n" + group + ":\n";
            for (const CLI::Option* option : app->get_options())
                if (option->get_group() == group) out += optionLine(*option);
        }
        return out + "\n" + wrapped(rules_, helpWidth, "");
    }

private:
    // "  --keys SCRIPT         its description": the value's name alone, no
    // default, no "Excludes:" (the rules say those once).
    std::string optionLine(const CLI::Option& option) const
    {
        std::string name = "  " + make_option_name(&option, false);
        if (option.get_type_size() != 0 && !option.get_type_name().empty()) name += " " + option.get_type_name();
        // At least two blanks part the name from its description: a name of 22 characters is
        // padded to column 24, while one of 23 gets two blanks and pushes its first line to 25.
        name += name.size() + 2 <= descriptionColumn ? std::string(descriptionColumn - name.size(), ' ') : "  ";
        const std::string indent(descriptionColumn, ' ');
        // The first line's indent is replaced by the name, so the width shrinks by as much as the
        // name exceeds the indent. With a name of 30 the limit is helpWidth - 6, and the first
        // line still ends within helpWidth once 24 blanks give way to 30 characters.
        std::string text = wrapped(option.get_description(), helpWidth - name.size() + indent.size(), indent);
        return name + text.substr(indent.size());
    }

    std::string synopsis_;
    std::string rules_;
};

} // namespace

std::shared_ptr<CLI::FormatterBase> helpFormatter(std::string synopsis, std::string rules)
{
    return std::make_shared<HelpFormatter>(std::move(synopsis), std::move(rules));
}

std::string mistypedOptionHint(const CLI::App& app)
{
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options())
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    // The first leftover argument that starts with "--" decides the answer, even when nothing is
    // near it; later ones are not tried.
    for (const std::string& argument : app.remaining()) {
        if (!argument.starts_with("--")) continue;
        // A value given with "=" is cut off before comparing: "--kyes=a" is looked up as "--kyes".
        // Without "=", find gives npos and the whole argument is kept.
        const std::string typed = argument.substr(0, argument.find('='));
        const std::vector<std::string_view> views(names.begin(), names.end());
        if (auto nearest = nearestName(typed, views)) return "; did you mean " + *nearest + "?";
        return "";
    }
    return "";
}

} // namespace vev
