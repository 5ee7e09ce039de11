#include "platform/window/AccessibleDescription.h"

std::string AccessibleDescription::WithoutMnemonics(const std::string& caption) {
    std::string name;
    name.reserve(caption.size());
    for (size_t i = 0; i < caption.size(); ++i) {
        // "&&" is a literal ampersand; a single one marks the next letter.
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        name += caption[i];
    }
    return name;
}
