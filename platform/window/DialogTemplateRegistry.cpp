/*
 * Maps template numbers to pointers in a function-local static map, which neither owns nor copies
 * the templates.
 */
#include "platform/window/DialogTemplateRegistry.h"

#include <map>

namespace {

std::map<UINT, const DialogTemplate*>& Templates() {
    static std::map<UINT, const DialogTemplate*> templates;
    return templates;
}

}  // namespace

void DialogTemplateRegistry::Add(const DialogTemplate* dialogTemplate) {
    // A later Add with the same number replaces the earlier pointer, and a null template is
    // ignored.
    if (dialogTemplate) Templates()[dialogTemplate->id] = dialogTemplate;
}

const DialogTemplate* DialogTemplateRegistry::Find(UINT id) {
    const auto it = Templates().find(id);
    return it == Templates().end() ? nullptr : it->second;
}

void DialogTemplateRegistry::Remove(UINT id) { Templates().erase(id); }
