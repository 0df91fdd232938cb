#pragma once
#include <span>
#include <string>
#include <string_view>

/// Checks that the engine and its backends share, each written once.
namespace engine {

/// "" when `url` may be handed to the system's browser, else the error line that refuses it. Only
/// http and https addresses open, and a "mailto:" to `mailAddress` alone ("mailto:ADDRESS" or
/// "mailto:ADDRESS?…"; none at all when it is ""); none with a space, a control character, a quote
/// or a backtick (so that no program or page can read it as more than one address). The answer
/// depends on `url` and `mailAddress` only; the one-argument form passes the build's report address.
std::string UrlRefusal(std::string_view url, std::string_view mailAddress);
std::string UrlRefusal(std::string_view url);

/// A path relative to a folder that stays inside it: not empty, not absolute, no ".." part, and no
/// "\", ":" or NUL (another system's separators and drives).
bool IsSafeRelativePath(std::string_view path);

/// The index of `name` in `names`, or -1.
int IndexOfName(std::string_view name, std::span<const char* const> names);
/// "expected one of A, B, C", for a value that is none of `names`.
std::string ExpectedOneOf(std::span<const char* const> names);

}  // namespace engine
