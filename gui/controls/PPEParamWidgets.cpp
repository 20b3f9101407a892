/*
 * Maps a parameter's type to a newly made widget that the caller owns.
 */
#include "gui/controls/PPEParamWidgets.h"

std::unique_ptr<PPEParamComponent> ppeMakeParamWidget(PPEEditor& editor, metapatch_param_coords_t coords,
                                                      const metapatch_param_t& param)
{
    const auto* type = param.type;
    // Tested first because the lines below read the type.
    if (type == nullptr)
        return std::make_unique<PPEParamComponent>(editor, coords, param);
    if (type->kind == metapatch_type_kind_range)
        return std::make_unique<PPEParamSpinner>(editor, coords, param);
    if (type->kind == metapatch_type_kind_choices)
    {
        // Zero, one or more than two choices go to the selector, as the two widgets below can only
        // flip between 0 and 1.
        if (type->choice_count != 2)
            return std::make_unique<PPEParamSelector>(editor, coords, param);
        if (type->role == metapatch_role_switch)
            return std::make_unique<PPEParamCheckbox>(editor, coords, param);
        return std::make_unique<PPEParamSwitchbox>(editor, coords, param);
    }
    return std::make_unique<PPEParamKnob>(editor, coords, param);
}
