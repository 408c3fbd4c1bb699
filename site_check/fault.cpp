/*
 * Names each fault kind as the report prints it, and orders faults page by page, then top to
 * bottom within a page.
 */
#include "site_check/fault.h"

#include <tuple>

namespace site_check {

const char* KindName(Kind kind)
{
    static constexpr std::array<const char*, kKindCount> kNames{
        "missing-file", "missing-anchor", "letter-case", "backslash", "local-path", "outside-site",
        "name", "charset", "charset-mismatch", "orphan", "unreadable",
    };
    return kNames[size_t(kind)];
}

bool operator<(const Fault& a, const Fault& b)
{
    return std::tie(a.path, a.line, a.column, a.kind) < std::tie(b.path, b.line, b.column, b.kind);
}

}  // namespace site_check
