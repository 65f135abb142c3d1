/*
 * Expands %1 to %9 in a translated text, working on std::string bytes so the arguments are never
 * decoded into a QString.
 */
#include "Ftp_text.h"

std::string Filled(const QString& text, std::initializer_list<std::string> arguments)
{
    const std::string pattern = text.toStdString();
    std::string filled;
    filled.reserve(pattern.size());
    // One pass, so a "%2" inside an argument stays as it is.
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto index = static_cast<std::size_t>(pattern[i + 1] - '1');
            // A number without an argument stays as written: given one argument, "%2" yields index
            // 1 and is copied literally.
            if (index < arguments.size()) {
                filled += *(arguments.begin() + index);
                ++i;
                continue;
            }
        }
        filled += pattern[i];
    }
    return filled;
}
