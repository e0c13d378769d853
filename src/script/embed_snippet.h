#pragma once

// The HTML that shows a session link's page inside another page: the same
// for `vev --link --embed` and the page's Share panel (page_facts.cpp writes
// it for the page).

#include <string>
#include <string_view>

namespace vev {

// A frame of `link` (a blog post's, a course's) of the page's usual size,
// which may go fullscreen; `link` written as an attribute's value (its &, ",
// < and > as references).
std::string embedSnippet(std::string_view link);

} // namespace vev
