#pragma once

// A recorded session as a link to the web page: the key script that --record
// writes, carried whole in the address's fragment, so that nothing of it is
// sent to the server that serves the page. The fragment is
//
//   #r=1.<crc>.<data>[&speed=N]
//
// where 1 is the form's version, <crc> the CRC-32 of the script's bytes as
// eight lowercase hex digits, and <data> the script's bytes as raw deflate,
// written in base64url without padding. The check value is what tells an
// altered link: a changed character of <data> often still inflates, into
// another script.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vev {

// The form's version, the link's first field.
inline constexpr std::string_view linkFormVersion = "1";
// Where vev-page (and scripts/web) serves the page.
inline constexpr std::string_view defaultLinkBase = "http://127.0.0.1:8000/";
// The longest address Chromium opens; a longer link would not replay.
inline constexpr size_t longestLink = 2'097'152;
// The longest script a link carries. A link's few megabytes could inflate to
// a thousand times as much: far beyond any session, so a reader refuses a
// script beyond this rather than inflate it into memory.
inline constexpr size_t longestLinkedScript = 64u << 20;

// The value of the fragment's r= for `script` (at most longestLinkedScript
// bytes; std::length_error beyond).
std::string sessionLinkValue(std::string_view script);

// The whole link: `base`, then the fragment, with "&speed=N" when `speed`
// (polls a second, written as the page reads it) is given.
std::string sessionLink(std::string_view script, std::string_view base, std::optional<std::string_view> speed = {});

// Why `base` cannot start a link, or nothing: it must be an http:// or
// https:// address without a fragment of its own, blanks or control
// characters.
std::optional<std::string> linkBaseComplaint(std::string_view base);

enum class LinkProblem {
    None,
    NoSession,    // no r= in the fragment
    Damaged,      // cut short or altered: it does not decode, inflate or match its check value
    NewerVersion, // a form this version cannot read
};

struct LinkReading {
    LinkProblem problem = LinkProblem::None;
    std::string script; // the script's bytes, when there is no problem
};

// Reads a link (or just its fragment, or just the value of r=) back into
// the script it carries. Never returns part of a script: either the whole of
// it or a problem.
LinkReading readSessionLink(std::string_view link);

// The problem as one line for the person who opened the link.
std::string linkProblemText(LinkProblem problem);

} // namespace vev
