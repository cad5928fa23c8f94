/*
 * Checks the nesting of JSON text with a flat scan before handing it to the nlohmann parser,
 * either to build a value or to feed a SAX handler. Both ways turn failure into a return value and
 * a log line.
 */
#include "utils/json_input.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>

namespace json_input {

bool nestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so that \" does not end the string and brackets
                // after it are not counted.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            // With a limit of 2, "[[1]]" passes and "[[[" returns true at the third bracket.
            if (++depth > limit) return true;
            break;
        case ']':
        case '}':
            // Bracket kinds are not matched here, as the parser does that. Surplus closers stop at
            // 0, or they would offset later openers and hide real depth.
            if (depth > 0) --depth;
            break;
        default: break;
        }
    }
    return false;
}

nlohmann::ordered_json parse(std::string_view text, const char* what) {
    if (nestsDeeperThan(text, kMaxDepth)) {
        qCWarning(lcCore) << what << "refused: JSON nested deeper than" << kMaxDepth << "levels";
        return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    }
    // With exceptions off, a syntax error comes back as a discarded value.
    auto v = nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (v.is_discarded()) qCWarning(lcCore) << what << "refused: not JSON text";
    return v;
}

bool saxParse(std::string_view text, nlohmann::json_sax<nlohmann::ordered_json>* sax, const char* what) {
    if (nestsDeeperThan(text, kMaxDepth)) {
        qCWarning(lcCore) << what << "refused: JSON nested deeper than" << kMaxDepth << "levels";
        return false;
    }
    bool ok = false;
    try {
        // The exceptions setting of parse has no counterpart here, and the handler's own code may
        // throw, hence the catch.
        ok = nlohmann::ordered_json::sax_parse(text.begin(), text.end(), sax);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) qCWarning(lcCore) << what << "refused: not JSON text";
    return ok;
}

} // namespace json_input
