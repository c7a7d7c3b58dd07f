/* The editor of a list of allowed patterns. */
#include "toolsEnterText.h"
#include <string>
#include <vector>
#include "mdlListModel.h"
#include "qxDialogMsgBox.h"
#include "qxListModel.h"
#include "qxStringDynamic.h"
#include "qxStringTruncate.h"
#include "qxTChar.h"

/* the feature editor's commands behind the list's buttons */
#define TOOLSENTERTEXT_CMD_New    0x0326010100000000ULL
#define TOOLSENTERTEXT_CMD_Delete 0x0326010200000000ULL
#define TOOLSENTERTEXT_CMD_Modify 0x0326010300000000ULL
#define TOOLSENTERTEXT_ICON_New    39160
#define TOOLSENTERTEXT_ICON_Delete 38813
#define TOOLSENTERTEXT_ICON_Modify 39161
/* characters the stored pattern lists hold */
#define TOOLSENTERTEXT_PATTERN_CHARS 255

int toolsEnterText_editStringPatterns(TChar** text, TChar separator, int /*wildcardLevel*/)
{
    if (!text)
        return QX_ERROR;
    const TChar separators[2] = {separator, 0};
    ListModel* model = qxListModel_createFromStringAsList(*text ? *text : TEXT(""), TEXT(" "), TEXT(" "), nullptr,
                                                          separators, TEXT("\""), 1, nullptr);
    if (!model)
        return QX_ERROR;
    QXLIB_DIALOG_PushButton buttons[3];
    qxDialogMsgBox_initPushButton(&buttons[0], L"New", TOOLSENTERTEXT_CMD_New, nullptr, 0, RTYPE_Icon,
                                  TOOLSENTERTEXT_ICON_New, nullptr);
    qxDialogMsgBox_initPushButton(&buttons[1], L"Delete", TOOLSENTERTEXT_CMD_Delete, nullptr, 0, RTYPE_Icon,
                                  TOOLSENTERTEXT_ICON_Delete, nullptr);
    qxDialogMsgBox_initPushButton(&buttons[2], L"Modify", TOOLSENTERTEXT_CMD_Modify, nullptr, 0, RTYPE_Icon,
                                  TOOLSENTERTEXT_ICON_Modify, nullptr);
    int answer = qxDialogMsgBox_listBoxModifyOKCancel(nullptr, nullptr, nullptr, &model, nullptr, nullptr,
                                                      L"Allowed String Patterns", &buttons[0], &buttons[1],
                                                      &buttons[2], nullptr, nullptr, nullptr, nullptr, nullptr,
                                                      false, false, nullptr, 0, 0);
    int status = QX_ERROR;
    if (answer == ACTIONBUTTON_OK && model)
    {
        const wchar_t wideSeparator[2] = {wchar_t(separator), 0};
        wchar_t*      joined = nullptr;
        qxListModel_getColumnAsString(&joined, model, 0, wideSeparator, L"\"", nullptr);
        std::wstring list = joined ? joined : L"";
        qxStringDynamic_freeW(&joined);
        if (list.size() > TOOLSENTERTEXT_PATTERN_CHARS)
        {
            /* the list is joined with the separator, so only a cut there keeps whole patterns */
            std::vector<wchar_t> cut(list.begin(), list.end());
            cut.push_back(0);
            qxStringTruncate_atRightSeparatorExt(cut.data(), nullptr, wchar_t(separator), TOOLSENTERTEXT_PATTERN_CHARS,
                                                 L"\"");
            list = cut.data();
        }
        std::vector<TChar> out(list.size() * 4 + 1, 0);
        qxTChar_fromwcs(out.data(), list.c_str(), out.size() - 1);
        qxStringDynamic_free(text);
        qxStringDynamic_add(text, out.data());
        status = QX_SUCCESS;
    }
    if (model)
        mdlListModel_destroy(model, true);
    return status;
}
