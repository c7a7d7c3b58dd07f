// The settings record published under "gSettings" by an application whose resources are
// the add-in's own (with the product's description of the record), and the two lock icons
// the defaults load.
#pragma once
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "mainSettings.h"
#include "mainSettingsDescr.h"
#include "mainStartup.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "mdlResource.h"

namespace settingspub {

/* the drafting dialogs' slot variable */
inline Int32 iDialogNum = 7;

inline const IconRsc kUnlockedIcon = {16, 16, nullptr, 0};
inline const IconRsc kLockedIcon = {12, 14, nullptr, 0};

inline void attach()
{
    static MdlDescP app = nullptr;
    if (app)
    {
        hostTesting::setCurrentApplication(app);
        return;
    }
    // the add-in's own resources, and the icons the product's resource file will add
    static std::vector<MdlResourceEntry> entries(mdlAppResources.entries,
                                                 mdlAppResources.entries + mdlAppResources.count);
    entries.push_back({RTYPE_Icon, -4902, &kUnlockedIcon, sizeof kUnlockedIcon});
    entries.push_back({RTYPE_Icon, -4901, &kLockedIcon, sizeof kLockedIcon});
    static MdlResourceTable table = {entries.data(), int(entries.size())};
    app = hostTesting::attachApplication(L"SETTINGSTEST", &table);
    SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
    ASSERT_EQ(SUCCESS, mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings));
    ASSERT_EQ(SUCCESS, mdlDialog_publishBasicVariable(set, CEXPR_TYPE_INT, "iDialogNum", &iDialogNum));
}

/* a number field's value through its access string */
inline double number(const std::string& expression)
{
    CExprValue v{};
    EXPECT_EQ(SUCCESS, mdlCExpression_getValue(&v, nullptr, expression.c_str(), VISIBILITY_DIALOG_BOX)) << expression;
    switch (v.type)
    {
    case CEXPR_VALUE_LONG: return double(v.val.valLong);
    case CEXPR_VALUE_UINT64: return double(v.val.valUInt64);
    case CEXPR_VALUE_DOUBLE: return v.val.valDouble;
    default: ADD_FAILURE() << expression << " is no number"; return -1;
    }
}

/* an 8-bit text field's bytes through its access string */
inline std::string text(const std::string& expression)
{
    CExprValue v{};
    EXPECT_EQ(SUCCESS, mdlCExpression_getValue(&v, nullptr, expression.c_str(), VISIBILITY_DIALOG_BOX)) << expression;
    if (v.type != CEXPR_VALUE_STRINGA)
    {
        ADD_FAILURE() << expression << " is no 8-bit text";
        return "";
    }
    return v.val.valStringA;
}

} // namespace settingspub
