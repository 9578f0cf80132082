#pragma once
// Text rules of the menu's buttons and links.
#include <string>
#include <string_view>

namespace frontend {

// The command word of a button's text: Unicode white space trimmed from both ends, ASCII letters
// lower-cased (so that no locale can change what a word means). Bytes that are not UTF-8 stay as they
// are and are never taken for white space.
std::string commandWord(std::string_view text);

// Whether an address may be handed to the device's link opener: an http or https link with a host,
// without blanks or control characters. Anything else (a file, a custom scheme, a command) is refused.
bool isWebLink(std::string_view url);

}  // namespace frontend
