/*
 * Sends widget menus to the installed presenter or, without one, to JUCE's asynchronous display,
 * wrapping the result handler on the way.
 */
#include "gui/controls/PPEMenus.h"

namespace {
PPEMenuPresenter& presenter()
{
    static PPEMenuPresenter p;
    return p;
}
} // namespace

void ppeSetMenuPresenter(PPEMenuPresenter p)
{
    presenter() = std::move(p);
}

juce::PopupMenu::Options ppeMenuOptions(juce::Component& owner)
{
    return juce::PopupMenu::Options().withTargetComponent(&owner);
}

void ppeShowMenu(juce::Component& owner, juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                 PPEMenuResult onResult)
{
    menu.setLookAndFeel(&owner.getLookAndFeel());
    // The safe pointer turns null when the owner is deleted, so a late answer is dropped instead
    // of reaching a dead widget.
    auto guarded = [safe = juce::Component::SafePointer<juce::Component>(&owner),
                    handler = std::move(onResult)](int id) {
        if (safe != nullptr && handler)
            handler(id);
    };
    if (presenter())
        presenter()(menu, options, std::move(guarded));
    else
        menu.showMenuAsync(options, std::move(guarded));
}
