#include "engine/Checks.h"

#include <algorithm>

#include "BuildSettings.h"

namespace engine {

namespace {
bool Plain(std::string_view s) {
    return std::none_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F || c == '"' || c == '\'' || c == '`';
    });
}
}  // namespace

std::string UrlRefusal(std::string_view url, std::string_view mailAddress) {
    const bool web = url.starts_with("https://") || url.starts_with("http://");
    // The address ends where the query starts: "mailto:a@b.c,other@d.e" names a second one.
    const std::string mailto = "mailto:" + std::string(mailAddress);
    const bool mail = !mailAddress.empty() && url.starts_with(mailto) &&
                      (url.size() == mailto.size() || url[mailto.size()] == '?');
    if ((web || mail) && Plain(url)) return "";
    return "OpenURL refused \"" + std::string(url) +
           "\": only http and https addresses open (and mail to the report address), without spaces, "
           "control characters or quotes";
}

std::string UrlRefusal(std::string_view url) { return UrlRefusal(url, build::kReportMail); }

bool IsSafeRelativePath(std::string_view p) {
    if (p.empty() || p.front() == '/' ||
        p.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos)
        return false;
    size_t start = 0;
    while (true) {
        const size_t end = p.find('/', start);
        if (p.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start) == "..")
            return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

int IndexOfName(std::string_view name, std::span<const char* const> names) {
    for (size_t i = 0; i < names.size(); ++i)
        if (name == names[i]) return static_cast<int>(i);
    return -1;
}

std::string ExpectedOneOf(std::span<const char* const> names) {
    std::string out = "expected one of";
    for (size_t i = 0; i < names.size(); ++i) out += std::string(i ? ", " : " ") + names[i];
    return out;
}

}  // namespace engine
