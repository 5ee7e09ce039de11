#pragma once

// The numbers and names the accessibility bus uses for roles and states, and
// how the framework's roles and states map onto them.

#include <cstdint>
#include <string>

#include "platform/window/AccessibleDescription.h"

class AtspiVocabulary {
public:
    enum Role : uint32_t {
        RoleAlert = 2,
        RoleCheckBox = 7,
        RoleDialog = 16,
        RoleImage = 27,
        RoleLabel = 29,
        RoleList = 31,
        RoleListItem = 32,
        RoleMenu = 33,
        RoleMenuItem = 35,
        RolePageTab = 37,
        RolePageTabList = 38,
        RolePanel = 39,
        RolePushButton = 43,
        RoleRadioButton = 44,
        RoleSeparator = 50,
        RoleText = 61,
        RoleToolTip = 64,
        RoleWindow = 69,
        RoleApplication = 75,
        RoleLink = 88,
    };
    enum State : uint32_t {
        StateActive = 1,
        StateChecked = 4,
        StateEditable = 7,
        StateEnabled = 8,
        StateFocusable = 11,
        StateFocused = 12,
        StateHasTooltip = 13,
        StateModal = 16,
        StatePressed = 20,
        StateSelectable = 22,
        StateSelected = 23,
        StateSensitive = 24,
        StateShowing = 25,
        StateSingleLine = 26,
        StateVisible = 30,
        StateSelectableText = 38,
        StateIsDefault = 39,
        StateCheckable = 41,
        StateHasPopup = 42,
    };
    enum Relation : uint32_t {
        RelationLabelFor = 1,
        RelationLabelledBy = 2,
    };

    // A state's bit in a set of states.
    static uint64_t StateBit(uint32_t state) { return uint64_t(1) << state; }

    static Role RoleOf(AccessibleRole role);
    // "push button", "page tab list"...
    static const char* RoleName(uint32_t role);
    // The name of a state in event details ("focused", "checked"); null for
    // states that are never announced.
    static const char* StateName(uint32_t state);
    // The states of a description that its kind knows, as a set of bus state bits.
    static uint64_t StatesOf(uint32_t descriptionStates);
};
